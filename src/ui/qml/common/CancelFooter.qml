pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The footer of a dialog that is answered by a choice in its content: one "Cancel" button,
// which, unlike a standard button, answers a screen reader's press action. (The roles are
// named through Dialog: Qt 6.4 describes them to qmllint only there; the values are the same.)
DialogButtonBox {
    Button {
        objectName: "cancelButton"
        text: "Cancel"
        flat: true
        DialogButtonBox.buttonRole: Dialog.RejectRole
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }
}
