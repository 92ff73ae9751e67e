pragma ComponentBehavior: Bound
import QtQuick
import Tavrine

// The banners on screen, stacked at their edges: top banners under each other from the
// top, bottom banners above each other from the bottom (the oldest nearest the edge, so a new
// one never pushes those already shown). A dismissed banner eases back out to its edge in
// the time it took to come in, while the others close the gap.
Item {
    id: layer
    required property BannerModel banners

    component EdgeStack: ListView {
        id: stack
        required property BannerModel bannerModel
        required property string edgeName
        // The whole layer: a list lays out only the delegates that fit in its height. It takes
        // no pointer events (it is not interactive), so the screen below stays usable.
        anchors.fill: parent
        interactive: false
        model: bannerModel
        // A list lays out its changes before the next frame; a new banner is on screen as
        // soon as it is shown, as the screens' callers expect. (A dismissed one is marked as
        // leaving at once; its way out starts with the next frame.)
        property int modelCount: 0
        Connections {
            target: stack.bannerModel
            function onCountChanged() {
                const grew = stack.bannerModel.count > stack.modelCount
                stack.modelCount = stack.bannerModel.count
                if (grew)
                    stack.forceLayout()
            }
        }
        // (Spelled out as a Component: inside an inline component Qt 6.4 does not wrap it.)
        delegate: Component {
            BannerItem {
                banners: stack.bannerModel
                width: stack.width
                shownHere: edge === stack.edgeName
            }
        }
        remove: Transition {
            NumberAnimation {
                property: "leave"
                to: 1
                duration: (ViewTransition.item as BannerItem)?.slideDuration ?? 250
                easing.type: Easing.OutCubic
            }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 200; easing.type: Easing.OutCubic }
        }
    }

    EdgeStack {
        bannerModel: layer.banners
        edgeName: "top"
    }
    EdgeStack {
        bannerModel: layer.banners
        edgeName: "bottom"
        verticalLayoutDirection: ListView.BottomToTop
    }
}
