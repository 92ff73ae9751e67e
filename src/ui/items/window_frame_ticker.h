#pragma once

#include "core/util/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace tavrine {

// A frame ticker paced by a Qt Quick window: one tick for every frame the window renders,
// after its animations advanced and before the scene is synchronised, so whatever the tick
// moves is on that very frame. While it runs it asks the window for the next frame, which
// the render loop paces to the display's refresh. A render loop that does not wait for the
// display (the software renderer's basic loop) would render as fast as it can; once frames
// come faster than the screen shows them, a timer ticks once a screen refresh instead, and
// each tick's move asks for the one frame that shows it. Each tick carries the time since the previous one as the Clock
// measures it, so a dropped frame still moves the song its time.
class WindowFrameTicker final : public FrameTicker {
    Q_OBJECT
public:
    WindowFrameTicker(QQuickWindow& window, Clock& clock, QObject* parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }

private:
    void onFrame();
    void onPace();
    void tick();
    void requestFrame();
    // One refresh of the window's screen, in milliseconds.
    int refreshIntervalMs() const;

    QPointer<QQuickWindow> m_window;
    Clock& m_clock;
    bool m_active = false;
    qint64 m_lastMs = 0;
    // Wall time since the last frame, and whether the ticker paces the frames itself.
    QElapsedTimer m_sinceFrame;
    int m_shortGaps = 0;
    bool m_selfPaced = false;
    QTimer m_pace;
};

} // namespace tavrine
