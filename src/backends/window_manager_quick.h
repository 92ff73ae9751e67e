/*
 * Declares the window service for a Qt Quick window, including the event filter and the two flags
 * that decide whether a close goes through.
 */
#pragma once

#include "core/platform/platform_services.h"

#include <QObject>
#include <QPointer>

class QQuickWindow;

namespace tavrine {

// The window manager service over the host's Qt Quick window.
class QuickWindowManager final : public WindowManager {
    Q_OBJECT
public:
    explicit QuickWindowManager(QQuickWindow& window);

    void initialize() override;
    QPoint position() const override;
    void setPosition(QPoint position) override;
    QSize size() const override;
    void setSize(QSize size) override;
    void setMinimumSize(QSize size) override;
    void setAlwaysOnTop(bool onTop) override;
    bool isFullScreen() const override;
    void setFullScreen(bool fullScreen) override;
    bool isMaximized() const override;
    void setMaximized(bool maximized) override;
    void setPreventClose(bool prevent) override;
    void destroy() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Becomes null when the window is destroyed, which the methods check before use.
    QPointer<QQuickWindow> m_window;
    bool m_preventClose = false;
    // Set by destroy() and not cleared again; it overrides m_preventClose.
    bool m_destroying = false;
};

} // namespace tavrine
