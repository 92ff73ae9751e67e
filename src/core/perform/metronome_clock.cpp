/*
 * Drives a blinking beat indicator from frame times and a clock text from a repeating timer. Each
 * frame adds to m_elapsedMs, whose phase within two beats sets the flash. Call start() before
 * setTempo(): without a ticker only the rate is stored and no frames are started.
 */
#include "core/perform/metronome_clock.h"

#include "core/util/clock.h"

#include <QTime>
#include <algorithm>

namespace tavrine {

namespace {
constexpr std::chrono::milliseconds kClockInterval{1000};
}

MetronomeClock::MetronomeClock(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

MetronomeClock::~MetronomeClock() = default;

void MetronomeClock::start(std::unique_ptr<FrameTicker> ticker)
{
    m_ticker = std::move(ticker);
    connect(m_ticker.get(), &FrameTicker::frame, this, &MetronomeClock::advance);
    m_clockTimer = m_clock.createTimer();
    connect(m_clockTimer.get(), &Timer::timeout, this, &MetronomeClock::updateClock);
    m_clockTimer->start(kClockInterval);
}

void MetronomeClock::stop()
{
    if (m_ticker)
        m_ticker->stop();
    m_ticker.reset();
    if (m_clockTimer)
        m_clockTimer->stop();
    m_clockTimer.reset();
}

void MetronomeClock::setRate(int tempo)
{
    if (tempo == m_tempo)
        return;
    m_tempo = tempo;
    Q_EMIT tempoChanged();
}

void MetronomeClock::setTempo(int tempo)
{
    setRate(tempo);
    if (!m_ticker)
        return;
    m_ticker->stop();
    if (tempo < 1)
        return;
    // Zeroed before the ticker restarts, so the new song opens on a lit beat.
    m_elapsedMs = 0;
    m_ticker->start();
}

void MetronomeClock::setFlash(bool on)
{
    if (on == m_flash)
        return;
    m_flash = on;
    Q_EMIT flashChanged();
}

void MetronomeClock::advance(double elapsedMs)
{
    m_elapsedMs += elapsedMs;
    // The rate can drop to 0 before the first tempo mark; the indicator then rests.
    if (m_tempo < 1) {
        setFlash(false);
        return;
    }
    // At tempo 120 a beat is 500 ms and the cycle 1000 ms: 1300 ms elapsed gives phase 300, lit,
    // and 1700 gives 700, dark. The minimum of 1 keeps the modulo from dividing by zero at tempos
    // above 60000.
    const qint64 beat = std::max<qint64>(1, 60000 / m_tempo);
    const qint64 phase = qint64(m_elapsedMs) % (2 * beat);
    setFlash(phase <= beat);
}

void MetronomeClock::updateClock()
{
    const QTime time = m_clock.now().time();
    const QString minutes = QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    int hour = time.hour();
    if (!m_twentyFourHours) {
        // Hours 0 and 12 both become 0 and then show as 12; 15 shows as 3.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    const QString text = QString::number(hour) + QLatin1Char(':') + minutes;
    if (text == m_clockText)
        return;
    m_clockText = text;
    Q_EMIT clockTextChanged();
}

} // namespace tavrine
