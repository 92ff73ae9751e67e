/*
 * Moves a song under the view and tracks whether it is ready, playing, waiting, paused or
 * finished. Starts and page moves set the state and start the ticker; its frames call advance,
 * which moves m_position, handles pause marks and the end, and has applyPosition turn the position
 * into a scroll offset. m_position is the focus point within the song, not the top of the view.
 * m_isPlaying steers the ticks, while setStatus and setPlayState signal changes to listeners.
 * Song, settings and view size must be set before a move, since the geometry is worked out from
 * them on each call.
 */
#include "core/perform/scroll_engine.h"

#include "core/util/clock.h"

#include <algorithm>

namespace tavrine {

namespace {

struct StatusLook {
    const char* word;
    QRgb color;
};

StatusLook statusLook(ScrollStatus status)
{
    switch (status) {
    case ScrollStatus::finished:
        return {"Finished", 0xFF7B1FA2u};
    case ScrollStatus::paused:
        return {"Paused", 0xFFD32F2Fu};
    case ScrollStatus::waiting:
        return {"Waiting", 0xFFF57C00u};
    case ScrollStatus::playing:
        return {"Playing", 0xFF388E3Cu};
    case ScrollStatus::ready:
        return {"Ready", 0xFF1976D2u};
    case ScrollStatus::loading:
        break;
    }
    // Reached for loading, and for a value outside the enumeration, so there is a look to return
    // in either case.
    return {"Loading", 0xFF1976D2u};
}

// scrollSpeed is pixels per frame of a 60 Hz display.
constexpr double kPageMoveFramesPerSecond = 60.0;

} // namespace

QString statusWord(ScrollStatus status)
{
    return QLatin1String(statusLook(status).word);
}

QColor statusColour(ScrollStatus status)
{
    return QColor::fromRgba(statusLook(status).color);
}

ScrollEngine::ScrollEngine(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

ScrollEngine::~ScrollEngine() = default;

// Takes ownership. The old ticker is stopped before it is destroyed, and its connection to advance
// goes with it. A new ticker is connected but not started; with null, startTicker and stopTicker
// do nothing.
void ScrollEngine::setTicker(std::unique_ptr<FrameTicker> ticker)
{
    if (m_ticker)
        m_ticker->stop();
    m_ticker = std::move(ticker);
    if (m_ticker)
        connect(m_ticker.get(), &FrameTicker::frame, this, &ScrollEngine::advance);
}

void ScrollEngine::close()
{
    setTicker(nullptr);
    m_isPlaying = false;
}

void ScrollEngine::stopTicker()
{
    if (m_ticker)
        m_ticker->stop();
}

void ScrollEngine::startTicker()
{
    if (m_ticker && !m_ticker->isActive())
        m_ticker->start();
}

void ScrollEngine::setStatus(ScrollStatus status)
{
    const QColor color = statusColour(status);
    if (status == m_status && color == m_statusColor)
        return;
    m_status = status;
    m_statusColor = color;
    Q_EMIT statusChanged();
}

void ScrollEngine::setPlayState(bool on)
{
    if (on == m_playState)
        return;
    m_playState = on;
    Q_EMIT playStateChanged();
}

void ScrollEngine::setScrollOffset(double offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    Q_EMIT scrollOffsetChanged();
}

// ---------------------------------------------------------------------------------------
// Geometry and the song's marks

double ScrollEngine::heightWithTail() const
{
    return m_song.height + double(m_s.tailSize) * m_viewSize.height() / 100.0;
}

double ScrollEngine::focusOffset() const
{
    return double(m_s.screenFocus) * m_viewSize.height() / 100.0;
}

// The position at which the bottom of the view meets the bottom of the tail. With a height of
// 3000, a view of 1000, tailSize 50 and screenFocus 30, that is 3500 - 1000 + 300 = 2800, shown at
// offset 2500. A song much shorter than the view gives a negative value.
double ScrollEngine::endPosition() const
{
    return heightWithTail() - m_viewSize.height() + focusOffset();
}

int ScrollEngine::tempoAt(double position) const
{
    int tempo = 0;
    // The last match in list order wins, so the marks must be sorted by position for this to be
    // the one in force.
    for (const TempoEntry& entry : m_song.tempos) {
        if (entry.position <= position)
            tempo = entry.tempo;
    }
    return tempo;
}

int ScrollEngine::pauseBetween(double from, double to) const
{
    int seconds = -2;
    for (const PauseEntry& entry : m_song.pauses) {
        // The lower bound is exclusive and the upper inclusive, so steps that join up meet a mark
        // once: moving 490 to 500 and then 500 to 510 finds a mark at 500 only in the first step.
        if (from < entry.position && entry.position <= to)
            seconds = entry.seconds;
    }
    return seconds;
}

void ScrollEngine::replaceSong(PrompterSong song)
{
    m_song = std::move(song);
    // Held at 0 or above because a short song has a negative end position.
    const double end = std::max(0.0, endPosition());
    m_position = m_status == ScrollStatus::finished ? end : std::min(m_position, end);
    applyPosition(m_lastUpdateMs);
}

void ScrollEngine::applyPosition(qint64 nowMs)
{
    const double viewHeight = m_viewSize.height();
    const double withTail = heightWithTail();
    // Near the top the view stays at offset 0 while the position runs down to the focus line; near
    // the end it stops once the tail's bottom is in view.
    double offset = std::max(0.0, m_position - focusOffset());
    if (offset + viewHeight > withTail)
        offset = std::max(0.0, withTail - viewHeight);
    // `nowMs` was sampled before the screen hears of the new offset: the time it spends
    // showing it belongs to the next advance instead of being lost.
    m_lastUpdateMs = nowMs;
    setScrollOffset(offset);
}

// ---------------------------------------------------------------------------------------
// Standing, starting, pausing

void ScrollEngine::reset()
{
    stopTicker();
    // A page move cut short by the reset must not resume when scrolling starts again.
    m_manualMove = false;
    setStatus(ScrollStatus::ready);
    Q_EMIT statusShown();
    m_position = 0;
    // Uses the first mark rather than tempoAt(0), which would give 0 when that mark lies below the
    // top.
    if (!m_song.tempos.isEmpty())
        Q_EMIT metronomeRate(m_song.tempos.first().tempo * m_song.metronome);
    applyPosition(m_clock.elapsedMs());
    m_isPlaying = false;
    setPlayState(false);
}

// Unlike reset, this leaves m_status and the metronome alone and emits no statusShown.
void ScrollEngine::standAtTop()
{
    // Whatever happened while the song was on its way, it starts still at its top.
    stopTicker();
    m_isPlaying = false;
    m_manualMove = false;
    m_position = 0;
    setScrollOffset(0.0);
    setPlayState(false);
}

void ScrollEngine::finish()
{
    // Trims any overshoot of the last step, so the position rests exactly on the end.
    m_position = endPosition();
    m_isPlaying = false;
    m_manualMove = false;
    setStatus(ScrollStatus::finished);
    setPlayState(false);
    Q_EMIT statusShown();
    stopTicker();
}

void ScrollEngine::startScroll()
{
    // Time spent standing still must not count as scrolling: at 50 pixels a second, a stale sample
    // from 10 seconds ago would make the first tick jump 500 pixels.
    m_lastUpdateMs = m_clock.elapsedMs();
    setStatus(ScrollStatus::playing);
    startTicker();
    m_isPlaying = true;
    setPlayState(true);
    Q_EMIT statusShown();
}

// Only the position is set here; the view follows at the first tick.
void ScrollEngine::startFromTop()
{
    m_position = m_song.headerHeight;
    startScroll();
}

void ScrollEngine::pauseScroll()
{
    setStatus(ScrollStatus::paused);
    stopTicker();
    m_isPlaying = false;
    Q_EMIT statusShown();
    setPlayState(false);
}

bool ScrollEngine::waitIsOver(qint64 nowMs) const
{
    return m_status == ScrollStatus::waiting && !m_isPlaying && (nowMs - m_waitStartMs) / 1000 > m_waitSeconds;
}

void ScrollEngine::endWait(qint64 nowMs)
{
    m_isPlaying = true;
    setStatus(ScrollStatus::playing);
    setPlayState(true);
    Q_EMIT statusShown();
    // Restarts the time base, so the seconds spent waiting are not scrolled through at once.
    m_lastUpdateMs = nowMs;
}

void ScrollEngine::endPageMove()
{
    m_manualMove = false;
    // The ticker goes on for automatic scrolling, and for a timed pause, which ends only in a tick.
    if (!m_isPlaying && m_status != ScrollStatus::waiting)
        stopTicker();
}

// ---------------------------------------------------------------------------------------
// Moving

void ScrollEngine::advance(double elapsedMs)
{
    // The one time sample of this tick.
    const qint64 nowMs = m_clock.elapsedMs();
    const double p0 = m_position;

    if (m_manualMove) {
        // A page move does not hold up a timed pause: it ends on time, and scrolling goes
        // on from wherever the move ends.
        if (waitIsOver(nowMs))
            endWait(nowMs);
        // Applied by elapsed time so that a page takes as long on a 120 Hz display, or after
        // a dropped frame, as on 60 Hz.
        const double step = double(m_s.scrollSpeed) * kPageMoveFramesPerSecond * std::max(0.0, elapsedMs) / 1000.0;
        // With scrollSpeed 10 and 25 ms since the last tick, step is 10 * 60 * 25 / 1000 = 15
        // pixels.
        if (m_moveDirection == 1) {
            const double p = p0 + step;
            // The end is tested before the target, because a target may be as low as
            // heightWithTail, beyond the end position.
            if (p >= endPosition()) {
                finish();
            } else if (p >= m_moveTarget) {
                m_position = std::min(m_moveTarget, heightWithTail());
                endPageMove();
            } else {
                m_position = p;
            }
        } else {
            const double p = p0 - step;
            if (p > m_moveTarget) {
                m_position = p;
            } else {
                m_position = std::max(m_moveTarget, m_song.headerHeight);
                endPageMove();
            }
        }
    } else {
        // Without playing there is nothing to move; the tick serves only to see whether a timed
        // pause has run out. Scrolling then begins with the following tick.
        if (!m_isPlaying) {
            if (waitIsOver(nowMs))
                endWait(nowMs);
            return;
        }
        // -1 means no time sample has been taken yet, so there is no interval to move by.
        if (m_lastUpdateMs >= 0) {
            double speed = 0;
            // The last entry at or before the position sets the speed, so the table must be
            // sorted; before its first entry the speed is 0 and the song stands.
            for (const ScrollEntry& entry : m_song.scrolls) {
                if (entry.position <= m_position)
                    speed = entry.speed;
            }
            speed *= double(m_speedPercent) / 100.0;
            // At 40 pixels a second and 110 percent, 500 ms move the song 44 * 0.5 = 22 pixels.
            if (speed > 0)
                m_position += speed * double(nowMs - m_lastUpdateMs) / 1000.0;
        }
        // Checks the whole stretch covered by this tick, so a mark is not missed when a late frame
        // makes the step long. -1 stops, 0 or more waits, -2 scrolls on.
        const int pause = pauseBetween(p0, m_position);
        if (pause == -1) {
            pauseScroll();
        } else if (pause >= 0) {
            setStatus(ScrollStatus::waiting);
            m_isPlaying = false;
            m_waitStartMs = nowMs;
            m_waitSeconds = pause;
            Q_EMIT statusShown();
            setPlayState(false);
        }
        // Comes after the pause handling, so a mark met in the same step as the end gives way to
        // finished.
        if (m_position >= endPosition())
            finish();
    }

    // Runs after page moves too, which keeps m_lastUpdateMs fresh, so automatic scrolling goes on
    // from the move's end without a jump.
    applyPosition(nowMs);
    // The metronome keeps its phase: only the beat length changes.
    Q_EMIT metronomeRate(tempoAt(m_position) * m_song.metronome);
}

bool ScrollEngine::scrollDown(bool fullPage)
{
    const double viewHeight = m_viewSize.height();
    if (viewHeight == 0)
        return false;
    const double amount = double(fullPage ? m_s.fullPageAmount : m_s.halfPageAmount);
    const double focus = focusOffset();
    // Above the focus line the view does not move, so the page is counted from that line. With
    // focus 300 and a page of 500, a move from position 0 targets 800 and shows offset 500;
    // counted from 0 it would show only 200.
    if (m_song.height > focus) {
        if (m_position < focus)
            m_position = focus;
    } else {
        m_position = m_song.height;
    }
    m_moveTarget = std::min(m_position + amount * viewHeight / 100.0, heightWithTail());
    m_moveDirection = 1;
    m_manualMove = true;
    // The first page down leaves ready either way. If it starts playing, the page move runs first,
    // and its ticks set the time base that scrolling then uses.
    if (m_status == ScrollStatus::ready) {
        if (m_s.startOnDown && m_s.autoScroll && hasScrollInfo()) {
            setStatus(ScrollStatus::playing);
            m_isPlaying = true;
            setPlayState(true);
        } else {
            setStatus(ScrollStatus::paused);
        }
        Q_EMIT statusShown();
    }
    startTicker();
    return true;
}

bool ScrollEngine::scrollUp()
{
    const double viewHeight = m_viewSize.height();
    if (viewHeight == 0)
        return false;
    // The position can lie past the end when the view or settings have changed since it was set;
    // the page up is counted from the end then.
    const double end = endPosition();
    if (m_position > end)
        m_position = end;
    m_moveTarget = std::max(m_position - double(m_s.halfPageAmount) * viewHeight / 100.0, m_song.headerHeight);
    m_moveDirection = -1;
    m_manualMove = true;
    // Moving up leaves the end, so the song counts as paused; a playing song stays playing and
    // scrolls on after the move.
    if (m_status == ScrollStatus::finished) {
        setStatus(ScrollStatus::paused);
        Q_EMIT statusShown();
    }
    startTicker();
    return true;
}

} // namespace tavrine
