#pragma once

#include "core/util/clock.h"

#include <QDateTime>
#include <vector>

namespace tavrine::test {

// A clock that stands still until the test advances it; due timers fire in time order.
class ManualClock final : public Clock {
    Q_OBJECT
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(20, 0)));
    ~ManualClock() override;

    QDateTime now() const override;
    qint64 elapsedMs() const override { return m_elapsedMs; }
    std::unique_ptr<Timer> createTimer() override;

    // Moves time forward by `ms`, firing every timer that falls due on the way (and running
    // the event loop's posted events after each, so coroutines resumed by a timer go on).
    void advance(qint64 ms);
    int activeTimerCount() const;

private:
    friend class ManualTimer;
    class ManualTimer;
    std::vector<ManualTimer*> m_timers;
    QDateTime m_start;
    qint64 m_elapsedMs = 0;
};

// A frame ticker that ticks only when the test calls tick().
class ManualFrameTicker final : public FrameTicker {
    Q_OBJECT
public:
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    // Delivers one frame of `elapsedMs` when the ticker runs.
    void tick(double elapsedMs);

private:
    bool m_active = false;
};

} // namespace tavrine::test
