pragma ComponentBehavior: Bound
import QtQuick

// Stands in for the Material style's elevation effect on Qt Quick's software renderer, which
// draws no shader effects (the style's effect would leave the lifted surface out): the
// surface shows as it is, flat, without its shadow. The properties are the ones the style
// sets on its effect.
Item {
    id: effect

    property var source
    property int elevation: 0
    property bool fullWidth: false
    property bool fullHeight: false
    readonly property Item sourceItem: source ? source.sourceItem : null

    ShaderEffectSource {
        anchors.fill: parent
        sourceItem: effect.sourceItem
    }
}
