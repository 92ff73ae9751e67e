#pragma once

#include "core/util/clock.h"

class QTimer;

namespace tavrine {

// A frame ticker paced by the display: a precise timer at the primary screen's refresh rate
// (60 Hz when there is no screen). Each frame reports the time since the previous one as
// measured by the Clock, so a late frame carries the time it missed.
class DisplayFrameTicker final : public FrameTicker {
    Q_OBJECT
public:
    explicit DisplayFrameTicker(Clock& clock, QObject* parent = nullptr);
    ~DisplayFrameTicker() override;

    void start() override;
    void stop() override;
    bool isActive() const override;

    // The refresh rate of the primary screen, 60 when unknown.
    static double displayRefreshRate();

private:
    void onTimeout();

    Clock& m_clock;
    QTimer* m_timer;
    qint64 m_lastMs = 0;
};

} // namespace tavrine
