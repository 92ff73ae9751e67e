pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// One value out of a list: the line shows the chosen label and opens the list.
SettingsRow {
    id: entry
    property var choices: []
    property int currentIndex: -1
    property string valueText
    property bool learnable: false
    signal chosen(int index)
    signal learnRequested()
    function choose(index) { entry.chosen(index) }

    detail: valueText
    onClicked: dialog.open()
    Accessible.role: Accessible.ComboBox
    trailing: LearnButton {
        visible: entry.learnable
        onClicked: entry.learnRequested()
    }

    Dialog {

        // An open dialog takes the keys: Escape answers Cancel, pedal keys wait for it.

        focus: true
        id: dialog
        objectName: "choiceDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // Labels as written (popups do not inherit the screens' font).
        font.capitalization: Font.MixedCase
        Overlay.modal: ModalDim {}
        // Popups live in the window's overlay: they take the theme of the screens.
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.accent: Theme.primary
        Material.background: Theme.surface
        title: entry.label
        width: Math.min(400, parent ? parent.width - 32 : 400)
        height: Math.min(implicitHeight, parent ? parent.height - 64 : 600)
        footer: CancelFooter {}
        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            model: entry.choices
            currentIndex: entry.currentIndex
            ScrollBar.vertical: ScrollBar {}
            delegate: RadioDelegate {
                required property var modelData
                required property int index
                width: ListView.view.width
                text: modelData.label
                checked: index === entry.currentIndex
                Accessible.name: modelData.label
                Accessible.onPressAction: clicked()
                onClicked: {
                    dialog.close()
                    entry.choose(index)
                }
            }
        }
    }
}
