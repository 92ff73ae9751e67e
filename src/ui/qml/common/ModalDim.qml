pragma ComponentBehavior: Bound
import QtQuick

// The dim behind a modal popup or the open drawer. The Material style dims with a light veil
// in its dark theme, which would light up a dark stage; this one darkens in both themes.
Rectangle {
    color: "#80000000"
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
