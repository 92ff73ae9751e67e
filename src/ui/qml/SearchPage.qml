pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// The search screen: a search field in the title bar and the songs whose title or artist
// holds the typed text. Everything it does is `search`'s (SearchPageManager).
Page {
    id: page
    required property Shell shell
    readonly property SearchPageManager search: shell.search

    function close() {
        field.focus = false
        page.search.close()
        page.shell.navigation.pop()
    }

    Component.onCompleted: {
        search.open()
        field.forceActiveFocus()
    }

    function goBack() { close() }

    header: ToolBar {
        Material.background: Theme.titleBarBackground
        Material.foreground: Theme.titleBarText
        Material.elevation: 4
        implicitHeight: Theme.titleBarHeight

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 4

            IconButton {
                objectName: "searchBackButton"
                glyph: "\u2190"
                tip: "Back"
                onClicked: page.close()
            }
            TextField {
                id: field
                objectName: "searchField"
                text: page.search.searchText
                onTextEdited: page.search.searchText = text
                placeholderText: "search"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.6)
                color: Theme.titleBarText
                font.pixelSize: page.search.titleSize
                leftPadding: magnifier.width + 16
                rightPadding: 12
                verticalAlignment: TextInput.AlignVCenter
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                Accessible.name: "search"
                Accessible.role: Accessible.EditableText
                Keys.onEscapePressed: page.close()
                background: Rectangle {
                    radius: 6
                    color: Qt.rgba(1, 1, 1, 0.16)
                }
                Label {
                    id: magnifier
                    text: "\u2315"
                    font.pixelSize: page.search.titleSize * 1.5
                    color: Theme.titleBarText
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
            }
            IconButton {
                objectName: "clearButton"
                glyph: "\u2715"
                tip: "clear"
                onClicked: {
                    page.search.clear()
                    field.forceActiveFocus()
                }
            }
        }
    }

    ListView {
        id: results
        objectName: "searchResults"
        anchors.fill: parent
        clip: true
        model: page.search.results
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: "Search Results"
        ScrollBar.vertical: ScrollBar {}
        delegate: ListRow {
            width: ListView.view.width
            titleWeight: Font.DemiBold
            iconSize: page.search.iconSize
            titleSize: page.search.titleSize
            subtitleSize: page.search.subtitleSize
            titlePadding: page.search.titlePadding
            hideArtist: page.search.hideArtist
            dark: page.shell.theme.dark
            onClicked: page.search.showSong(index)
        }
    }
}
