pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// A colour setting: a swatch of the colour; the line opens the chooser "Pick a Color" over the
// palette's twenty families (a family's shades show below it once chosen).
SettingsRow {
    id: entry
    property string color
    property var swatches: []
    property int family: -1
    signal picked(string color)
    function pick(value) { entry.picked(value) }

    detail: color
    onClicked: {
        entry.family = -1
        chooser.open()
    }
    Accessible.role: Accessible.Button
    trailing: Rectangle {
        width: 32
        height: 32
        radius: 16
        color: entry.color
        border.color: Theme.outline
        border.width: 1
    }

    Dialog {

        // An open dialog takes the keys: Escape answers Cancel, pedal keys wait for it.

        focus: true
        id: chooser
        objectName: "colorChooser"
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
        title: "Pick a Color"
        width: Math.min(360, parent ? parent.width - 32 : 360)
        footer: CancelFooter {}
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            Grid {
                columns: 5
                spacing: 8
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: entry.swatches
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        width: 44
                        height: 44
                        radius: 22
                        // The family's main shade (500), or its only one.
                        color: modelData.shades.length > 5 ? modelData.shades[5] : modelData.shades[0]
                        border.color: Theme.outline
                        border.width: index === entry.family ? 3 : 1
                        function choose() {
                            if (modelData.shades.length === 1) {
                                chooser.close()
                                entry.pick(modelData.shades[0])
                            } else {
                                entry.family = index
                            }
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        Accessible.onPressAction: choose()
                        MouseArea {
                            anchors.fill: parent
                            onClicked: parent.choose()
                        }
                    }
                }
            }
            Flow {
                visible: entry.family >= 0
                spacing: 5
                Layout.fillWidth: true
                Repeater {
                    model: entry.family >= 0 ? entry.swatches[entry.family].shades : []
                    delegate: Rectangle {
                        required property string modelData
                        width: 26
                        height: 26
                        radius: 4
                        color: modelData
                        border.color: modelData === entry.color ? Theme.foreground : Theme.outline
                        border.width: modelData === entry.color ? 3 : 1
                        function choose() {
                            chooser.close()
                            entry.pick(modelData)
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        Accessible.onPressAction: choose()
                        MouseArea {
                            anchors.fill: parent
                            onClicked: parent.choose()
                        }
                    }
                }
            }
        }
    }
}
