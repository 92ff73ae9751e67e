pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// An on/off setting; the whole line toggles it.
SettingsRow {
    id: entry
    property bool switchedOn
    signal toggledTo(bool state)
    onClicked: toggledTo(!switchedOn)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: switchedOn
    trailing: Switch {
        checked: entry.switchedOn
        focusPolicy: Qt.NoFocus
        Accessible.ignored: true
        onToggled: {
            entry.toggledTo(checked)
            checked = Qt.binding(() => entry.switchedOn)
        }
    }
}
