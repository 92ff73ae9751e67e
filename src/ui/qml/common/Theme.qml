pragma Singleton
import QtQuick
import Tavrine

// The look every screen shares: the colours of the theme on screen and the sizes that more
// than one screen uses. The colours follow `provider`, the program's theme state, which the
// window hands over (Main.qml); when the theme changes they blend from the old scheme into
// the new one over 200 ms.
QtObject {
    id: theme

    property ThemeProvider provider: null
    readonly property bool dark: provider ? provider.dark : true
    readonly property var scheme: provider ? provider.colors : ({})
    property var previous: ({})
    // 0: the previous scheme, 1: the current one.
    property real blend: 1

    function mix(role) {
        const a = previous[role]
        const b = scheme[role]
        if (a === undefined || b === undefined)
            return b === undefined ? Qt.rgba(0, 0, 0, 0) : b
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

    // The title bar: its height, its title's pixel size, and the glyph size of its back
    // arrow and of the icon buttons on it and elsewhere.
    readonly property int titleBarHeight: 56
    readonly property real titleSize: 20
    readonly property real iconSize: 22
    // A list row's text and the smaller line under it (or a note).
    readonly property real bodyTextSize: 16
    readonly property real detailTextSize: 12
    // A one-line list row's height.
    readonly property int rowHeight: 56
    // The round "add" button at the bottom right of a list, and its distance from the edges.
    readonly property int addButtonSize: 56
    readonly property int addButtonMargin: 24
    // Around the text that stands in for an empty list.
    readonly property int emptyTextMargin: 32

    // The scheme the colours show (or blend towards); none before the theme state is known.
    property var shown: ({})
    onSchemeChanged: {
        // The first scheme is shown at once: the program opens in its theme without a blend.
        const first = shown.primary === undefined
        previous = first ? scheme : shown
        shown = scheme
        if (first)
            return
        blend = 0
        theme.switchAnimation.restart()
    }
    readonly property NumberAnimation switchAnimation: NumberAnimation {
        target: theme
        property: "blend"
        from: 0
        to: 1
        duration: 200
        easing.type: Easing.InOutQuad
    }
}
