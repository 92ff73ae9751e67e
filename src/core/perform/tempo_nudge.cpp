#include "core/perform/tempo_nudge.h"

#include "core/perform/scroll_engine.h"

namespace tavrine {

TempoNudge::TempoNudge(ScrollEngine& scroll, QObject* parent) : QObject(parent), m_scroll(scroll) {}

void TempoNudge::show(const QString& song)
{
    m_song = song;
    apply(song.isEmpty() ? kNormalSpeed : m_memory.speedOf(song));
}

bool TempoNudge::nudge(int steps)
{
    if (m_song.isEmpty())
        return false;
    const int percent = nudgedSpeed(m_speed, steps);
    apply(percent);
    // A speed that cannot be saved still holds for this song until it leaves the screen.
    m_memory.remember(m_song, percent);
    return true;
}

void TempoNudge::apply(int percent)
{
    m_scroll.setSpeedPercent(percent);
    if (percent == m_speed)
        return;
    m_speed = percent;
    Q_EMIT speedChanged();
}

} // namespace tavrine
