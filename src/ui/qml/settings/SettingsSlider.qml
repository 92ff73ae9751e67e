pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrine

// A number between a minimum and a maximum, in fixed steps; the slider cannot leave its range.
SettingsRow {
    id: entry
    property real value
    property real minimum
    property real maximum
    property real step: 1
    signal moved(real value)
    function setValue(v) { entry.moved(v) }

    detail: Math.round(value).toString()
    implicitHeight: 96
    Accessible.role: Accessible.Slider
    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Label {
                text: entry.label
                color: Theme.foreground
                font.pixelSize: Theme.bodyTextSize
                Layout.fillWidth: true
            }
            Label {
                text: entry.detail
                color: Theme.primary
                font.pixelSize: 14
            }
        }
        Slider {
            from: entry.minimum
            to: entry.maximum
            stepSize: entry.step
            snapMode: Slider.SnapAlways
            value: entry.value
            Layout.fillWidth: true
            Accessible.name: entry.label
            function store() {
                if (value !== entry.value)
                    entry.moved(value)
                value = Qt.binding(() => entry.value)
            }
            onPressedChanged: if (!pressed) store()
            Keys.onReleased: store()
        }
    }
}
