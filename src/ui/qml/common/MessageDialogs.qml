pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The shared modal dialog: two options, a text entry, a folder entry or a list, as the
// popup host asks. Every way of closing answers the host once.
Dialog {
    id: dialog
    // An open dialog takes the keys: Escape answers Cancel, pedal keys wait for it.
    focus: true
    objectName: "messageDialog"
    required property PopupHost popups

    readonly property string kind: popups.dialogKind
    readonly property bool textEntry: kind === "text" || kind === "folder"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 480)
    modal: true
    // Labels as written (popups do not inherit the screens' font).
    font.capitalization: Font.MixedCase
    Overlay.modal: ModalDim {}
    title: popups.dialogTitle
    // Only the list closes with a tap beside it; all close with the back action (Escape).
    closePolicy: kind === "list" ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape

    function closedAnswer() {
        return dialog.textEntry ? "Cancel" : -1
    }

    Connections {
        target: dialog.popups
        function onDialogChanged() {
            if (dialog.popups.dialogKind !== "")
                dialog.open()
            else
                dialog.close()
        }
    }
    // Made when the first dialog was asked for: that one is shown at once.
    Component.onCompleted: if (popups.dialogKind !== "") open()
    onOpened: if (textEntry) field.forceActiveFocus()
    onClosed: if (popups.dialogKind !== "") popups.answer(closedAnswer())

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        Label {
            visible: dialog.kind === "twoOptions"
            text: dialog.popups.dialogContent
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.name: text
        }

        RowLayout {
            visible: dialog.textEntry
            Layout.fillWidth: true
            TextField {
                id: field
                objectName: "dialogField"
                text: dialog.popups.dialogText
                placeholderText: dialog.popups.dialogHint
                onTextEdited: dialog.popups.dialogText = text
                onAccepted: dialog.popups.answer("OK")
                selectByMouse: true
                Layout.fillWidth: true
                Accessible.name: dialog.popups.dialogHint.length > 0 ? dialog.popups.dialogHint : dialog.title
            }
            Button {
                objectName: "pickFolder"
                visible: dialog.kind === "folder"
                text: "..."
                flat: false
                highlighted: false
                Accessible.onPressAction: clicked()
                onClicked: dialog.popups.pickFolder()
                Accessible.name: "Choose folder"
            }
        }

        Label {
            objectName: "dialogError"
            visible: dialog.textEntry && text.length > 0
            text: dialog.popups.dialogError
            color: "#FF9800"
            font.pixelSize: Theme.detailTextSize
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        ListView {
            objectName: "dialogList"
            visible: dialog.kind === "list"
            model: dialog.kind === "list" ? dialog.popups.dialogItems : []
            implicitHeight: Math.min(contentHeight, 360)
            clip: true
            Layout.fillWidth: true
            delegate: ItemDelegate {
                required property string modelData
                required property int index
                width: ListView.view.width
                text: modelData
                Accessible.onPressAction: clicked()
                onClicked: dialog.popups.answer(index)
                Accessible.name: modelData
            }
        }
    }

    footer: DialogButtonBox {
        visible: dialog.kind !== "list"
        alignment: Qt.AlignRight
        Button {
            objectName: "firstButton"
            text: dialog.textEntry ? "Cancel" : dialog.popups.firstOption
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.popups.answer(dialog.textEntry ? "Cancel" : 1)
            Accessible.name: text
        }
        Button {
            objectName: "secondButton"
            text: dialog.textEntry ? "OK" : dialog.popups.secondOption
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.popups.answer(dialog.textEntry ? "OK" : 2)
            Accessible.name: text
        }
    }
}
