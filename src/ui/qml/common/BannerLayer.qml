import QtQuick

// The banners on screen, stacked at their edges: top banners under each other from the
// top, bottom banners above each other from the bottom.
Item {
    id: layer
    required property QtObject banners

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        Repeater {
            model: layer.banners
            delegate: BannerItem {
                banners: layer.banners
                width: layer.width
                visible: edge === "top"
            }
        }
    }
    Column {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        Repeater {
            model: layer.banners
            delegate: BannerItem {
                banners: layer.banners
                width: layer.width
                visible: edge === "bottom"
            }
        }
    }
}
