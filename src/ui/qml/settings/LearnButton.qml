pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// "Learn" beside a MIDI or keyboard command: takes the next note, controller or key.
Button {
    flat: true
    text: "Learn"
    Accessible.name: text
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
}
