#pragma once

#include "core/control/actions.h"

#include <QtGlobal>
#include <optional>

namespace tavrine {

class Clock;

// The pedal guard: while a song plays, a song change by hand (`next` or `previous` from a
// key, MIDI, a button or a gesture) is carried out only on a second press of the same action
// within kConfirmWindowMs of the first, so a pedal brushed by accident does not cut a song
// short. A link's song change (Cantabile, a TL Connect master) is another device's decision
// and always goes ahead.
class SongChangeGuard {
public:
    static constexpr qint64 kConfirmWindowMs = 2000;

    explicit SongChangeGuard(Clock& clock) : m_clock(clock) {}

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // Whether the song change `command` may go ahead now; `playing` says whether the song
    // plays. A press that is held starts the confirming window; the one that confirms it
    // closes it.
    bool allows(const Command& command, bool playing);
    // Any press waiting for its confirmation is forgotten (the song changed, or stopped).
    void forget() { m_pending.reset(); }

private:
    struct Pending {
        ActionTypes action;
        qint64 atMs;
    };
    Clock& m_clock;
    bool m_enabled = false;
    std::optional<Pending> m_pending;
};

} // namespace tavrine
