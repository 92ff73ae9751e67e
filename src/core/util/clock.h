#pragma once

#include <QDateTime>
#include <QObject>
#include <QCoroTask>
#include <chrono>
#include <memory>

namespace tavrine {

// A timer handed out by a Clock. Production timers are QTimers; the manual clock of the
// tests fires them when the test advances time.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval, bool singleShot = false) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// The one seam for time: every wait, time-out, periodic timer and wall-clock reading in
// Tavrine goes through a Clock, so tests can drive time by hand instead of sleeping.
class Clock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Local wall-clock time (the song page clock).
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds since an arbitrary start, for measuring intervals.
    virtual qint64 elapsedMs() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Resumes the awaiting coroutine after `delay` on the event loop.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
};

// Real time from Qt's timers.
class SystemClock final : public Clock {
    Q_OBJECT
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;
    std::unique_ptr<Timer> createTimer() override;

private:
    qint64 m_startMs;
};

// Calls `frame` once per displayed frame with the milliseconds since the previous frame.
// Production ticks with the display's refresh; tests call `advance` by hand.
class FrameTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void frame(double elapsedMs);
};

} // namespace tavrine
