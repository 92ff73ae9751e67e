pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrine

// The links' status buttons of a title bar: MIDI, TL Connect and Cantabile, each shown when
// its link is on in the profile, with the glyph of the link's state from the program's icon
// font. A press is the screen's to handle.
Row {
    id: buttons
    // The links' states (LinkConnections): midiConnected, connectStatus, cantabileStatus.
    required property LinkConnections links
    property bool midiShown: false
    property bool connectShown: false
    property bool cantabileShown: false
    property real glyphSize: Theme.iconSize
    signal midiPressed()
    signal connectPressed()
    signal cantabilePressed()

    // A connection status: 2 connected, 1 connecting, otherwise off.
    function cantabileGlyph(status: int): string {
        return status === 2 ? "\uE800" : status === 1 ? "\uE801" : "\uE802"
    }
    function connectGlyph(status: int): string {
        return status === 2 ? "\uE805" : status === 1 ? "\uE806" : "\uE807"
    }

    IconButton {
        objectName: "midiButton"
        visible: buttons.midiShown
        glyph: buttons.links.midiConnected ? "\uE803" : "\uE804"
        glyphFamily: "TlIcons"
        glyphSize: buttons.glyphSize
        tip: "MIDI"
        onClicked: buttons.midiPressed()
    }
    IconButton {
        objectName: "connectButton"
        visible: buttons.connectShown
        glyph: buttons.connectGlyph(buttons.links.connectStatus)
        glyphFamily: "TlIcons"
        glyphSize: buttons.glyphSize
        tip: "TL Connect"
        onClicked: buttons.connectPressed()
    }
    IconButton {
        objectName: "cantabileButton"
        visible: buttons.cantabileShown
        glyph: buttons.cantabileGlyph(buttons.links.cantabileStatus)
        glyphFamily: "TlIcons"
        glyphSize: buttons.glyphSize
        tip: "Cantabile"
        onClicked: buttons.cantabilePressed()
    }
}
