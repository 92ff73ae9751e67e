#include "ui/items/window_frame_ticker.h"

#include <QQuickWindow>

namespace tavrine {

WindowFrameTicker::WindowFrameTicker(QQuickWindow& window, Clock& clock, QObject* parent)
    : FrameTicker(parent), m_window(&window), m_clock(clock)
{
    // afterAnimating is emitted on the GUI thread once per frame, whatever the render loop.
    connect(&window, &QQuickWindow::afterAnimating, this, &WindowFrameTicker::onFrame);
}

void WindowFrameTicker::start()
{
    if (m_active)
        return;
    m_active = true;
    m_lastMs = m_clock.elapsedMs();
    if (m_window)
        m_window->update();
}

void WindowFrameTicker::stop() { m_active = false; }

void WindowFrameTicker::onFrame()
{
    if (!m_active)
        return;
    const qint64 nowMs = m_clock.elapsedMs();
    const qint64 elapsed = nowMs - m_lastMs;
    m_lastMs = nowMs;
    Q_EMIT frame(double(elapsed));
    if (m_active && m_window)
        m_window->update();
}

} // namespace tavrine
