#pragma once

#include "core/profile/settings.h"
#include "core/song/screen_data.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <memory>
#include <utility>

namespace tavrine {

class Clock;
class FrameTicker;

enum class ScrollStatus { ready, playing, paused, waiting, finished, loading };

// The word the title line shows for a status, and the colour it is shown in.
QString statusWord(ScrollStatus status);
QColor statusColour(ScrollStatus status);

// The song on screen and how it moves: the position from elapsed time by the song's scroll
// table, the timed and the stopping pause marks, and page moves by hand.
//
// Every move is computed from the Clock's elapsed time, never from frame counts: the ticker
// only says when to look again. A page move does not hold up a timed pause (it ends on time)
// and a pause mark passed by a page move is not obeyed.
class ScrollEngine : public QObject {
    Q_OBJECT
public:
    explicit ScrollEngine(Clock& clock, QObject* parent = nullptr);
    ~ScrollEngine() override;

    // The ticker that drives moves; none before a page opens and after it closes.
    void setTicker(std::unique_ptr<FrameTicker> ticker);
    FrameTicker* ticker() const { return m_ticker.get(); }
    // The page closes: the ticker goes and nothing plays.
    void close();
    void setSettings(const Settings& settings) { m_s = settings; }
    void setViewSize(QSizeF size) { m_viewSize = size; }
    QSizeF viewSize() const { return m_viewSize; }

    // The song on screen. A new song stands still at its top (see standAtTop).
    const PrompterSong& song() const { return m_song; }
    void setSong(PrompterSong song) { m_song = std::move(song); }
    // Hands over the song on screen (for keeping it), leaving an empty one.
    PrompterSong takeSong() { return std::exchange(m_song, PrompterSong()); }
    // The song on screen made again (its file changed): shown at the same place within it, a
    // finished song at its end; the time of the last advance stays, so scrolling goes on
    // without a jump.
    void replaceSong(PrompterSong song);

    ScrollStatus status() const { return m_status; }
    QColor statusColor() const { return m_statusColor; }
    void setStatus(ScrollStatus status);
    bool isPlaying() const { return m_isPlaying; }
    bool playState() const { return m_playState; }
    bool isManualMove() const { return m_manualMove; }
    double position() const { return m_position; }
    // The top of the view in the song; -1 while no song is shown.
    double scrollOffset() const { return m_scrollOffset; }
    void setScrollOffset(double offset);

    // The song's height with the tail, the focus offset and the end position in this view.
    double heightWithTail() const;
    double focusOffset() const;
    double endPosition() const;
    // The tempo mark in force at `position` (0 before the first).
    int tempoAt(double position) const;
    // The last pause mark in (from, to]: its seconds, -1 for a stopping mark, -2 for none.
    int pauseBetween(double from, double to) const;
    bool hasScrollInfo() const { return m_song.hasScrollInfo; }
    // The tempo nudge: the scroll table's speeds in percent, from the next tick on (the
    // time marks and the remaining duration stretch with it). Page moves keep their speed.
    void setSpeedPercent(int percent) { m_speedPercent = percent; }
    int speedPercent() const { return m_speedPercent; }

    // Back to the top, standing still and "Ready"; a page move under way ends.
    void reset();
    // A song just shown: at its top, standing still, "Ready".
    void standAtTop();
    void startScroll();
    // Starts scrolling from the end of the song's header (play from "Ready").
    void startFromTop();
    void pauseScroll();
    // Page moves; false when there is no view to move yet.
    bool scrollDown(bool fullPage);
    bool scrollUp();
    // One tick: `elapsedMs` since the previous one.
    void advance(double elapsedMs);

Q_SIGNALS:
    void statusChanged();
    void playStateChanged();
    void scrollOffsetChanged();
    // The status may read differently on the title line.
    void statusShown();
    // The metronome rate at the new position (tempo times the song's metronome factor).
    void metronomeRate(int tempo);

private:
    void setPlayState(bool on);
    void applyPosition(qint64 nowMs);
    void finish();
    bool waitIsOver(qint64 nowMs) const;
    void endWait(qint64 nowMs);
    void endPageMove();
    void stopTicker();
    void startTicker();

    Clock& m_clock;
    std::unique_ptr<FrameTicker> m_ticker;
    Settings m_s;
    QSizeF m_viewSize;
    PrompterSong m_song;

    ScrollStatus m_status = ScrollStatus::ready;
    QColor m_statusColor = QColor::fromRgba(0xFF1976D2u);
    bool m_isPlaying = false;
    bool m_playState = false;
    bool m_manualMove = false;
    double m_position = 0;
    double m_scrollOffset = -1.0;
    double m_moveTarget = 0;
    int m_moveDirection = 1;
    int m_waitSeconds = 0;
    qint64 m_waitStartMs = 0;
    qint64 m_lastUpdateMs = -1;
    int m_speedPercent = 100;
};

} // namespace tavrine
