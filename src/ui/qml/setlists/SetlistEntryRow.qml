pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tavrine

// One entry of the setlist editor: a drag handle, the song (title and artist), section or
// note, and the buttons that move it up or down or remove it. Dragging the handle with the
// mouse or a finger moves the entry to where it is let go.
Item {
    id: row
    objectName: "setlistEntryRow"
    required property SetlistEditorManager editor
    required property int rowCount
    required property int index
    required property string kind
    required property string title
    required property string subtitle
    required property bool missing

    // Rows the handle has been dragged by, while it is dragged.
    property int dragRows: 0

    implicitHeight: Math.max(52, texts.implicitHeight + 16)
    z: drag.active ? 2 : 0
    transform: Translate { y: drag.active ? drag.translation.y : 0 }

    Rectangle {
        anchors.fill: parent
        color: row.kind === "section" ? Material.color(Material.Grey, Material.Shade700)
             : drag.active ? Theme.surfaceContainer : "transparent"
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.outline
            opacity: 0.2
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 8

        Label {
            objectName: "dragHandle"
            text: "\u2261"
            font.pixelSize: 26
            color: row.kind === "section" ? "white" : Theme.icons
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            Accessible.ignored: true
            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                onTranslationChanged: row.dragRows = Math.round(translation.y / Math.max(1, row.height))
                onActiveChanged: {
                    if (active) {
                        row.dragRows = 0
                        return
                    }
                    const to = Math.max(0, Math.min(row.rowCount - 1, row.index + row.dragRows))
                    row.dragRows = 0
                    if (to !== row.index)
                        row.editor.moveEntry(row.index, to)
                }
            }
        }
        Label {
            text: row.kind === "song" ? "\u266A" : row.kind === "section" ? "\u2261" : "\u275D"
            font.pixelSize: 20
            color: row.kind === "section" ? "white"
                 : row.kind === "instruction" ? Material.color(Material.Grey) : Theme.icons
            Layout.preferredWidth: 24
            horizontalAlignment: Text.AlignHCenter
            Accessible.ignored: true
        }
        ColumnLayout {
            id: texts
            spacing: 2
            Layout.fillWidth: true
            Label {
                objectName: "entryTitle"
                text: row.title
                font.pixelSize: 16
                font.bold: row.kind !== "instruction"
                font.italic: row.kind === "instruction"
                color: row.kind === "section" ? "white"
                     : row.missing ? Material.color(Material.Orange)
                     : row.kind === "instruction" ? Material.color(Material.Grey) : Theme.foreground
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                visible: row.kind === "song" && row.subtitle.length > 0
                text: row.subtitle
                font.pixelSize: 14
                color: Theme.outline
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        IconButton {
            objectName: "moveUpButton"
            glyph: "\u25B2"
            glyphSize: 16
            tip: "Move up " + row.title
            enabled: row.index > 0
            Material.foreground: row.kind === "section" ? "white" : Theme.icons
            onClicked: row.editor.moveUp(row.index)
        }
        IconButton {
            objectName: "moveDownButton"
            glyph: "\u25BC"
            glyphSize: 16
            tip: "Move down " + row.title
            enabled: row.index < row.rowCount - 1
            Material.foreground: row.kind === "section" ? "white" : Theme.icons
            onClicked: row.editor.moveDown(row.index)
        }
        IconButton {
            objectName: "removeButton"
            glyph: "\u2715"
            glyphSize: 18
            tip: "Remove " + row.title
            Material.foreground: row.kind === "section" ? "white" : Theme.icons
            onClicked: row.editor.remove(row.index)
        }
    }
}
