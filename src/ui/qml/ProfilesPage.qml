pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The profiles screen: every profile, the active one with a filled person. A tap switches to
// a profile, a long press copies it to the clipboard; the pencil renames, the bin deletes, the
// round button creates one and the menu adds one from a shared profile file. Everything it
// does is `profiles`'s (ProfilePageManager).
TitledPage {
    id: page
    objectName: "profilesPage"
    required property Shell shell
    readonly property ProfilePageManager profiles: shell.profiles

    Component.onCompleted: {
        profiles.open()
        forceActiveFocus()
    }
    focus: true
    function goBack() { page.shell.navigation.pop() }

    heading: "Manage Profiles"
    onBackRequested: page.shell.navigation.pop()
    trailing: Component {
        IconButton {
            objectName: "profilesMenuButton"
            glyph: "\u22EE"
            tip: "More"
            onClicked: menu.popup(this, width - menu.width, height)
        }
    }

    // The title bar's menu, opened under its button.
    Menu {
        id: menu
        MenuItem {
            objectName: "addFromDropbox"
            text: "Add from Dropbox file"
            Accessible.name: text
            Accessible.onPressAction: triggered()
            onTriggered: page.profiles.addFromDropbox()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "profilesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.profiles.rows
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: "Profiles"

            delegate: ItemDelegate {
                id: row
                required property var modelData
                objectName: "profileRow:" + modelData.name
                width: ListView.view.width
                height: Theme.rowHeight
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name + (modelData.active ? ", active" : "")
                Accessible.onPressAction: clicked()
                onClicked: page.profiles.select(modelData.name)
                onPressAndHold: page.profiles.copy(modelData.name)

                contentItem: RowLayout {
                    spacing: 16
                    Label {
                        // filled person for the active profile, outlined for the others
                        text: row.modelData.active ? "\u25CF" : "\u25CB"
                        font.pixelSize: 22
                        color: row.modelData.active ? Theme.primary : Theme.icons
                        Accessible.ignored: true
                    }
                    Label {
                        text: row.modelData.name
                        font.pixelSize: Theme.bodyTextSize
                        font.weight: row.modelData.active ? Font.Medium : Font.Normal
                        color: Theme.foreground
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    IconButton {
                        objectName: "renameProfile:" + row.modelData.name
                        glyph: "\u270E"
                        tip: "Rename " + row.modelData.name
                        Material.foreground: Theme.icons
                        onClicked: page.profiles.rename(row.modelData.name)
                    }
                    IconButton {
                        objectName: "deleteProfile:" + row.modelData.name
                        glyph: row.modelData.active ? "\u2212" : "\u2716"
                        tip: row.modelData.active ? "Active profile" : "Delete " + row.modelData.name
                        enabled: !row.modelData.active
                        Material.foreground: row.modelData.active ? Theme.outline : "#F44336"
                        onClicked: page.profiles.remove(row.modelData.name)
                    }
                }
            }
        }

        Label {
            objectName: "profilesHint"
            text: "Long-press an item to copy to clipboard"
            color: Theme.outline
            font.pixelSize: 13
            padding: 16
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The floating action button that creates a profile. Its surface and shadow are plain
    // rectangles: the style's own button draws them through a layer effect, which the software
    // scene graph leaves out, and the plus sign takes the theme's text colour on the primary.
    RoundButton {
        id: addButton
        objectName: "addProfile"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.addButtonMargin
        width: Theme.addButtonSize
        height: Theme.addButtonSize
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        text: "+"
        font.pixelSize: 30
        ToolTip.text: "New profile"
        ToolTip.visible: hovered
        ToolTip.delay: 600
        Accessible.name: "New profile"
        Accessible.role: Accessible.Button
        Accessible.onPressAction: clicked()
        onClicked: page.profiles.newProfile()

        contentItem: Label {
            text: addButton.text
            font: addButton.font
            color: Theme.primaryText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {
            implicitWidth: Theme.addButtonSize
            implicitHeight: Theme.addButtonSize
            // The shadow of a raised button, larger while pressed.
            Rectangle {
                x: -1
                y: addButton.down ? 5 : 3
                width: parent.width + 2
                height: parent.height + 2
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.12)
            }
            Rectangle {
                y: addButton.down ? 3 : 2
                width: parent.width
                height: parent.height
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.2)
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.primary
            }
            // Hover, keyboard focus and press tint the surface with the text colour.
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.primaryText
                opacity: addButton.down ? 0.2 : addButton.hovered || addButton.visualFocus ? 0.1 : 0
            }
        }
    }
}
