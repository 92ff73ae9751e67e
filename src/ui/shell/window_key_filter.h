#pragma once

#include <QObject>

class QQuickItem;
class QQuickWindow;

namespace tavrine {

class InputRouter;

// Sees every key of the window before the focused item does. A key that a text field or an
// open dialog, menu or drawer is meant to take goes there; any other key goes to the input
// router first, and Escape or Back that no action is bound to asks the page on top to go back.
// So the keys reach the screen on top whatever holds the focus: after a dialog closed, after a
// click on a button, after a banner.
class WindowKeyFilter : public QObject {
    Q_OBJECT
public:
    WindowKeyFilter(QQuickWindow& window, InputRouter& router, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the item with the keyboard focus takes keys itself: a text input, or anything
    // inside a popup (dialogs answer Escape with Cancel, menus and drawers move with arrows).
    bool focusTakesKeys() const;
    // Asks the page on top of the navigation stack to go back; true when it has a way back.
    bool askTopPageToGoBack() const;

    QQuickWindow& m_window;
    InputRouter& m_router;
};

} // namespace tavrine
