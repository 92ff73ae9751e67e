pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The sync screen: the heading, a ring that spins while the library is read and then shows
// the result's colour, "Sync Again", and the progress lines. The sync itself is `sync`'s
// (SyncPageManager); it starts once the screen has been drawn.
TitledPage {
    id: page
    objectName: "syncPage"
    required property Shell shell
    readonly property SyncPageManager sync: shell.sync

    // green complete, blue incomplete, red error
    readonly property var resultColors: ["#4CAF50", "#2196F3", "#F44336"]
    readonly property var resultNames: ["complete", "incomplete", "error"]

    function close() {
        if (page.sync.canClose())
            page.shell.navigation.pop()
    }

    Component.onCompleted: {
        forceActiveFocus()
        // (qmllint of Qt 6.4 takes Qt.callLater for a property: it is Qt's method.)
        Qt.callLater(page.sync.runSync) // qmllint disable type
    }
    focus: true
    function goBack() { close() }

    Connections {
        target: page.sync
        function onCloseRequested() {
            page.close()
        }
        function onScrollRequested(toTop) {
            status.following = !toTop
            if (toTop)
                status.contentY = 0
            else
                status.toEnd()
        }
    }

    heading: "Database Refresh"
    onBackRequested: page.close()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        Label {
            objectName: "syncHeading"
            text: page.sync.headingText
            font.pixelSize: 18
            color: Theme.foreground
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 24
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            objectName: "syncRing"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 80
            Layout.preferredHeight: 80
            Accessible.role: Accessible.ProgressBar
            Accessible.name: page.sync.syncing ? "Syncing" : "Sync " + page.resultNames[page.sync.result]

            BusyIndicator {
                objectName: "syncSpinner"
                anchors.fill: parent
                running: page.sync.syncing
                visible: running
                Material.accent: Theme.primary
            }
            // The ring at rest, filled with the result's colour.
            Rectangle {
                objectName: "syncResultRing"
                anchors.fill: parent
                visible: !page.sync.syncing
                radius: width / 2
                color: "transparent"
                border.width: 18
                border.color: page.resultColors[page.sync.result]
            }
        }

        Button {
            objectName: "syncAgainButton"
            text: "Sync Again"
            enabled: !page.sync.syncing
            highlighted: true
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: page.sync.runSync()
        }

        Rectangle {
            color: Theme.surface
            radius: 4
            Layout.fillWidth: true
            Layout.fillHeight: true

            Flickable {
                id: status
                objectName: "syncStatusArea"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                contentWidth: width
                contentHeight: statusText.implicitHeight
                ScrollBar.vertical: ScrollBar {}
                // After a new line the area keeps its end in view, also while it is laid out.
                property bool following: false
                function toEnd() { contentY = Math.max(0, contentHeight - height) }
                onContentHeightChanged: if (following) toEnd()
                onHeightChanged: if (following) toEnd()

                Label {
                    id: statusText
                    objectName: "syncStatusText"
                    width: status.width
                    text: page.sync.statusText
                    font.pixelSize: Theme.detailTextSize
                    wrapMode: Text.Wrap
                    color: Theme.surfaceText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
