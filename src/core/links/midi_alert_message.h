#pragma once

#include <QString>

namespace tavrine {

enum class MidiAlertMessageType { show, hide, toggle, flash };
enum class MidiAlertPosition { top, bottom };

// One alert as a MIDI sender asked for it: which alert, what to do with it, its colour
// letter and its text.
struct MidiAlertMessage {
    int number = 0;
    MidiAlertMessageType type = MidiAlertMessageType::flash;
    QString colour;
    QString text;

    bool operator==(const MidiAlertMessage&) const = default;
};

} // namespace tavrine
