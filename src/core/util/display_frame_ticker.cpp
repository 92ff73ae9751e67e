/*
 * Turns a repeating timer into frame signals. start() stamps the clock and sets the interval; each
 * timeout reports the clock time since the last stamp and moves the stamp on.
 */
#include "core/util/display_frame_ticker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace tavrine {

DisplayFrameTicker::DisplayFrameTicker(Clock& clock, QObject* parent)
    : FrameTicker(parent), m_clock(clock), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DisplayFrameTicker::onTimeout);
}

DisplayFrameTicker::~DisplayFrameTicker() = default;

double DisplayFrameTicker::displayRefreshRate()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const double rate = screen->refreshRate();
            // Keeps out unusable rates, such as 0, which would be divided by in start().
            if (rate >= 10 && rate <= 500)
                return rate;
        }
    }
    return 60.0;
}

void DisplayFrameTicker::start()
{
    // A fresh stamp keeps time spent stopped out of the first frame.
    m_lastMs = m_clock.elapsedMs();
    // 60 Hz gives 16.67, rounded to 17 ms. The rate is read only here, so a display change counts
    // from the next start().
    m_timer->start(std::max(1, int(std::lround(1000.0 / displayRefreshRate()))));
}

void DisplayFrameTicker::stop()
{
    m_timer->stop();
}

bool DisplayFrameTicker::isActive() const
{
    return m_timer->isActive();
}

void DisplayFrameTicker::onTimeout()
{
    const qint64 nowMs = m_clock.elapsedMs();
    const qint64 elapsed = nowMs - m_lastMs;
    m_lastMs = nowMs;
    Q_EMIT frame(double(elapsed));
}

} // namespace tavrine
