#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <memory>

class QQmlAbstractUrlInterceptor;
class QQuickItem;
class QQuickView;

namespace tavrine {

// Mends what the Material style draws wrongly on Qt Quick's software renderer, for one window
// while it lives:
// - The style lifts buttons, dialogs, menus, switch handles and the like through a layer whose
//   effect ends in a shader effect, which that renderer does not draw: each lifted surface
//   would vanish (a highlighted button is only its text). The style's elevation effect is
//   swapped for one that shows the surface flat, without its shadow.
// - The touch ripples of its controls animate a transform of their own, which that renderer
//   places at the window's corner, unclipped, and leaves behind when the control goes: a
//   large grey disc. On that renderer the ripples are hidden (the controls show no touch wave).
//   The wave starts from a press (a glow from a key, the pointer or a focus change is drawn
//   in place): the items are looked over before each frame for a while after input or a focus
//   change (and after the window shows), not on every frame of an autoscroll nobody touches.
class SoftwareStyleMends final : public QObject {
    Q_OBJECT
public:
    // The mends for `window`, whose QML is not loaded yet; null where the renderer is not the
    // software one.
    static std::unique_ptr<SoftwareStyleMends> forWindow(QQuickView& window);
    ~SoftwareStyleMends() override;

private:
    explicit SoftwareStyleMends(QQuickView& window);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Looks the items over before each frame for the next little while.
    void watchForRipples();
    void hideRipples();
    void hideRipplesUnder(QQuickItem* item);

    QQuickView& m_window;
    std::unique_ptr<QQmlAbstractUrlInterceptor> m_flatElevation;
    const QMetaObject* m_rippleType = nullptr; // known once the first ripple is met
    QDeadlineTimer m_watchUntil;
};

} // namespace tavrine
