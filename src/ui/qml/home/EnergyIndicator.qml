import QtQuick

// A song's energy as ten rising bars, `level` of them lit; the top lit bar in the accent.
Item {
    id: meter
    property int level: 0
    property bool dark: true
    readonly property color accent: dark ? "#DA8D1B" : "#C4613D"
    readonly property color lit: dark ? "#BBBBBB" : "#444444"
    readonly property color unlit: dark ? "#444444" : "#CCCCCC"

    Accessible.role: Accessible.Indicator
    Accessible.name: "Energy " + level + " of 10"

    Row {
        anchors.fill: parent
        spacing: width / 40
        Repeater {
            model: 10
            Rectangle {
                required property int index
                width: (meter.width - 9 * parent.spacing) / 10
                height: meter.height * (index + 1) / 10
                anchors.bottom: parent.bottom
                radius: width / 4
                color: index >= meter.level ? meter.unlit : index === meter.level - 1 ? meter.accent : meter.lit
            }
        }
    }
}
