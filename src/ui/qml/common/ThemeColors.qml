pragma ComponentBehavior: Bound
import QtQuick
import Tavrine

// The colours of the theme on screen. They follow the theme state; when the theme changes
// they blend from the old scheme into the new one over 200 ms.
Item {
    id: colors
    visible: false
    required property ThemeProvider theme
    readonly property var scheme: theme.colors
    property var previous: scheme
    // 0: the previous scheme, 1: the current one.
    property real blend: 1

    function mix(role) {
        const a = previous[role]
        const b = scheme[role]
        const t = blend
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
    }

    readonly property color primary: mix("primary")
    readonly property color primaryText: mix("onPrimary")
    readonly property color background: mix("background")
    readonly property color foreground: mix("onBackground")
    readonly property color surface: mix("surface")
    readonly property color surfaceText: mix("onSurface")
    readonly property color surfaceContainer: mix("surfaceContainer")
    readonly property color screenBackground: mix("screenBackground")
    readonly property color titleBarBackground: mix("titleBarBackground")
    readonly property color titleBarText: mix("titleBarText")
    readonly property color icons: mix("icons")
    readonly property color outline: mix("outline")
    readonly property color error: mix("error")
    readonly property color errorText: mix("onError")

    property var shown: scheme
    onSchemeChanged: {
        previous = shown
        shown = scheme
        blend = 0
        switchAnimation.restart()
    }
    NumberAnimation {
        id: switchAnimation
        target: colors
        property: "blend"
        from: 0
        to: 1
        duration: 200
        easing.type: Easing.InOutQuad
    }
}
