/*
 * Offers the same window service over a QMainWindow, with close events caught by an event filter
 * and reported through closeRequested() while closing is prevented. The window belongs to someone
 * else and may go first, so methods check the pointer.
 */
#include "backends/window_manager_widget.h"

#include <QCloseEvent>
#include <QMainWindow>

namespace tavrine {

WidgetWindowManager::WidgetWindowManager(QMainWindow& window) : m_window(&window)
{
    window.installEventFilter(this);
}

void WidgetWindowManager::initialize() {}

QPoint WidgetWindowManager::position() const { return m_window ? m_window->pos() : QPoint(); }

void WidgetWindowManager::setPosition(QPoint position)
{
    if (m_window)
        m_window->move(position);
}

QSize WidgetWindowManager::size() const { return m_window ? m_window->size() : QSize(); }

void WidgetWindowManager::setSize(QSize size)
{
    // QWidget keeps the size within its minimum by itself, so no clamping is needed here.
    if (m_window)
        m_window->resize(size);
}

void WidgetWindowManager::setMinimumSize(QSize size)
{
    // QWidget also enlarges a window that is smaller than the new minimum.
    if (m_window)
        m_window->setMinimumSize(size);
}

void WidgetWindowManager::setAlwaysOnTop(bool onTop)
{
    // Returning early when nothing changes avoids hiding and showing the window for no reason.
    if (!m_window || m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        m_window->show(); // changing window flags hides the window
}

bool WidgetWindowManager::isFullScreen() const { return m_window && m_window->isFullScreen(); }

void WidgetWindowManager::setFullScreen(bool fullScreen)
{
    if (!m_window)
        return;
    if (fullScreen)
        m_window->showFullScreen();
    else
        m_window->showNormal();
}

bool WidgetWindowManager::isMaximized() const { return m_window && m_window->isMaximized(); }

void WidgetWindowManager::setPreventClose(bool prevent) { m_preventClose = prevent; }

void WidgetWindowManager::destroy()
{
    if (!m_window)
        return;
    // Must precede close(), whose event reaches eventFilter() before the call returns.
    m_destroying = true;
    m_window->close();
}

bool WidgetWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    // The close is held back only while prevention is on and destroy() has not been called.
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose && !m_destroying) {
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrine
