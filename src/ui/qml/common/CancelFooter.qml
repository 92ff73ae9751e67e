pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The footer of a dialog that is answered by a choice in its content: one "Cancel" button,
// which, unlike a standard button, answers a screen reader's press action.
DialogButtonBox {
    Button {
        objectName: "cancelButton"
        text: "Cancel"
        flat: true
        DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }
}
