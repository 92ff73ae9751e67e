pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The sources screen: one row per content source, the active one with a filled folder. A tap
// makes a source the profile's (or none); the pencil changes its folder, the bin deletes it,
// the round button adds one. Everything it does is `sources`'s (SourcePageManager).
TitledPage {
    id: page
    objectName: "sourcesPage"
    required property Shell shell
    readonly property SourcePageManager sources: shell.sources

    Component.onCompleted: {
        sources.open()
        forceActiveFocus()
    }
    focus: true
    function goBack() { page.shell.navigation.pop() }

    heading: "Manage Song File Sources"
    subheading: page.sources.profileName
    subheadingAccessibleName: "Profile " + page.sources.profileName
    onBackRequested: page.shell.navigation.pop()

    ListView {
        id: list
        objectName: "sourcesList"
        anchors.fill: parent
        clip: true
        model: page.sources.rows
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: "Sources"

        delegate: ItemDelegate {
            id: row
            required property var modelData
            objectName: "sourceRow:" + modelData.name
            width: ListView.view.width
            height: 64
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.name + (modelData.active ? ", active" : "") + ", " + modelData.folder
            Accessible.onPressAction: clicked()
            onClicked: page.sources.toggleSource(modelData.name)

            contentItem: RowLayout {
                spacing: 16
                Label {
                    objectName: "sourceIcon"
                    // filled folder for the active source, outlined otherwise
                    text: row.modelData.active ? "\u25A0" : "\u25A1"
                    font.pixelSize: 26
                    color: row.modelData.active ? Theme.primary : Theme.icons
                    Accessible.ignored: true
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: row.modelData.name
                        font.pixelSize: Theme.bodyTextSize
                        color: Theme.foreground
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: row.modelData.folder
                        font.pixelSize: Theme.detailTextSize
                        color: Theme.outline
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                }
                IconButton {
                    objectName: "editSource:" + row.modelData.name
                    glyph: "\u270E"
                    tip: "Change folder of " + row.modelData.name
                    Material.foreground: Theme.icons
                    onClicked: page.sources.editSource(row.modelData.name)
                }
                IconButton {
                    objectName: "deleteSource:" + row.modelData.name
                    glyph: "\u2716"
                    tip: "Delete " + row.modelData.name
                    Material.foreground: "#F44336"
                    onClicked: page.sources.removeSource(row.modelData.name)
                }
            }
        }
    }

    RoundButton {
        objectName: "addSource"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.addButtonMargin
        width: Theme.addButtonSize
        height: Theme.addButtonSize
        text: "+"
        font.pixelSize: 28
        highlighted: true
        Material.accent: Theme.primary
        ToolTip.text: "New source"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Accessible.name: "New source"
        Accessible.role: Accessible.Button
        Accessible.onPressAction: clicked()
        onClicked: page.sources.addSource()
    }
}
