import QtQuick
import QtQuick.Controls

// An on/off setting; the whole line toggles it.
SettingsRow {
    id: entry
    property bool checked
    signal toggledTo(bool on)
    function setChecked(on) { entry.toggledTo(on) }
    onClicked: toggledTo(!checked)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    trailing: Switch {
        checked: entry.checked
        focusPolicy: Qt.NoFocus
        Accessible.ignored: true
        onToggled: {
            entry.toggledTo(checked)
            checked = Qt.binding(() => entry.checked)
        }
    }
}
