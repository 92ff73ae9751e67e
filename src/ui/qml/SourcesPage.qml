pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The sources screen: one row per content source, the active one with a filled folder. A tap
// makes a source the profile's (or none); the pencil changes its folder, the bin deletes it,
// the round button adds one. Everything it does is `sources`'s (SourcePageManager).
Page {
    id: page
    objectName: "sourcesPage"
    required property Shell shell
    required property ThemeColors colors
    readonly property SourcePageManager sources: shell.sources

    Component.onCompleted: {
        sources.open()
        forceActiveFocus()
    }
    focus: true
    function goBack() { page.shell.navigation.pop() }

    header: TitleBar {
        colors: page.colors
        title: "Manage Song File Sources"
        subtitle: page.sources.profileName
        subtitleAccessibleName: "Profile " + page.sources.profileName
        backVisible: true
        onBack: page.shell.navigation.pop()
    }

    background: Rectangle { color: page.colors.screenBackground }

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
                    color: row.modelData.active ? page.colors.primary : page.colors.icons
                    Accessible.ignored: true
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: row.modelData.name
                        font.pixelSize: 16
                        color: page.colors.foreground
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: row.modelData.folder
                        font.pixelSize: 12
                        color: page.colors.outline
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                }
                IconButton {
                    objectName: "editSource:" + row.modelData.name
                    glyph: "\u270E"
                    tip: "Change folder of " + row.modelData.name
                    Material.foreground: page.colors.icons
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
        anchors.margins: 24
        width: 56
        height: 56
        text: "+"
        font.pixelSize: 28
        highlighted: true
        Material.accent: page.colors.primary
        ToolTip.text: "New source"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Accessible.name: "New source"
        Accessible.role: Accessible.Button
        Accessible.onPressAction: clicked()
        onClicked: page.sources.addSource()
    }
}
