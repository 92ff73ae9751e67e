pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavrine

// One settings screen, built from its entries: each row of `entries` becomes the kit component
// of its kind, bound to the row's value.
ListView {
    id: list
    required property SettingsEntryModel entries
    required property SettingsPageManager settings
    // A link was chosen: its target is a sub-screen or another screen.
    signal targetOpened(string target)
    // Links to other screens show only where that screen can be opened.
    readonly property string title: entries ? entries.title : ""

    model: entries
    clip: true
    ScrollBar.vertical: ScrollBar {}

    // A row holds the kit component of its kind (`item`), made by the Repeater of that kind.
    // (Repeaters, not a Loader: Qt 6.4's Loader cannot make a component bound to this file.)
    delegate: Item {
        id: row
        required property int index
        required property string kind
        required property string label
        required property string subtitle
        required property string key
        required property var value
        required property string valueText
        required property var choices
        required property int choiceIndex
        required property real minimum
        required property real maximum
        required property real step
        required property bool numeric
        required property string learn
        required property string target
        required property string warning
        property Item item: null

        width: ListView.view.width
        objectName: key.length > 0 ? "entry_" + key : kind === "link" ? "link_" + target : kind + "_" + index
        implicitHeight: item ? item.implicitHeight : 0
        height: visible ? implicitHeight : 0

        function learnHere() {
            if (row.learn === "midi")
                list.settings.learnMidi(row.key)
            else
                list.settings.learnKey(row.key)
        }
        function made(item) { row.item = item }
        function gone(item) {
            if (row.item === item)
                row.item = null
        }

        Repeater {
            model: row.kind === "group" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsGroup { width: row.width; title: row.label }
        }
        Repeater {
            model: row.kind === "note" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsNote { width: row.width; note: row.label }
        }
        Repeater {
            model: row.kind === "link" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsLink {
                width: row.width
                label: row.label
                subtitle: row.subtitle
                onActivated: list.targetOpened(row.target)
            }
        }
        Repeater {
            model: row.kind === "switch" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsSwitch {
                width: row.width
                label: row.label
                subtitle: row.subtitle
                switchedOn: row.value === true
                onToggledTo: state => list.entries.setValue(row.index, state)
            }
        }
        Repeater {
            model: row.kind === "choice" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsChoice {
                width: row.width
                label: row.label
                subtitle: row.subtitle
                choices: row.choices
                currentIndex: row.choiceIndex
                valueText: row.valueText
                warning: row.warning
                learnable: row.learn === "key"
                onChosen: index => list.entries.choose(row.index, index)
                onLearnRequested: row.learnHere()
            }
        }
        Repeater {
            model: row.kind === "slider" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsSlider {
                width: row.width
                label: row.label
                value: row.value
                minimum: row.minimum
                maximum: row.maximum
                step: row.step
                onMoved: v => list.entries.setValue(row.index, v)
            }
        }
        Repeater {
            model: row.kind === "text" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsTextEntry {
                width: row.width
                label: row.label
                subtitle: row.subtitle
                value: row.valueText
                numeric: row.numeric
                warning: row.warning
                learnable: row.learn === "midi"
                entries: list.entries
                entryIndex: row.index
                onLearnRequested: row.learnHere()
            }
        }
        Repeater {
            model: row.kind === "color" ? 1 : 0
            onItemAdded: (at, item) => row.made(item)
            onItemRemoved: (at, item) => row.gone(item)
            SettingsColorEntry {
                width: row.width
                label: row.label
                subtitle: row.subtitle
                color: row.valueText
                swatches: list.settings.palette
                onPicked: value => list.entries.setValue(row.index, value)
            }
        }
    }
}
