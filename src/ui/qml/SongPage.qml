import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine
import Tavrine.Items
import Tavrine.Control

// The song page: the song under a title bar in the colour of its status, six large buttons
// and a status bar. Buttons and gestures end in the engine's actions through `controls`
// (SongPageControls), as keys (seen by the window before any focused item) and the links do;
// the engine (SongPageManager) scrolls the song.
Page {
    id: page
    required property QtObject shell
    required property QtObject colors
    readonly property QtObject engine: shell.engine
    readonly property QtObject controls: shell.songControls
    readonly property QtObject links: shell.links

    function close() {
        page.shell.navigation.pop(page.controls.close())
    }
    // Escape or Back, when no action is bound to it.
    function goBack() { close() }
    function cantabileGlyph(status) { return status === 2 ? "\uE800" : status === 1 ? "\uE801" : "\uE802" }
    function connectGlyph(status) { return status === 2 ? "\uE805" : status === 1 ? "\uE806" : "\uE807" }

    Component.onCompleted: controls.open()

    header: Rectangle {
        implicitHeight: page.controls.titleBarHeight
        color: page.engine.statusColor
        Behavior on color { ColorAnimation { duration: 150 } }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 8

            IconButton {
                objectName: "backButton"
                glyph: "\u2190"
                tip: "Back"
                glyphSize: page.controls.titleButtonSize
                Material.foreground: "white"
                onClicked: page.close()
            }
            Label {
                objectName: "titleText"
                text: page.engine.titleText
                color: "white"
                font.pixelSize: page.controls.titleTextSize
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: 2
                Rectangle {
                    required property int index
                    readonly property bool on: (index === 0) === page.engine.metroFlash
                    width: page.controls.metronomeDotSize * 0.5
                    height: width
                    radius: width / 2
                    color: on ? "white" : "#40FFFFFF"
                    Accessible.ignored: true
                }
            }
            IconButton {
                objectName: "midiButton"
                visible: page.controls.midiShown
                glyph: page.links.midiConnected ? "\uE803" : "\uE804"
                glyphFamily: "TlIcons"
                glyphSize: page.controls.titleButtonSize
                tip: "MIDI"
                Material.foreground: "white"
                onClicked: page.controls.pressMidi()
            }
            IconButton {
                objectName: "connectButton"
                visible: page.controls.connectShown
                glyph: page.connectGlyph(page.links.connectStatus)
                glyphFamily: "TlIcons"
                glyphSize: page.controls.titleButtonSize
                tip: "TL Connect"
                Material.foreground: "white"
                onClicked: page.controls.pressConnect()
            }
            IconButton {
                objectName: "cantabileButton"
                visible: page.controls.cantabileShown
                glyph: page.cantabileGlyph(page.links.cantabileStatus)
                glyphFamily: "TlIcons"
                glyphSize: page.controls.titleButtonSize
                tip: "Cantabile"
                Material.foreground: "white"
                onClicked: page.controls.pressCantabile()
            }
            IconButton {
                objectName: "transposeButton"
                glyph: "\u2699"
                tip: "Transpose"
                glyphSize: page.controls.titleButtonSize
                Material.foreground: "white"
                onClicked: page.shell.askTranspose()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SongView {
            id: view
            objectName: "songView"
            engine: page.engine
            dark: page.shell.theme.dark
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Accessible.role: Accessible.Document
            Accessible.name: page.engine.titleText

            // Double tap (or double click) plays or pauses.
            TapHandler {
                onDoubleTapped: page.controls.act(StageAction.Play, true)
            }
            // A swipe, by finger or with the mouse: up and down move a page, sideways
            // moves through the list. The text follows the finger while it moves.
            DragHandler {
                id: swipe
                target: null
                acceptedDevices: PointerDevice.AllDevices
                property real follow: 0
                onTranslationChanged: follow = Math.abs(translation.y) > Math.abs(translation.x) ? translation.y : 0
                onActiveChanged: {
                    if (active)
                        return
                    const dx = translation.x, dy = translation.y
                    follow = 0
                    if (Math.max(Math.abs(dx), Math.abs(dy)) < 30)
                        return
                    if (Math.abs(dy) >= Math.abs(dx))
                        page.controls.act(dy > 0 ? StageAction.Up : StageAction.Down, true)
                    else
                        page.controls.act(dx > 0 ? StageAction.Previous : StageAction.Next, true)
                }
            }
            transform: Translate { y: swipe.follow }
        }

        // Six buttons of equal width.
        RowLayout {
            objectName: "buttonBar"
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: page.controls.buttonHeight
            Repeater {
                model: [
                    { name: page.engine.playState ? "Pause" : "Play", glyph: page.engine.playState ? "\u275A\u275A" : "\u25B6", action: StageAction.Play },
                    { name: "Restart", glyph: "\u21BA", action: StageAction.Restart },
                    { name: "Down", glyph: "\u2193", action: StageAction.Down },
                    { name: "Up", glyph: "\u2191", action: StageAction.Up },
                    { name: "Next song", glyph: "\u21E5", action: StageAction.Next },
                    { name: "Previous song", glyph: "\u21E4", action: StageAction.Previous }
                ]
                ToolButton {
                    required property var modelData
                    text: modelData.glyph
                    font.pixelSize: page.controls.buttonSymbolSize * 0.8
                    focusPolicy: Qt.NoFocus
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Accessible.name: modelData.name
                    ToolTip.text: modelData.name
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    Accessible.onPressAction: clicked()
                    onClicked: page.controls.act(modelData.action)
                }
            }
        }

        // Clock, next song and the speed of a nudged song, 1 : 4 : 1.
        Rectangle {
            color: "#424242"
            Layout.fillWidth: true
            Layout.preferredHeight: page.controls.statusBarHeight
            Row {
                anchors.fill: parent
                Label {
                    objectName: "clockText"
                    width: parent.width / 6
                    height: parent.height
                    text: page.engine.clockText
                    color: "white"
                    font.bold: true
                    font.pixelSize: page.controls.statusTextSize
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.name: "Clock " + text
                }
                Label {
                    objectName: "nextText"
                    width: parent.width * 4 / 6
                    height: parent.height
                    text: page.engine.nextText
                    color: "white"
                    font.bold: true
                    font.pixelSize: page.controls.statusTextSize
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.name: text
                }
                Label {
                    objectName: "speedText"
                    width: parent.width / 6
                    height: parent.height
                    text: page.engine.speedText
                    color: "white"
                    font.bold: true
                    font.pixelSize: page.controls.statusTextSize
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.name: text
                }
            }
        }
    }

    // On stage the pointer hides after three idle seconds; any move brings it back.
    MouseArea {
        id: pointer
        anchors.fill: parent
        z: 100
        acceptedButtons: Qt.NoButton
        hoverEnabled: true
        property bool idle: false
        cursorShape: idle ? Qt.BlankCursor : Qt.ArrowCursor
        onPositionChanged: {
            idle = false
            idleTimer.restart()
        }
        Timer {
            id: idleTimer
            interval: 3000
            running: true
            onTriggered: pointer.idle = true
        }
    }
}
