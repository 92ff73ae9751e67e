pragma ComponentBehavior: Bound
import QtQuick

// A song's energy (0 to 10) as five bars rising from left to right. Bar i is lit from level
// 2i; at level 2i - 1 only its left half is lit. Lit bars 1 to 3 take the normal colour, bar 4
// the accent and bar 5 red. Square corners, no margin.
Item {
    id: meter
    property int level: 0
    property bool dark: true
    readonly property color accent: dark ? "#DA8D1B" : "#C4613D"
    readonly property color lit: dark ? "#BBBBBB" : "#444444"
    readonly property color unlit: dark ? "#444444" : "#CCCCCC"
    readonly property color topColor: "#F44336"
    readonly property real gap: 0.2 * width / 5
    readonly property real barWidth: width / 5 - 0.8 * gap

    Accessible.role: Accessible.Indicator
    Accessible.name: "Energy " + level + " of 10"

    Repeater {
        model: 5
        Rectangle {
            id: bar
            required property int index
            readonly property int number: index + 1
            readonly property color litColor: number === 5 ? meter.topColor : number === 4 ? meter.accent : meter.lit
            // Whole pixels, so that the gaps stay visible at the small sizes of a list row.
            x: Math.round(index * (meter.barWidth + meter.gap))
            width: Math.max(1, Math.round(meter.barWidth))
            height: meter.height * number / 5
            y: meter.height - height
            color: meter.level >= 2 * number ? litColor : meter.unlit
            Rectangle {
                visible: meter.level === 2 * bar.number - 1
                width: Math.round(bar.width / 2)
                height: bar.height
                color: bar.litColor
            }
        }
    }
}
