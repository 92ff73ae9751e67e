pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// A text setting: the line opens an editor. The text is kept in row `entryIndex` of
// `entries`, which answers "" or the message to show under the editor, which then stays open.
SettingsRow {
    id: entry
    property string value
    property bool numeric: false
    property bool learnable: false
    required property SettingsEntryModel entries
    required property int entryIndex
    property string message
    signal learnRequested()

    function submit(value) {
        entry.message = entry.entries.setValue(entry.entryIndex, value)
        if (entry.message.length === 0)
            editor.close()
        return entry.message
    }
    function edit() {
        field.text = entry.value
        entry.message = ""
        editor.open()
    }

    detail: value
    onClicked: edit()
    Accessible.role: Accessible.EditableText
    trailing: LearnButton {
        visible: entry.learnable
        onClicked: entry.learnRequested()
    }

    Dialog {

        // An open dialog takes the keys: Escape answers Cancel, pedal keys wait for it.

        focus: true
        id: editor
        objectName: "textEditor"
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
        onOpened: field.forceActiveFocus()
        // OK stores the text; a text the validator refuses keeps the editor open with the message.
        onApplied: entry.submit(field.text)
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                flat: true
                Accessible.name: text
                Accessible.onPressAction: clicked()
                DialogButtonBox.buttonRole: Dialog.RejectRole
            }
            Button {
                objectName: "textEditorOk"
                text: "OK"
                flat: true
                Accessible.name: text
                Accessible.onPressAction: clicked()
                DialogButtonBox.buttonRole: Dialog.ApplyRole
            }
        }
        ColumnLayout {
            anchors.fill: parent
            TextField {
                id: field
                objectName: "textEditorField"
                Layout.fillWidth: true
                inputMethodHints: entry.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
                validator: entry.numeric ? digits : null
                Accessible.name: entry.label
                onAccepted: entry.submit(text)
            }
            Label {
                objectName: "textEditorMessage"
                visible: entry.message.length > 0
                text: entry.message
                color: Theme.error
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
        RegularExpressionValidator {
            id: digits
            regularExpression: /[0-9]{0,5}/
        }
    }
}
