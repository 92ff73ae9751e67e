/*
 * Holds back a song change made by hand during play until the same action is pressed again in
 * time. The first press is kept in m_pending, which a confirming press, setEnabled or forget
 * clears.
 */
#include "core/perform/song_change_guard.h"

#include "core/util/clock.h"

namespace tavrine {

namespace {

bool isByHand(CommandOrigin origin)
{
    switch (origin) {
    case CommandOrigin::button:
    case CommandOrigin::gesture:
    case CommandOrigin::key:
    case CommandOrigin::midi: return true;
    case CommandOrigin::cantabile:
    case CommandOrigin::tlConnect:
    case CommandOrigin::tlConnectPlay:
    case CommandOrigin::tlConnectPause: break;
    }
    return false;
}

} // namespace

void SongChangeGuard::setEnabled(bool on)
{
    m_enabled = on;
    m_pending.reset();
}

bool SongChangeGuard::allows(const Command& command, bool playing)
{
    const bool songChange = command.action == ActionTypes::next || command.action == ActionTypes::previous;
    if (!m_enabled || !songChange || !playing || !isByHand(command.origin))
        return true;
    const qint64 now = m_clock.elapsedMs();
    // A press held at 1000 is confirmed up to and including 3000. A later press, or the other
    // action, replaces it and starts a new window.
    if (m_pending && m_pending->action == command.action && now - m_pending->atMs <= kConfirmWindowMs) {
        m_pending.reset();
        return true;
    }
    m_pending = Pending{command.action, now};
    return false;
}

} // namespace tavrine
