pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The home screen: the shown list (all songs, a setlist or a book) with the drawer of lists,
// the links' status buttons, the welcome page and the profile selector. Everything it does
// is `home`'s (HomePageManager); this file only lays it out.
Page {
    id: page
    required property Shell shell
    readonly property HomePageManager home: shell.home
    readonly property LinkConnections links: shell.links
    readonly property bool listShown: !home.welcomeMode && !home.profileSelectMode

    Component.onCompleted: {
        home.start()
        // (qmllint of Qt 6.4 takes Qt.callLater for a property: it is Qt's method.)
        Qt.callLater(home.firstFrameShown) // qmllint disable type
    }

    header: TitleBar {
        titleSize: page.home.textSize
        iconSize: page.home.iconSize
        title: page.home.welcomeMode ? "Tavrine"
             : page.home.profileSelectMode ? "Tavrine - Select Profile" : page.home.listTitle
        leading: page.listShown ? menuButton : null
        trailing: page.listShown ? linkButtons : null
    }

    Component {
        id: menuButton
        IconButton {
            objectName: "menuButton"
            glyph: "\u2630"
            glyphSize: page.home.iconSize
            tip: "Menu"
            onClicked: drawer.open()
        }
    }

    Component {
        id: linkButtons
        Row {
            LinkStatusButtons {
                links: page.links
                midiShown: page.home.midiShown
                connectShown: page.home.connectShown
                cantabileShown: page.home.cantabileShown
                glyphSize: page.home.iconSize
                onMidiPressed: page.home.pressMidi()
                onConnectPressed: page.home.pressConnect()
                onCantabilePressed: page.home.pressCantabile()
            }
            // The user's own setlist on screen: edit, delete, or copy it to the song files.
            IconButton {
                objectName: "editSetlistButton"
                visible: page.shell.userSetlists.shown
                glyph: "\u270E"
                glyphSize: page.home.iconSize
                tip: "Edit Setlist"
                onClicked: page.shell.userSetlists.editShown()
            }
            IconButton {
                objectName: "deleteSetlistButton"
                visible: page.shell.userSetlists.shown
                glyph: "\u232B"
                glyphSize: page.home.iconSize
                tip: "Delete Setlist"
                onClicked: page.shell.userSetlists.deleteShown()
            }
            IconButton {
                objectName: "copySetlistButton"
                visible: page.shell.userSetlists.shown
                glyph: "\u2750"
                glyphSize: page.home.iconSize
                tip: "Copy to Song Files"
                onClicked: page.shell.userSetlists.copyShownToSongFiles()
            }
            IconButton {
                objectName: "searchButton"
                glyph: "\u2315"
                glyphSize: page.home.iconSize * 1.4
                tip: "Search"
                onClicked: page.home.openSearch()
            }
        }
    }

    Connections {
        target: page.shell.screens
        function onScrollRequested(row, animated) {
            if (!animated) {
                list.positionViewAtIndex(row, ListView.Beginning)
                return
            }
            // The row 30 % down the visible height, in 200 ms.
            const from = list.contentY
            list.positionViewAtIndex(row, ListView.Beginning)
            const to = Math.max(list.originY, list.contentY - list.height * 0.3)
            list.contentY = from
            scroll.to = to
            scroll.restart()
        }
    }
    NumberAnimation {
        id: scroll
        target: list
        property: "contentY"
        duration: 200
        easing.type: Easing.Linear
    }

    // Back (or Escape) on "All Songs" twice within three seconds leaves; on another list, all songs.
    function goBack() { page.home.backRequested() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "problems"
            visible: page.shell.problemText.length > 0
            color: Theme.error
            Layout.fillWidth: true
            implicitHeight: problemText.implicitHeight + 24
            Label {
                id: problemText
                anchors.fill: parent
                anchors.margins: 12
                text: page.shell.problemText
                color: Theme.errorText
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        ListView {
            id: list
            objectName: "currentList"
            visible: page.listShown && count > 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.home.list
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: page.home.listTitle
            ScrollBar.vertical: ScrollBar {}
            delegate: ListRow {
                width: ListView.view.width
                iconSize: page.home.iconSize
                titleSize: page.home.titleSize
                subtitleSize: page.home.subtitleSize
                titlePadding: page.home.titlePadding
                hideArtist: page.home.hideArtist
                dark: page.shell.theme.dark
                onClicked: page.home.showSong(index)
            }
        }

        Label {
            objectName: "emptyHint"
            visible: page.listShown && list.count <= 1
            text: page.home.emptyHint
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: Theme.outline
            font.pixelSize: Theme.bodyTextSize
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.emptyTextMargin
        }

        // The welcome page and the profile selector exist only while they are shown. (A
        // Repeater of one makes them: Qt 6.4's Loader cannot make a component bound to this page.)
        Repeater {
            model: page.home.welcomeMode ? 1 : 0
            WelcomePane {
                home: page.home
                about: page.shell.about
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }

        Repeater {
            model: page.home.profileSelectMode && !page.home.welcomeMode ? 1 : 0
            ListView {
                objectName: "profileSelector"
                clip: true
                model: page.home.profiles
                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.role: Accessible.List
                Accessible.name: "Profiles"
                delegate: ItemDelegate {
                    id: profileRow
                    required property string name
                    width: ListView.view.width
                    height: Math.max(56, page.home.titleSize * 2.4)
                    Accessible.name: name
                    Accessible.onPressAction: clicked()
                    onClicked: page.home.selectProfile(name)
                    contentItem: RowLayout {
                        spacing: 16
                        Label {
                            text: "\u263A"
                            font.pixelSize: page.home.iconSize
                            color: Theme.icons
                        }
                        Label {
                            text: profileRow.name
                            font.pixelSize: page.home.titleSize
                            font.bold: true
                            color: Theme.foreground
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }

    HomeDrawer {
        id: drawer
        shell: page.shell
        height: page.height + (page.header ? page.header.height : 0)
    }

    // The progress dialog of a sync run without its screen.
    Popup {
        id: progress
        objectName: "progressDialog"
        property bool shown: false
        modal: true
        Overlay.modal: ModalDim {}
        closePolicy: Popup.NoAutoClose
        visible: page.shell.screens.progressShown
        onVisibleChanged: if (visible) shown = true
        anchors.centerIn: Overlay.overlay
        width: Math.min(page.width - 48, 420)
        padding: 24
        // Made the first time the dialog shows, then kept.
        contentItem: ColumnLayout {
            Repeater {
                model: progress.shown ? 1 : 0
                RowLayout {
                    spacing: 20
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    BusyIndicator { running: true }
                    Label {
                        text: page.shell.screens.progressText
                        wrapMode: Text.Wrap
                        color: Theme.surfaceText
                        Layout.fillWidth: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
