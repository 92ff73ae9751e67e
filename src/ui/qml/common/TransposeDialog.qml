pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// Extra semitones and a capo for the song on screen.
Dialog {
    id: dialog
    objectName: "transposeDialog"
    required property TransposeLogic logic

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 420)
    modal: true
    // Labels as written (popups do not inherit the screens' font).
    font.capitalization: Font.MixedCase
    Overlay.modal: ModalDim {}
    // A tap beside it does not close it; Escape answers Cancel. It opens and closes with its
    // logic, and takes the keys while it is open.
    closePolicy: Popup.CloseOnEscape
    focus: true
    Component.onCompleted: if (logic.open) open()
    onClosed: if (logic.open) logic.cancel()
    Connections {
        target: dialog.logic
        function onOpenChanged() {
            if (dialog.logic.open)
                dialog.open()
            else
                dialog.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        Accessible.role: Accessible.Dialog
        Accessible.name: "Transpose"

        RowLayout {
            Label { text: "Transpose"; font.bold: true; font.pixelSize: 16 }
            Label { objectName: "transposeValue"; text: dialog.logic.transposeText; font.pixelSize: 16
                    Accessible.name: text }
        }
        Slider {
            objectName: "transposeSlider"
            from: dialog.logic.minTranspose
            to: dialog.logic.maxTranspose
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: dialog.logic.transpose
            onMoved: dialog.logic.setTranspose(value)
            Layout.fillWidth: true
            Accessible.name: "Transpose"
        }
        RowLayout {
            Label { text: "Capo"; font.bold: true; font.pixelSize: 16 }
            Label { objectName: "capoValue"; text: dialog.logic.capoText; font.pixelSize: 16
                    Accessible.name: text }
        }
        Slider {
            objectName: "capoSlider"
            from: dialog.logic.minCapo
            to: dialog.logic.maxCapo
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: dialog.logic.capo
            onMoved: dialog.logic.setCapo(value)
            Layout.fillWidth: true
            Accessible.name: "Capo"
        }
    }

    footer: RowLayout {
        spacing: 0
        Button {
            objectName: "resetButton"
            text: "Reset"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.logic.reset()
            Layout.leftMargin: 8
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.logic.cancel()
            Accessible.name: text
        }
        Button {
            objectName: "okButton"
            text: "OK"
            flat: true
            Accessible.onPressAction: clicked()
            onClicked: dialog.logic.accept()
            Layout.rightMargin: 8
            Accessible.name: text
        }
    }
}
