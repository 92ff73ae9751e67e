pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The setlist editor: a song search that appends songs, "Add Section" and "Add Note", and the
// entries in order, each to move up, down (or drag by its handle) or remove. Everything it
// does is `editor`'s (SetlistEditorManager); this file only lays it out.
TitledPage {
    id: page
    required property Shell shell
    readonly property SetlistEditorManager editor: shell.setlistEditor

    // Back and Escape: the editor asks about unsaved changes before the screen closes.
    function goBack() { page.editor.goBack() }

    Component.onCompleted: songField.forceActiveFocus()

    Connections {
        target: page.editor
        function onCloseRequested() { page.shell.navigation.pop() }
    }

    heading: page.editor.title
    onBackRequested: page.goBack()
    trailing: saveButton

    Component {
        id: saveButton
        Button {
            objectName: "saveSetlistButton"
            text: "Save"
            flat: true
            enabled: page.editor.modified
            Material.foreground: Theme.titleBarText
            Accessible.name: text
            onClicked: page.editor.save()
            Accessible.onPressAction: clicked()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.margins: 12

            TextField {
                id: songField
                objectName: "addSongField"
                text: page.editor.songQuery
                onTextEdited: page.editor.songQuery = text
                placeholderText: "Add a song"
                selectByMouse: true
                Layout.fillWidth: true
                Accessible.name: "Add a song"
                Accessible.role: Accessible.EditableText
            }
            Button {
                objectName: "addSectionButton"
                text: "Add Section"
                Accessible.name: text
                onClicked: page.editor.addSection()
                Accessible.onPressAction: clicked()
            }
            Button {
                objectName: "addNoteButton"
                text: "Add Note"
                Accessible.name: text
                onClicked: page.editor.addNote()
                Accessible.onPressAction: clicked()
            }
        }

        // The songs found for the typed text; a row appends its song.
        ListView {
            id: results
            objectName: "songResults"
            visible: page.editor.resultCount > 0
            clip: true
            model: page.editor.songResults
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, page.height * 0.4)
            Accessible.role: Accessible.List
            Accessible.name: "Songs found"
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: result
                objectName: "songResult"
                required property int index
                required property string kind
                required property string title
                required property string subtitle
                // The list model's last row is an empty one.
                visible: kind.length > 0
                width: ListView.view.width
                height: visible ? 48 : 0
                text: title
                Accessible.name: "Add " + title
                onClicked: page.editor.addSong(index)
                Accessible.onPressAction: clicked()
                contentItem: RowLayout {
                    spacing: 16
                    Label {
                        text: "+"
                        font.pixelSize: 22
                        color: Theme.primary
                        Layout.preferredWidth: 24
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.ignored: true
                    }
                    Label {
                        text: result.subtitle.length > 0 ? result.title + "  \u2013  " + result.subtitle : result.title
                        font.pixelSize: Theme.bodyTextSize
                        color: Theme.foreground
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Accessible.ignored: true
                    }
                }
                background: Rectangle {
                    color: result.down ? Qt.rgba(0.5, 0.5, 0.5, 0.25) : Qt.rgba(0.5, 0.5, 0.5, result.hovered ? 0.16 : 0.08)
                }
            }
        }

        Rectangle {
            color: Theme.outline
            opacity: 0.3
            implicitHeight: 1
            Layout.fillWidth: true
        }

        Label {
            objectName: "noEntriesHint"
            visible: entries.count === 0
            text: "No entries yet.\nSearch for a song above, or add a section or a note."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: Theme.outline
            font.pixelSize: Theme.bodyTextSize
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.emptyTextMargin
        }

        ListView {
            id: entries
            objectName: "setlistEntries"
            visible: count > 0
            clip: true
            model: page.editor.entries
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.List
            Accessible.name: page.editor.name
            ScrollBar.vertical: ScrollBar {}
            moveDisplaced: Transition { NumberAnimation { properties: "y"; duration: 120 } }
            delegate: SetlistEntryRow {
                width: ListView.view.width
                editor: page.editor
                rowCount: entries.count
            }
        }
    }
}
