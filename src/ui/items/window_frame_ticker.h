#pragma once

#include "core/util/clock.h"

#include <QPointer>

class QQuickWindow;

namespace tavrine {

// A frame ticker paced by a Qt Quick window: one tick for every frame the window renders,
// after its animations advanced and before the scene is synchronised, so whatever the tick
// moves is on that very frame. While it runs it asks the window for the next frame, which
// the render loop paces to the display's refresh. Each tick carries the time since the
// previous one as the Clock measures it, so a dropped frame still moves the song its time.
class WindowFrameTicker final : public FrameTicker {
    Q_OBJECT
public:
    WindowFrameTicker(QQuickWindow& window, Clock& clock, QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }

private:
    void onFrame();

    QPointer<QQuickWindow> m_window;
    Clock& m_clock;
    bool m_active = false;
    qint64 m_lastMs = 0;
};

} // namespace tavrine
