pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavrine

// The frame every settings entry shares: its label, an optional subtitle or value below it,
// and the control on the right (`trailing`). Screen readers read the label as its name.
ItemDelegate {
    id: row
    property string label
    property string subtitle
    property string detail
    // A problem with the value (a key bound twice), shown under it in the error colour.
    property string warning
    // The control on the right.
    property Item trailing
    // What a screen reader reads after the label: the value or the subtitle, then the warning.
    readonly property string about_: detail.length > 0 ? detail : subtitle

    // The text sets the row's height; the control on the right may be taller.
    implicitHeight: Math.max(Theme.rowHeight, textColumn.implicitHeight + 16)
    Accessible.name: label
    Accessible.onPressAction: clicked()
    Accessible.description: about_.length > 0 && warning.length > 0 ? about_ + ". " + warning : about_ + warning

    // The label and the lines under it, and the slot of the control: made here and placed in
    // the content row, so that the row's height can be read from the text alone.
    readonly property ColumnLayout textColumn: ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label {
            text: row.label
            color: Theme.foreground
            font.pixelSize: Theme.bodyTextSize
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            visible: text.length > 0
            text: row.subtitle
            color: Theme.outline
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            visible: text.length > 0
            text: row.detail
            color: Theme.primary
            font.pixelSize: 14
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            objectName: "bindingWarning"
            visible: text.length > 0
            text: row.warning
            color: Theme.error
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    readonly property RowLayout trailingSlot: RowLayout {
        spacing: 4
        children: row.trailing ? [row.trailing] : []
    }

    contentItem: RowLayout {
        spacing: 12
        children: [row.textColumn, row.trailingSlot]
    }
}
