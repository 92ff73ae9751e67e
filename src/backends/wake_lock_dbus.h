#pragma once

#include "core/platform/platform_services.h"

#include <QObject>

namespace tavrine {

// Keeps the display awake through org.freedesktop.ScreenSaver on the session bus. Where
// there is no session bus (or no screen saver service) it logs once and does nothing.
class DBusWakeLock final : public WakeLock {
public:
    ~DBusWakeLock() override;
    void enable() override;
    void disable() override;
    bool isEnabled() const override { return m_wanted; }

private:
    QObject m_context; // owns the pending calls, so none outlives the lock
    quint32 m_cookie = 0;
    bool m_wanted = false;
    bool m_pending = false;
    bool m_reportedUnavailable = false;
};

} // namespace tavrine
