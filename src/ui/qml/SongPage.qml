pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The song page: the song under a title bar in the colour of its status, six large buttons
// and a status bar. Buttons and gestures end in the engine's actions through `controls`
// (SongPageControls), as keys (seen by the window before any focused item) and the links do;
// the engine (SongPageManager) scrolls the song.
Page {
    id: page
    required property Shell shell
    readonly property SongPageManager engine: shell.engine
    readonly property SongPageControls controls: shell.songControls
    readonly property LinkConnections links: shell.links

    function close() {
        page.shell.navigation.pop(page.controls.close())
    }
    // Escape or Back, when no action is bound to it.
    function goBack() { close() }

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
                    Layout.preferredWidth: page.controls.metronomeDotSize
                    Layout.preferredHeight: page.controls.metronomeDotSize
                    radius: width / 2
                    color: on ? "white" : "#40FFFFFF"
                    Accessible.ignored: true
                }
            }
            LinkStatusButtons {
                links: page.links
                midiShown: page.controls.midiShown
                connectShown: page.controls.connectShown
                cantabileShown: page.controls.cantabileShown
                glyphSize: page.controls.titleButtonSize
                spacing: 8
                Material.foreground: "white"
                onMidiPressed: page.controls.pressMidi()
                onConnectPressed: page.controls.pressConnect()
                onCantabilePressed: page.controls.pressCantabile()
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
