/*
 * Handles a key press in a fixed order: focused text input or popup, then the router, then going
 * back for Escape and Back. The first to claim the key ends the search. Returning true stops the
 * window from delivering the key, and returning false lets it travel on to the focused item as
 * usual.
 */
#include "ui/shell/window_key_filter.h"

#include "core/control/input_router.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace tavrine {

namespace {

// Qt Quick Controls put a popup's content (Dialog, Menu, Drawer, ToolTip) under an item of
// this class in the window's overlay.
bool isPopupItem(const QQuickItem* item) { return item->inherits("QQuickPopupItem"); }

} // namespace

WindowKeyFilter::WindowKeyFilter(QQuickWindow& window, InputRouter& router, QObject* parent)
    : QObject(parent), m_window(window), m_router(router)
{
    m_window.installEventFilter(this);
}

bool WindowKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Key releases are let through, even when the press before them was consumed here.
    if (watched != &m_window || event->type() != QEvent::KeyPress)
        return false;
    if (focusTakesKeys())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (m_router.routeKey(key->key(), key->isAutoRepeat()))
        return true;
    // Repeats are left out so that holding Escape does not close one page after another.
    if ((key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back) && !key->isAutoRepeat())
        return askTopPageToGoBack();
    return false;
}

bool WindowKeyFilter::focusTakesKeys() const
{
    const QQuickItem* focused = m_window.activeFocusItem();
    if (focused && focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod))
        return true;
    // Starts at the focused item itself and climbs its visual parents. With no focus the loop does
    // not run, and the key goes to the router.
    for (const QQuickItem* item = focused; item; item = item->parentItem()) {
        if (isPopupItem(item))
            return true;
    }
    return false;
}

bool WindowKeyFilter::askTopPageToGoBack() const
{
    QQuickItem* root = m_window.contentItem();
    auto* stack = root ? root->findChild<QQuickItem*>(QStringLiteral("navigation")) : nullptr;
    auto* page = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    // A page opts in by having a goBack() method without parameters; for a page without one the
    // key is passed on.
    if (!page || page->metaObject()->indexOfMethod("goBack()") < 0)
        return false;
    QMetaObject::invokeMethod(page, "goBack");
    return true;
}

} // namespace tavrine
