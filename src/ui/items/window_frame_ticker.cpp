#include "ui/items/window_frame_ticker.h"

#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tavrine {

WindowFrameTicker::WindowFrameTicker(QQuickWindow& window, Clock& clock, QObject* parent)
    : FrameTicker(parent), m_window(&window), m_clock(clock)
{
    // afterAnimating is emitted on the GUI thread once per frame, whatever the render loop.
    connect(&window, &QQuickWindow::afterAnimating, this, &WindowFrameTicker::onFrame);
    m_pace.setSingleShot(true);
    m_pace.setTimerType(Qt::PreciseTimer);
    connect(&m_pace, &QTimer::timeout, this, &WindowFrameTicker::onPace);
}

void WindowFrameTicker::start()
{
    if (m_active)
        return;
    m_active = true;
    m_lastMs = m_clock.elapsedMs();
    m_sinceFrame.invalidate();
    requestFrame();
}

void WindowFrameTicker::stop()
{
    m_active = false;
    m_pace.stop();
}

void WindowFrameTicker::requestFrame()
{
    if (m_active && m_window)
        m_window->update();
}

int WindowFrameTicker::refreshIntervalMs() const
{
    const QScreen* screen = m_window ? m_window->screen() : nullptr;
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::max(1, int(std::floor(1000.0 / std::clamp(hz, 24.0, 480.0))));
}

void WindowFrameTicker::onFrame()
{
    if (!m_active || !m_window)
        return;
    const int interval = refreshIntervalMs();
    const qint64 sinceFrame = m_sinceFrame.isValid() ? m_sinceFrame.restart() : -1;
    if (!m_sinceFrame.isValid())
        m_sinceFrame.start();
    // Frames again and again much closer than a refresh: this render loop does not wait for
    // the display (one short gap is only a late frame's successor).
    m_shortGaps = sinceFrame >= 0 && sinceFrame < interval * 3 / 4 ? m_shortGaps + 1 : 0;
    if (m_shortGaps >= 3)
        m_selfPaced = true;
    if (m_selfPaced) {
        // From now on the pace timer ticks, once a refresh; each tick's move asks for the one
        // frame that shows it.
        if (!m_pace.isActive())
            m_pace.start(interval);
        return;
    }
    tick();
    requestFrame();
}

void WindowFrameTicker::onPace()
{
    if (!m_active)
        return;
    tick();
    requestFrame();
    if (m_active)
        m_pace.start(refreshIntervalMs());
}

void WindowFrameTicker::tick()
{
    const qint64 nowMs = m_clock.elapsedMs();
    const qint64 elapsed = nowMs - m_lastMs;
    m_lastMs = nowMs;
    Q_EMIT frame(double(elapsed));
}

} // namespace tavrine
