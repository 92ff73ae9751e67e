pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrine

// A line that opens a sub-screen or another screen.
SettingsRow {
    id: link
    signal activated()
    onClicked: activated()
    Accessible.role: Accessible.Link
    trailing: Label {
        text: "\u203A"
        font.pixelSize: 24
        color: Theme.outline
    }
}
