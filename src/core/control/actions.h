#pragma once

#include "core/profile/settings.h"

#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <optional>
#include <span>

namespace tavrine {

// The song page's actions. Every input (keys, buttons, gestures, MIDI, Cantabile, a TL Connect
// master) ends in one of them; the table below says which input gives which action.
enum class ActionTypes { play, up, down, next, previous, restart, universal, faster, slower };

// Where a command came from. A TL Connect master's "play" and "pause" are one-way: "play"
// never pauses a song that plays, "pause" never starts one; every other origin toggles.
enum class CommandOrigin { button, gesture, key, midi, cantabile, tlConnect, tlConnectPlay, tlConnectPause };

// An action with its origin: what the input router and the links hand to the screen on top.
struct Command {
    ActionTypes action = ActionTypes::play;
    CommandOrigin origin = CommandOrigin::button;
    bool operator==(const Command&) const = default;
};

// One row of the table of actions: the action's name and everything that binds to it.
struct ActionBinding {
    ActionTypes action;
    QLatin1StringView name;
    QString Settings::*key;      // keyboard key name ("{PGDN}", "A", ...)
    qint64 Settings::*midiIn;    // MIDI command code that triggers the action
    qint64 Settings::*midiOut;   // MIDI command code sent when the action is taken; null: none
    QLatin1StringView tlConnect; // the TL Connect word a master sends and a slave obeys; empty: none
    int cantabileValue;          // the value of Cantabile's action controller (1 to 7); 0: none
};

// The table: one row per action, in the order of ActionTypes.
std::span<const ActionBinding> actionTable();
const ActionBinding& bindingOf(ActionTypes action);

// The key name a profile stores for a Qt key ("A" to "Z", "{SPACE}", "{UP}", "{PGDN}", ...);
// empty for keys that never trigger an action (digits among them).
QString keyNameForQtKey(int qtKey);
// The action the profile binds to a key name, a MIDI command code (0x9000 + note, 0xB000 +
// controller) or a Cantabile controller value; the first matching row wins.
std::optional<ActionTypes> actionForKeyName(const Settings& profile, const QString& name);
std::optional<ActionTypes> actionForMidiCode(const Settings& profile, qint64 code);
std::optional<ActionTypes> actionForCantabileValue(int value);
// The command of a TL Connect master's word ("play", "pause", "up", "down", "reset").
std::optional<Command> commandForTlConnectWord(const QString& word);
// What a master sends for a play that starts or pauses the song.
QLatin1StringView tlConnectPlayWord();
QLatin1StringView tlConnectPauseWord();

// The action names as QML spells enumeration values (with a capital), so that pages name an
// action instead of repeating its number: `StageAction.Next`.
namespace StageAction {
Q_NAMESPACE
enum Value {
    Play = int(ActionTypes::play),
    Up = int(ActionTypes::up),
    Down = int(ActionTypes::down),
    Next = int(ActionTypes::next),
    Previous = int(ActionTypes::previous),
    Restart = int(ActionTypes::restart),
    Universal = int(ActionTypes::universal),
    Faster = int(ActionTypes::faster),
    Slower = int(ActionTypes::slower),
};
Q_ENUM_NS(Value)
} // namespace StageAction

} // namespace tavrine
