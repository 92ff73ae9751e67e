pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// One row of the home list or the search results: a song (note icon in its colour, title,
// artist, energy), a section (white on dark grey) or an instruction (grey, italic); the last
// row stays empty. The sizes are those of the list's screen, which also answers a click. Song
// and section titles are bold on the home list; the search results set `titleWeight` to
// semi-bold. The second line is in the same body colour as the title.
ItemDelegate {
    id: row
    objectName: "listRow"
    required property real iconSize
    required property real titleSize
    required property real subtitleSize
    required property real titlePadding
    required property bool hideArtist
    required property bool dark
    required property int index
    required property string kind
    required property string title
    required property string subtitle
    required property color iconColor
    required property int energy
    required property bool lastViewed
    // The hands-free highlight that keys and pedals move over the songs.
    required property bool selected
    property int titleWeight: Font.Bold

    readonly property color textColor: lastViewed ? Material.color(Material.Blue)
                                     : kind === "section" ? "white"
                                     : kind === "instruction" ? Material.color(Material.Grey) : Theme.foreground
    readonly property real padding_: titlePadding / (hideArtist ? 3 : 1)

    enabled: kind.length > 0
    height: kind.length === 0 ? 72 : Math.max(48, content.implicitHeight + 2 * Math.max(8, padding_))
    text: title
    Accessible.name: kind === "song" && subtitle.length > 0 ? title + ", " + subtitle : title
    Accessible.selectable: kind === "song"
    Accessible.selected: selected
    Accessible.onPressAction: clicked()

    background: Rectangle {
        color: row.kind === "section" ? Material.color(Material.Grey, Material.Shade700)
             : row.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.28)
             : row.down ? Qt.rgba(0.5, 0.5, 0.5, 0.2) : row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.1) : "transparent"
        Rectangle {
            visible: row.kind === "song"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            height: 1
            color: Theme.outline
            opacity: 0.2
        }
    }

    contentItem: row.content
    // Made here and placed as the content: the row's height is read from it.
    readonly property RowLayout content: RowLayout {
        visible: row.kind.length > 0
        spacing: 16
        Label {
            text: row.kind === "song" ? "\u266A" : row.kind === "section" ? "\u2261" : "\u275D"
            font.pixelSize: row.iconSize * (row.kind === "song" && row.hideArtist ? 0.8 : 1)
            color: row.kind === "section" ? "white"
                 : row.kind === "instruction" ? Material.color(Material.Grey)
                 : row.iconColor.a > 0 ? row.iconColor : Theme.icons
            horizontalAlignment: Text.AlignHCenter
            Layout.preferredWidth: row.iconSize
            Accessible.ignored: true
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                objectName: "rowTitle"
                text: row.title
                font.pixelSize: row.titleSize
                font.weight: row.kind === "instruction" ? Font.Normal : row.titleWeight
                font.italic: row.kind === "instruction"
                color: row.textColor
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "rowSubtitle"
                visible: row.kind === "song" && row.subtitle.length > 0
                text: row.subtitle
                font.pixelSize: row.subtitleSize
                color: row.textColor
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        EnergyIndicator {
            visible: row.energy > 0
            level: row.energy
            dark: row.dark
            Layout.preferredWidth: row.iconSize * 0.8
            Layout.preferredHeight: row.iconSize * 0.8
        }
    }
}
