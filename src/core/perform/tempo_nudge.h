#pragma once

#include "core/perform/song_speed_memory.h"

#include <QObject>
#include <QString>

namespace tavrine {

class ScrollEngine;

// The tempo nudge of the song on screen: `faster` and `slower` change its scroll speed at
// once (while it plays too), and the speed is remembered for the song. The scroll engine
// applies the speed; the memory keeps it across pages, syncs and restarts.
class TempoNudge : public QObject {
    Q_OBJECT
public:
    explicit TempoNudge(ScrollEngine& scroll, QObject* parent = nullptr);

    // The memory's folder (read again on every page open).
    void open(const QString& folder) { m_memory.open(folder); }
    // A new entry is shown: a song by its memory name, or nothing to nudge (empty).
    void show(const QString& song);
    // One step faster (positive) or slower; false when there is no song to nudge.
    bool nudge(int steps);
    int speed() const { return m_speed; }
    // "Speed 120%" while the speed is not 100 %, empty otherwise.
    QString text() const { return speedText(m_speed); }

Q_SIGNALS:
    void speedChanged();

private:
    void apply(int percent);

    ScrollEngine& m_scroll;
    SongSpeedMemory m_memory;
    QString m_song;
    int m_speed = kNormalSpeed;
};

} // namespace tavrine
