import QtQuick
import QtQuick.Controls
import Tavrine

// One settings screen, built from its entries: each row of `entries` (a SettingsEntryModel)
// becomes the kit component of its kind, bound to the row's value.
ListView {
    id: list
    required property QtObject entries
    required property SettingsPageManager settings
    required property ThemeColors colors
    // Opens a link's target: a sub-screen or another screen.
    property var openTarget: function(target) {}
    // Links to other screens show only where that screen can be opened.
    readonly property string title: entries ? entries.title : ""

    model: entries
    clip: true
    ScrollBar.vertical: ScrollBar {}

    delegate: Loader {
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

        width: ListView.view.width
        objectName: key.length > 0 ? "entry_" + key : kind === "link" ? "link_" + target : kind + "_" + index
        height: visible ? implicitHeight : 0
        sourceComponent: kind === "group" ? groupEntry
                       : kind === "note" ? noteEntry
                       : kind === "link" ? linkEntry
                       : kind === "switch" ? switchEntry
                       : kind === "choice" ? choiceEntry
                       : kind === "slider" ? sliderEntry
                       : kind === "text" ? textEntry
                       : colorEntry

        function learnHere() {
            if (row.learn === "midi")
                list.settings.learnMidi(row.key)
            else
                list.settings.learnKey(row.key)
        }

        Component {
            id: groupEntry
            SettingsGroup { colors: list.colors; title: row.label }
        }
        Component {
            id: noteEntry
            SettingsNote { colors: list.colors; note: row.label }
        }
        Component {
            id: linkEntry
            SettingsLink {
                colors: list.colors
                label: row.label
                subtitle: row.subtitle
                onActivated: list.openTarget(row.target)
            }
        }
        Component {
            id: switchEntry
            SettingsSwitch {
                colors: list.colors
                label: row.label
                subtitle: row.subtitle
                switchedOn: row.value === true
                onToggledTo: state => list.entries.setValue(row.index, state)
            }
        }
        Component {
            id: choiceEntry
            SettingsChoice {
                colors: list.colors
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
        Component {
            id: sliderEntry
            SettingsSlider {
                colors: list.colors
                label: row.label
                value: row.value
                minimum: row.minimum
                maximum: row.maximum
                step: row.step
                onMoved: v => list.entries.setValue(row.index, v)
            }
        }
        Component {
            id: textEntry
            SettingsTextEntry {
                colors: list.colors
                label: row.label
                subtitle: row.subtitle
                value: row.valueText
                numeric: row.numeric
                warning: row.warning
                learnable: row.learn === "midi"
                store: function(text) { return list.entries.setValue(row.index, text) }
                onLearnRequested: row.learnHere()
            }
        }
        Component {
            id: colorEntry
            SettingsColorEntry {
                colors: list.colors
                label: row.label
                subtitle: row.subtitle
                color: row.valueText
                swatches: list.settings.palette
                onPicked: value => list.entries.setValue(row.index, value)
            }
        }
    }
}
