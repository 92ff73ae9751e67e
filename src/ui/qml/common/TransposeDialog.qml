import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Extra semitones and a capo for the song on screen. A tap beside it does not close it.
Dialog {
    id: dialog
    objectName: "transposeDialog"
    required property QtObject logic

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 420)
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: logic.open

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
            onClicked: dialog.logic.reset()
            Layout.leftMargin: 8
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.logic.cancel()
            Accessible.name: text
        }
        Button {
            objectName: "okButton"
            text: "OK"
            flat: true
            onClicked: dialog.logic.accept()
            Layout.rightMargin: 8
            Accessible.name: text
        }
    }
}
