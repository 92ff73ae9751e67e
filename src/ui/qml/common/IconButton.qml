pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls

// A round icon button with a tooltip; screen readers read the tooltip as its name. A click
// does not take the keyboard focus (Tab still reaches it), so a pedal's Space after a click
// on a title-bar button is not a second click.
ToolButton {
    id: button
    focusPolicy: Qt.TabFocus
    property string glyph
    property string glyphFamily: ""
    property string tip
    property real glyphSize: Theme.iconSize

    text: glyph
    font.family: glyphFamily.length > 0 ? glyphFamily : Application.font.family
    font.pixelSize: glyphSize
    ToolTip.text: tip
    ToolTip.visible: tip.length > 0 && hovered
    ToolTip.delay: 600
    Accessible.name: tip
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()
}
