/*
 * Supplies real time from the wall clock, a monotonic clock and wrapped QTimers. Clock::sleep()
 * relies on createTimer() alone, so a clock with other timers gets a matching sleep without
 * overriding it.
 */
#include "core/util/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QCoroSignal>

namespace tavrine {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(std::chrono::milliseconds interval, bool singleShot) override
    {
        m_timer.setSingleShot(singleShot);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

qint64 monotonicNowMs()
{
    QElapsedTimer timer;
    timer.start();
    // Gives the moment just taken by start(), counted from the clock's own reference point, so
    // only differences between two results have a meaning.
    return timer.msecsSinceReference();
}

} // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay)
{
    // A local of the coroutine, so the timer stays alive while the wait is suspended.
    std::unique_ptr<Timer> timer = createTimer();
    timer->start(delay, true);
    co_await qCoro(timer.get(), &Timer::timeout);
}

SystemClock::SystemClock() : m_startMs(monotonicNowMs()) {}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::elapsedMs() const { return monotonicNowMs() - m_startMs; }

std::unique_ptr<Timer> SystemClock::createTimer() { return std::make_unique<QtTimer>(); }

} // namespace tavrine
