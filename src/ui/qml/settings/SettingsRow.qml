pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrine

// The frame every settings entry shares: its label, an optional subtitle or value below it,
// and the control on the right (`trailing`). Screen readers read the label as its name.
ItemDelegate {
    id: row
    required property ThemeColors colors
    property string label
    property string subtitle
    property string detail
    // A problem with the value (a key bound twice), shown under it in the error colour.
    property string warning
    property alias trailing: trailingSlot.data

    implicitHeight: Math.max(56, column.implicitHeight + 16)
    Accessible.name: label
    Accessible.onPressAction: clicked()
    Accessible.description: [detail.length > 0 ? detail : subtitle, warning].filter(t => t.length > 0).join(". ")

    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            id: column
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: row.label
                color: row.colors.foreground
                font.pixelSize: 16
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                visible: text.length > 0
                text: row.subtitle
                color: row.colors.outline
                font.pixelSize: 13
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                visible: text.length > 0
                text: row.detail
                color: row.colors.primary
                font.pixelSize: 14
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "bindingWarning"
                visible: text.length > 0
                text: row.warning
                color: row.colors.error
                font.pixelSize: 13
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        RowLayout {
            id: trailingSlot
            spacing: 4
        }
    }
}
