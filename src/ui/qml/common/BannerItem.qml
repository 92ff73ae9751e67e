pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tavrine

// One message banner: a rounded card with an optional icon and the text, sliding in from
// its edge and, once dismissed, easing back out to it. A sideways swipe dismisses it.
Item {
    id: item
    required property BannerModel banners
    // The row of the banner; -1 once it is dismissed and only its way out is left on screen.
    required property int index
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
    // False in the stack of the other edge, where the banner takes no room.
    property bool shownHere: true
    // 0 in place, 1 back out at its edge; the list of banners moves it on the way out.
    property real leave: 0
    readonly property bool leaving: index < 0
    readonly property int slideDuration: slideIn > 0 ? slideIn : 250

    readonly property bool atTop: edge === "top"
    readonly property string glyph: ({ "information": "\u2139", "check": "\u2713", "warning": "\u26A0",
                                       "musicNote": "\u266B" })[icon] || ""

    visible: shownHere
    height: shownHere ? card.height + edgeMargin + innerMargin : 0

    Rectangle {
        id: card
        // A banner on its way out is no longer one of the messages on screen.
        objectName: item.leaving ? "leavingBanner" : "banner"
        x: item.sideMargin + drag.translation
        y: (item.atTop ? item.edgeMargin : item.innerMargin) + slide
           + item.leave * (item.atTop ? -1 : 1) * (height + item.edgeMargin)
        width: item.width - 2 * item.sideMargin
        height: Math.max(48, row.implicitHeight + 28)
        radius: item.radius
        color: item.background
        opacity: 1 - Math.min(0.8, Math.abs(drag.translation) / Math.max(1, width))
        layer.enabled: true
        Material.elevation: 6
        Accessible.role: Accessible.AlertMessage
        Accessible.name: item.text
        Accessible.ignored: item.leaving

        property real slide: (item.atTop ? -1 : 1) * (height + item.edgeMargin)
        Component.onCompleted: slideAnimation.start()
        NumberAnimation on slide {
            id: slideAnimation
            running: false
            to: 0
            duration: item.slideDuration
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
                if (!active && !item.leaving && Math.abs(centroid.position.x - centroid.pressPosition.x) > card.width / 3)
                    item.banners.dismiss(item.bannerId)
            }
        }
    }
}
