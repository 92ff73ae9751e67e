import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The first screen: the titles of the current list (all songs, a setlist or a book) under
// the "Tavrine" title bar, with what start-up could not read in a banner above them.
Page {
    id: page
    required property QtObject shell
    required property QtObject colors


    header: TitleBar {
        colors: page.colors
        title: "Tavrine"

        trailing: IconButton {
            objectName: "themeButton"
            glyph: page.shell.theme.dark ? "\u2600" : "\u263E"
            tip: page.shell.theme.dark ? "Light Mode" : "Dark Mode"
            onClicked: page.shell.theme.toggleTheme(!page.shell.theme.dark)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "problems"
            visible: page.shell.problems.length > 0
            color: page.colors.error
            Layout.fillWidth: true
            implicitHeight: problemText.implicitHeight + 24
            Label {
                id: problemText
                anchors.fill: parent
                anchors.margins: 12
                text: page.shell.problems.join("\n")
                color: page.colors.errorText
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        ListView {
            id: list
            objectName: "currentList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.shell.currentList
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: -1
            Accessible.role: Accessible.List
            Accessible.name: "Songs"

            delegate: ItemDelegate {
                id: row
                required property string title
                required property string subtitle
                required property string kind
                required property int index
                width: ListView.view.width
                height: 56
                text: title
                highlighted: ListView.isCurrentItem
                onClicked: ListView.view.currentIndex = index
                Accessible.name: title

                contentItem: ColumnLayout {
                    spacing: 0
                    Label {
                        text: row.title
                        font.pixelSize: 17
                        font.bold: row.kind === "section"
                        font.italic: row.kind === "instruction"
                        color: page.colors.foreground
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: row.subtitle.length > 0
                        text: row.subtitle
                        font.pixelSize: 13
                        color: page.colors.outline
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.leftMargin: 16
                    height: 1
                    color: page.colors.outline
                    opacity: 0.25
                }
            }
        }

        Label {
            objectName: "emptyHint"
            visible: list.count === 0
            text: "No songs yet.\nChoose a content source with your song files to fill the library."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: page.colors.outline
            font.pixelSize: 16
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 32
        }
    }
}
