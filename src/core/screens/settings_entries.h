#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace tavrine {

// What an entry of the settings screen is. The screen is built from the table below: adding
// a setting is one row there.
enum class EntryKind { group, link, toggle, choice, slider, text, color, note };

// Where a choice list takes its choices from: its own row, or state read when the screen opens.
enum class ChoiceSource { fixed, profiles, sources, views, midiDevices, keyBindings };

enum class EntryValidator { none, port, midiCommand, hostAddress };

// The "Learn" action beside an entry: the next MIDI note or controller, or the next key.
enum class EntryLearn { none, midi, key };

struct SettingsEntry {
    EntryKind kind = EntryKind::note;
    QString label;
    QString subtitle;
    // The settings cache key (empty for groups, links and notes).
    QString key;
    // For choice lists with fixed choices: value and label, in the order shown.
    QList<std::pair<QVariant, QString>> choices;
    ChoiceSource choiceSource = ChoiceSource::fixed;
    // Sliders: the range and the step.
    double minimum = 0;
    double maximum = 0;
    double step = 1;
    EntryValidator validator = EntryValidator::none;
    // Text entries that take digits only.
    bool numeric = false;
    EntryLearn learn = EntryLearn::none;
    // Links: the sub-screen they open, or "profiles" / "sources" for the other screens.
    QString target;
};

struct SettingsScreen {
    QString id;
    QString title;
    std::vector<SettingsEntry> entries;
};

// Every screen of the settings, the main one ("main") first.
const std::vector<SettingsScreen>& settingsScreens();
// The screen with `id`, or null.
const SettingsScreen* findSettingsScreen(const QString& id);

// The 37 keyboard binding values, "- none -" first.
QStringList keyBindingValues();

// The colour chooser's palette: eighteen Material families of ten shades (50 to 900), then
// white and black; each colour as "#" and its ARGB value in lower-case hexadecimal.
struct ColorFamily {
    QString name;
    QStringList shades;
};
QList<ColorFamily> colorPalette();

} // namespace tavrine
