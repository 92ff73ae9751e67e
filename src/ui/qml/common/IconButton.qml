import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls

// A round icon button with a tooltip; screen readers read the tooltip as its name.
ToolButton {
    id: button
    property string glyph
    property string glyphFamily: ""
    property string tip
    property real glyphSize: 22

    text: glyph
    font.family: glyphFamily.length > 0 ? glyphFamily : Qt.application.font.family
    font.pixelSize: glyphSize
    ToolTip.text: tip
    ToolTip.visible: tip.length > 0 && hovered
    ToolTip.delay: 600
    Accessible.name: tip
    Accessible.role: Accessible.Button
}
