pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The side drawer: all songs, the setlists and books of the source, and the admin entries
// of the screens that exist so far.
Drawer {
    id: drawer
    objectName: "homeDrawer"
    required property Shell shell
    readonly property HomePageManager home: shell.home

    width: Math.min(320, parent ? parent.width * 0.85 : 320)
    // Popups live in the window's overlay: give the drawer the theme of the screens.
    Material.theme: shell.theme.dark ? Material.Dark : Material.Light
    background: Rectangle { color: Theme.surface }
    Overlay.modal: ModalDim {}

    component Entry: ItemDelegate {
        id: entry
        property string glyph
        property string label
        signal chosen()
        width: ListView.view ? ListView.view.width : drawer.width
        height: Math.max(44, drawer.home.drawerSize * 2.4)
        text: label
        Accessible.name: label
        Accessible.onPressAction: clicked()
        onClicked: {
            drawer.close()
            chosen()
        }
        contentItem: RowLayout {
            spacing: 24
            Label {
                text: entry.glyph
                font.pixelSize: drawer.home.drawerSize * 1.3
                color: Theme.icons
                Layout.preferredWidth: drawer.home.drawerSize * 1.5
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                text: entry.label
                font.pixelSize: drawer.home.drawerSize
                color: Theme.foreground
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
    component Section: Label {
        property string label
        text: label.toUpperCase()
        font.pixelSize: drawer.home.drawerSize * 0.8
        font.weight: Font.Medium
        color: Theme.outline
        leftPadding: 16
        topPadding: 16
        bottomPadding: 4
        Accessible.role: Accessible.Heading
        Accessible.name: label
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width

            // A double tap on the header brings up the profile selector, as "Select Profile" does.
            Rectangle {
                id: header
                objectName: "drawerHeader"
                width: parent.width
                height: drawer.home.textSize * 5
                color: Theme.titleBarBackground
                function selectProfile() {
                    drawer.close()
                    drawer.home.showProfileSelector()
                }
                TapHandler {
                    onDoubleTapped: header.selectProfile()
                }
                Accessible.role: Accessible.Button
                Accessible.name: "Profile " + drawer.home.profileName
                Accessible.description: "Double tap to select a profile"
                Accessible.onPressAction: header.selectProfile()
                Column {
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    spacing: drawer.home.subtitleSize / 2
                    Label {
                        text: "Tavrine"
                        color: "white"
                        font.pixelSize: drawer.home.textSize
                        font.weight: Font.Medium
                    }
                    Label {
                        text: drawer.home.profileName
                        color: "white"
                        font.pixelSize: drawer.home.subtitleSize
                        Accessible.ignored: true // the header carries its name
                    }
                }
            }

            Entry {
                objectName: "allSongsEntry"
                glyph: "\u266B"
                label: "All Songs"
                width: column.width
                onChosen: drawer.home.loadAllSongs()
            }
            Section { label: "Setlists" }
            Entry {
                objectName: "newSetlistEntry"
                glyph: "+"
                label: "New Setlist"
                width: column.width
                onChosen: drawer.shell.userSetlists.newSetlist()
            }
            Repeater {
                model: drawer.home.setlists
                Entry {
                    objectName: "setlistEntry"
                    required property string name
                    required property int index
                    glyph: "\u2630"
                    label: name
                    width: column.width
                    onChosen: drawer.home.loadSetlistAt(index)
                }
            }
            // The setlists made in Tavrine, marked by the pencil as the user's own.
            Repeater {
                model: drawer.shell.userSetlists.names
                Entry {
                    objectName: "userSetlistEntry"
                    required property string name
                    required property int index
                    glyph: "\u270E"
                    label: name
                    width: column.width
                    Accessible.description: "Your own setlist"
                    onChosen: drawer.shell.userSetlists.showAt(index)
                }
            }
            Section {
                label: "Books"
                visible: drawer.home.books.count > 0
            }
            Repeater {
                model: drawer.home.books
                Entry {
                    objectName: "bookEntry"
                    required property string name
                    required property int index
                    glyph: "\u2637"
                    label: name
                    width: column.width
                    onChosen: drawer.home.loadBookAt(index)
                }
            }
            Section { label: "Admin" }
            Entry {
                objectName: "themeEntry"
                glyph: drawer.shell.theme.dark ? "\u2600" : "\u263E"
                label: drawer.shell.theme.dark ? "Light Mode" : "Dark Mode"
                width: column.width
                onChosen: drawer.shell.theme.toggleTheme(!drawer.shell.theme.dark)
            }
            Entry {
                objectName: "syncEntry"
                glyph: "\u21BB"
                label: "Sync"
                width: column.width
                onChosen: drawer.home.syncNow()
            }
            Entry {
                objectName: "profileEntry"
                glyph: "\u263A"
                label: "Select Profile"
                width: column.width
                onChosen: drawer.home.showProfileSelector()
            }
            Entry {
                objectName: "settingsEntry"
                glyph: "\u2699"
                label: "Settings"
                width: column.width
                onChosen: drawer.home.openSettings()
            }
            Entry {
                objectName: "diagnosticsEntry"
                glyph: "\u2611"
                label: "Diagnostics"
                width: column.width
                onChosen: drawer.home.openDiagnostics()
            }
            Entry {
                objectName: "aboutEntry"
                glyph: "\u2139"
                label: "About"
                width: column.width
                onChosen: drawer.home.openAbout()
            }
            Entry {
                objectName: "exitEntry"
                glyph: "\u2348"
                label: "Exit"
                width: column.width
                onChosen: drawer.home.windowClosing()
            }
        }
    }
}
