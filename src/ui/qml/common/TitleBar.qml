pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The coloured bar at the top of a screen: an optional back arrow, the title with an
// optional smaller line under it, and the screen's actions (`trailing`, a component) on the
// right.
ToolBar {
    id: bar
    property string title
    // The line under the title, at 0.7 of the title's size; none when empty.
    property string subtitle
    property string subtitleAccessibleName: subtitle
    property bool backVisible: false
    // The title's pixel size, and the size of the back arrow and of the actions' glyphs.
    property real titleSize: Theme.titleSize
    property real iconSize: Theme.iconSize
    property Component leading
    property Component trailing
    signal back()

    Material.foreground: Theme.titleBarText
    implicitHeight: Math.max(Theme.titleBarHeight, content.implicitHeight + 8)

    // The bar and its shadow drawn as plain rectangles: the Material style's own background
    // casts its elevation through a layer effect that Qt Quick's software renderer (what Qt
    // falls back to without OpenGL) leaves out, and with it the bar's colour.
    background: Rectangle {
        color: Theme.titleBarBackground
        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 4
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#38000000" }
                GradientStop { position: 1.0; color: "#00000000" }
            }
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: bar.backVisible ? 4 : 16
        anchors.rightMargin: 4
        spacing: 8

        // The actions are made by a Repeater, not a Loader: Qt 6.4's Loader cannot make a
        // component of a page that binds its components to the page (ComponentBehavior: Bound).
        Row {
            visible: bar.leading !== null
            Repeater {
                model: bar.leading ? 1 : 0
                delegate: bar.leading
            }
        }
        IconButton {
            visible: bar.backVisible
            glyph: "\u2190"
            glyphSize: bar.iconSize
            tip: "Back"
            onClicked: bar.back()
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Label {
                id: titleLabel
                objectName: "screenTitle"
                text: bar.title
                font.pixelSize: bar.titleSize
                font.weight: Font.Medium
                elide: Label.ElideRight
                color: Theme.titleBarText
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "screenSubtitle"
                visible: bar.subtitle.length > 0
                text: bar.subtitle
                font.pixelSize: titleLabel.font.pixelSize * 0.7
                elide: Label.ElideRight
                color: Theme.titleBarText
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: bar.subtitleAccessibleName
            }
        }
        Row {
            Repeater {
                model: bar.trailing ? 1 : 0
                delegate: bar.trailing
            }
        }
    }
}
