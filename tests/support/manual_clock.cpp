/*
 * Lets a test move time by hand, so timers and frames run without real waiting. Timers enter the
 * clock's list when created; start sets a due time from the clock's present reading, and advance
 * walks through the due times up to its target, emitting timeout at each.
 */
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace tavrine::test {

class ManualClock::ManualTimer final : public Timer {
public:
    explicit ManualTimer(ManualClock* clock) : m_clock(clock) { m_clock->m_timers.push_back(this); }
    ~ManualTimer() override
    {
        if (m_clock) {
            auto& timers = m_clock->m_timers;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
    }
    void start(std::chrono::milliseconds interval, bool singleShot) override
    {
        m_interval = std::max<qint64>(interval.count(), 0);
        m_singleShot = singleShot;
        m_dueMs = m_clock->m_elapsedMs + m_interval;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    QPointer<ManualClock> m_clock;
    qint64 m_interval = 0;
    qint64 m_dueMs = 0;
    bool m_singleShot = false;
    bool m_active = false;
};

ManualClock::ManualClock(QDateTime start) : m_start(std::move(start)) {}

ManualClock::~ManualClock()
{
    // Timers that outlive the clock must not touch its list when they are destroyed.
    for (ManualTimer* timer : m_timers)
        timer->m_clock = nullptr;
}

QDateTime ManualClock::now() const { return m_start.addMSecs(m_elapsedMs); }

std::unique_ptr<Timer> ManualClock::createTimer() { return std::make_unique<ManualTimer>(this); }

int ManualClock::activeTimerCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](ManualTimer* t) { return t->m_active; }));
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_elapsedMs + ms;
    QCoreApplication::sendPostedEvents();
    while (true) {
        ManualTimer* next = nullptr;
        // Searched afresh each round, since a handler may start, stop, create or destroy timers.
        // With equal due times the timer created first wins.
        for (ManualTimer* timer : m_timers) {
            if (timer->m_active && timer->m_dueMs <= target && (!next || timer->m_dueMs < next->m_dueMs))
                next = timer;
        }
        if (!next)
            break;
        // Time is set before the signal, so a handler that restarts its timer counts from the due
        // time. A repeating 30 ms timer started at 0 fires at 30, 60 and 90 during advance(100)
        // and is next due at 120.
        m_elapsedMs = next->m_dueMs;
        // A repeating timer steps by at least 1 ms, or one with interval 0 would keep this loop
        // running forever.
        if (next->m_singleShot)
            next->m_active = false;
        else
            next->m_dueMs += std::max<qint64>(next->m_interval, 1);
        QPointer<Timer> guard(next);
        Q_EMIT next->timeout();
        QCoreApplication::sendPostedEvents();
    }
    m_elapsedMs = target;
}

void ManualFrameTicker::tick(double elapsedMs)
{
    if (m_active)
        Q_EMIT frame(elapsedMs);
}

} // namespace tavrine::test
