import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One message banner: a rounded card with an optional icon and the text, sliding in from
// its edge. A sideways swipe dismisses it.
Item {
    id: item
    required property QtObject banners
    required property int bannerId
    required property string text
    required property color background
    required property color textColor
    required property string icon
    required property string edge
    required property real sideMargin
    required property real edgeMargin
    required property real innerMargin
    required property real radius
    required property real textSize
    required property bool bold
    required property bool centered
    required property int slideIn

    readonly property bool atTop: edge === "top"
    readonly property string glyph: ({ "information": "\u2139", "check": "\u2713", "warning": "\u26A0",
                                       "musicNote": "\u266B" })[icon] || ""

    height: card.height + edgeMargin + innerMargin

    Rectangle {
        id: card
        objectName: "banner"
        x: item.sideMargin + drag.translation
        y: (item.atTop ? item.edgeMargin : item.innerMargin) + slide
        width: item.width - 2 * item.sideMargin
        height: Math.max(48, row.implicitHeight + 28)
        radius: item.radius
        color: item.background
        opacity: 1 - Math.min(0.8, Math.abs(drag.translation) / Math.max(1, width))
        layer.enabled: true
        Material.elevation: 6
        Accessible.role: Accessible.AlertMessage
        Accessible.name: item.text

        property real slide: (item.atTop ? -1 : 1) * (height + item.edgeMargin)
        Component.onCompleted: slideAnimation.start()
        NumberAnimation on slide {
            id: slideAnimation
            running: false
            to: 0
            duration: item.slideIn > 0 ? item.slideIn : 250
            easing.type: Easing.OutCubic
        }

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Text {
                id: iconText
                visible: item.glyph.length > 0
                text: item.glyph
                color: item.textColor
                font.pixelSize: 22
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            Text {
                width: row.width - (iconText.visible ? iconText.width + row.spacing : 0)
                text: item.text
                color: item.textColor
                wrapMode: Text.Wrap
                font.pixelSize: item.textSize > 0 ? item.textSize : 15
                font.bold: item.bold
                horizontalAlignment: item.centered ? Text.AlignHCenter : Text.AlignLeft
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }

        DragHandler {
            id: drag
            property real translation: active ? centroid.position.x - centroid.pressPosition.x : 0
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            onActiveChanged: {
                if (!active && Math.abs(centroid.position.x - centroid.pressPosition.x) > card.width / 3)
                    item.banners.dismiss(item.bannerId)
            }
        }
    }
}
