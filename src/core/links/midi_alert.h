#pragma once

#include <QObject>

namespace tavrine {

// On-screen alerts that a MIDI device sends by SysEx: shown, hidden, toggled or flashed.
// Not built yet: it holds no state and does nothing until its own work lands.
class MidiAlert : public QObject {
    Q_OBJECT
public:
    MidiAlert() = default;
};

} // namespace tavrine
