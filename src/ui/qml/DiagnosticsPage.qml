pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The diagnostics screen: five tabs (profile, files, MIDI, Cantabile, TL Connect), each a
// text in one scrolling panel with its buttons under it. `controls` (DiagnosticsPageControls)
// holds the texts and runs the reports and the link tests.
TitledPage {
    id: page
    required property Shell shell
    readonly property DiagnosticsPageControls controls: shell.diagnostics
    readonly property int tab: controls.tab
    readonly property bool running: controls.testRunning

    function leave() { controls.leave() }

    Component.onCompleted: {
        controls.open()
        forceActiveFocus()
        // The profile report starts once the screen is on the display.
        // (qmllint of Qt 6.4 takes Qt.callLater for a property: it is Qt's method.)
        Qt.callLater(controls.firstFrameShown) // qmllint disable type
    }

    function goBack() { leave() }

    Connections {
        target: page.controls
        function onScrollToTopRequested() { panel.contentY = 0 }
        function onScrollToEndRequested() {
            panel.contentY = Math.max(0, panel.contentHeight - panel.height)
        }
        function onClosed() { page.shell.navigation.pop() }
    }

    heading: page.controls.title
    onBackRequested: page.leave()

    footer: TabBar {
        id: tabs
        objectName: "diagnosticsTabs"
        currentIndex: page.tab
        Material.background: Theme.surface
        Material.accent: Theme.primary
        Accessible.name: "Diagnostics tabs"
        Repeater {
            model: ["Profile", "Files", "MIDI", "Cantabile", "TL Connect"]
            TabButton {
                required property string modelData
                required property int index
                objectName: "tab" + index
                text: modelData
                Accessible.name: modelData
                Accessible.onPressAction: clicked()
                onClicked: page.controls.selectTab(index)
            }
        }
    }

    component TextButton: Button {
        Accessible.onPressAction: clicked()
        flat: false
        highlighted: false
        Accessible.name: text
        Material.background: Theme.surfaceContainer
        Material.foreground: Theme.foreground
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surface
            border.color: Theme.outline
            border.width: 1
            radius: 4

            Flickable {
                id: panel
                objectName: "diagnosticsPanel"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                contentWidth: width
                contentHeight: output.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                TextEdit {
                    id: output
                    objectName: "diagnosticsText"
                    width: panel.width
                    text: page.controls.text
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.family: "RobotoMono"
                    font.pixelSize: 12
                    color: Theme.surfaceText
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.primaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.controls.title
                    Accessible.description: text
                }
            }
        }

        // First row of buttons: what the tab does, then reprint and copy.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextButton {
                objectName: "listFilesButton"
                visible: page.tab === 1
                text: "List Files"
                onClicked: page.controls.listFiles()
            }
            TextButton {
                objectName: "checkSongsButton"
                visible: page.tab === 2 || page.tab === 3
                enabled: !page.running
                text: "Check Song PCs"
                onClicked: page.controls.checkSongPCs()
            }
            TextButton {
                objectName: "tlConnectButton"
                visible: page.tab === 4
                enabled: !page.running
                text: "Connect"
                onClicked: page.controls.startTest()
            }
            TextButton {
                objectName: "tlDisconnectButton"
                visible: page.tab === 4
                enabled: page.running
                text: "Disconnect"
                onClicked: page.controls.stopTest()
            }
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "reprintButton"
                visible: page.tab >= 2
                enabled: !page.running
                text: "Reprint"
                ToolTip.text: "Write the configuration again"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: page.controls.reprint()
            }
            TextButton {
                objectName: "copyButton"
                text: "Copy"
                ToolTip.text: "Copy the text to the clipboard"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                onClicked: page.controls.copy()
            }
        }

        // Second row on the MIDI and Cantabile tabs: the listening test.
        RowLayout {
            Layout.fillWidth: true
            visible: page.tab === 2 || page.tab === 3
            spacing: 8

            TextButton {
                objectName: "listenButton"
                enabled: !page.running
                // "&&" shows one "&" (a single one marks a shortcut letter).
                text: "Connect && Listen"
                Accessible.name: "Connect & Listen"
                onClicked: page.controls.startTest()
            }
            TextButton {
                objectName: "disconnectButton"
                enabled: page.running
                text: "Disconnect"
                onClicked: page.controls.stopTest()
            }
            Item { Layout.fillWidth: true }
        }
    }
}
