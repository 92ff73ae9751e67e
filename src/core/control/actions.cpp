/*
 * Ties each action to its inputs and outputs in one table and finds the action for an incoming
 * key, MIDI code, Cantabile value or TL Connect word. The rows hold pointers to members of
 * Settings, so key and MIDI bindings are read from the profile passed in, while words and
 * Cantabile values are fixed. The lookups return nothing when no row matches.
 */
#include "core/control/actions.h"

#include <array>

namespace tavrine {

namespace {

using namespace Qt::StringLiterals;

// Adding an action: one row here, one value in ActionTypes (and StageAction), its handler in
// the engine.
constexpr std::array<ActionBinding, 9> kActions{{
    {ActionTypes::play, "play"_L1, &Settings::keyPausePlay, &Settings::midiInKeyPausePlay,
     &Settings::midiOutKeyPausePlay, "play"_L1, 1},
    {ActionTypes::up, "up"_L1, &Settings::keyUp, &Settings::midiInKeyUp, &Settings::midiOutKeyUp, "up"_L1, 2},
    {ActionTypes::down, "down"_L1, &Settings::keyDown, &Settings::midiInKeyDown, &Settings::midiOutKeyDown,
     "down"_L1, 3},
    {ActionTypes::next, "next"_L1, &Settings::keyNextSong, &Settings::midiInKeyNextSong,
     &Settings::midiOutKeyNextSong, {}, 5},
    {ActionTypes::previous, "previous"_L1, &Settings::keyPrevSong, &Settings::midiInKeyPrevSong,
     &Settings::midiOutKeyPrevSong, {}, 4},
    {ActionTypes::restart, "restart"_L1, &Settings::keyReset, &Settings::midiInKeyReset,
     &Settings::midiOutKeyReset, "reset"_L1, 6},
    {ActionTypes::universal, "universal"_L1, &Settings::keyUniversal, &Settings::midiInKeyUniversal,
     &Settings::midiOutKeyUniversal, {}, 7},
    // The tempo nudge is this page's own: nothing is sent for it, and no slave follows it.
    {ActionTypes::faster, "faster"_L1, &Settings::keyScrollFaster, &Settings::midiInKeyScrollFaster, nullptr, {}, 0},
    {ActionTypes::slower, "slower"_L1, &Settings::keyScrollSlower, &Settings::midiInKeyScrollSlower, nullptr, {}, 0},
}};

// Run by the compiler, so a misplaced row stops the build. Were up and down swapped, index 1 would
// hold down, whose value is 2.
constexpr bool rowsFollowTheEnumeration()
{
    for (size_t i = 0; i < kActions.size(); ++i) {
        if (size_t(kActions[i].action) != i)
            return false;
    }
    return true;
}
static_assert(rowsFollowTheEnumeration(), "bindingOf indexes the table by the action");
// Slower is 8, so the table must have 9 rows; an action added to the table alone fails here.
static_assert(int(StageAction::Slower) + 1 == int(kActions.size()), "QML's spelling covers every action");

} // namespace

std::span<const ActionBinding> actionTable() { return kActions; }

// The index is not checked, so the action must be one of the enumeration's values.
const ActionBinding& bindingOf(ActionTypes action) { return kActions[size_t(action)]; }

QString keyNameForQtKey(int qtKey)
{
    // Qt gives these keys the codes of the capital letters, so the code is the name: 0x4E gives
    // "N".
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(qtKey));
    switch (qtKey) {
    case Qt::Key_Space: return QStringLiteral("{SPACE}");
    case Qt::Key_Up: return QStringLiteral("{UP}");
    case Qt::Key_Down: return QStringLiteral("{DOWN}");
    case Qt::Key_Left: return QStringLiteral("{LEFT}");
    case Qt::Key_Right: return QStringLiteral("{RIGHT}");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("{RETURN}");
    case Qt::Key_Backspace: return QStringLiteral("{BACKSPACE}");
    case Qt::Key_Escape: return QStringLiteral("{ESCAPE}");
    case Qt::Key_PageUp: return QStringLiteral("{PGUP}");
    case Qt::Key_PageDown: return QStringLiteral("{PGDN}");
    // An empty name, which actionForKeyName() answers with no action.
    default: return {};
    }
}

std::optional<ActionTypes> actionForKeyName(const Settings& profile, const QString& name)
{
    // Without this, a key that has no name would match the first action whose binding is empty in
    // the profile.
    if (name.isEmpty())
        return std::nullopt;
    // The order of the profile's key table: the page moves first.
    static constexpr ActionTypes kKeyOrder[] = {ActionTypes::down, ActionTypes::up,      ActionTypes::next,
                                                ActionTypes::previous, ActionTypes::restart, ActionTypes::play,
                                                ActionTypes::universal, ActionTypes::faster, ActionTypes::slower};
    // The order decides when a profile binds one key to two actions: "{PGDN}" set for both next
    // and down gives down.
    for (ActionTypes action : kKeyOrder) {
        if (profile.*bindingOf(action).key == name)
            return action;
    }
    return std::nullopt;
}

std::optional<ActionTypes> actionForMidiCode(const Settings& profile, qint64 code)
{
    // Refused before the profile is read, so a binding with a negative code can never fire.
    if (code < 0)
        return std::nullopt;
    // The order of the profile's MIDI key table.
    static constexpr ActionTypes kMidiOrder[] = {ActionTypes::play,     ActionTypes::up,   ActionTypes::down,
                                                 ActionTypes::previous, ActionTypes::next, ActionTypes::restart,
                                                 ActionTypes::universal, ActionTypes::faster, ActionTypes::slower};
    // Here play comes first: a code bound to both play and down gives play, where the key order
    // would give down.
    for (ActionTypes action : kMidiOrder) {
        if (profile.*bindingOf(action).midiIn == code)
            return action;
    }
    return std::nullopt;
}

std::optional<ActionTypes> actionForCantabileValue(int value)
{
    for (const ActionBinding& row : kActions) {
        // Zero marks a row without a value; unguarded, an incoming 0 would give faster. The values
        // do not follow the row order: 4 is previous and 5 is next.
        if (row.cantabileValue != 0 && row.cantabileValue == value)
            return row.action;
    }
    return std::nullopt;
}

std::optional<Command> commandForTlConnectWord(const QString& word)
{
    // Must come before the loop, which would also find "play" in the table but return it with the
    // plain tlConnect origin and lose its one-way meaning.
    if (word == tlConnectPlayWord())
        return Command{ActionTypes::play, CommandOrigin::tlConnectPlay};
    if (word == tlConnectPauseWord())
        return Command{ActionTypes::play, CommandOrigin::tlConnectPause};
    for (const ActionBinding& row : kActions) {
        // Skips rows without a word, or an empty word would give next, the first such row.
        if (!row.tlConnect.isEmpty() && row.tlConnect == word)
            return Command{row.action, CommandOrigin::tlConnect};
    }
    return std::nullopt;
}

QLatin1StringView tlConnectPlayWord() { return bindingOf(ActionTypes::play).tlConnect; }

// Not in the table, since a row holds one word and play's is "play".
QLatin1StringView tlConnectPauseWord() { return "pause"_L1; }

} // namespace tavrine
