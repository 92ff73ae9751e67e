/*
 * Drives a Qt Quick window and filters its events so that a close can be turned into a
 * closeRequested() signal. The window is not owned: once it is gone, setters do nothing and
 * getters return empty values or false.
 */
#include "backends/window_manager_quick.h"

#include <QCloseEvent>
#include <QQuickWindow>

namespace tavrine {

QuickWindowManager::QuickWindowManager(QQuickWindow& window) : m_window(&window)
{
    window.installEventFilter(this);
}

void QuickWindowManager::initialize() {}

QPoint QuickWindowManager::position() const { return m_window ? m_window->position() : QPoint(); }

void QuickWindowManager::setPosition(QPoint position)
{
    if (m_window)
        m_window->setPosition(position);
}

QSize QuickWindowManager::size() const { return m_window ? m_window->size() : QSize(); }

void QuickWindowManager::setSize(QSize size)
{
    // QWindow does not promise to hold a resize from code to the minimum, so it is applied here:
    // 300x200 with a minimum of 400x150 becomes 400x200.
    if (m_window)
        m_window->resize(size.expandedTo(m_window->minimumSize()));
}

void QuickWindowManager::setMinimumSize(QSize size)
{
    if (!m_window)
        return;
    m_window->setMinimumSize(size);
    // A window already below the new minimum is enlarged, only in the dimension that is too small.
    if (m_window->width() < size.width() || m_window->height() < size.height())
        m_window->resize(m_window->size().expandedTo(size));
}

void QuickWindowManager::setAlwaysOnTop(bool onTop)
{
    if (!m_window || m_window->flags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Read before the flag changes, so that a hidden window is not shown by accident.
    const bool visible = m_window->isVisible();
    m_window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        m_window->show(); // changing window flags may hide the window
}

bool QuickWindowManager::isFullScreen() const
{
    return m_window && m_window->visibility() == QWindow::FullScreen;
}

void QuickWindowManager::setFullScreen(bool fullScreen)
{
    if (!m_window)
        return;
    if (fullScreen)
        m_window->showFullScreen();
    else
        m_window->showNormal();
}

bool QuickWindowManager::isMaximized() const { return m_window && m_window->visibility() == QWindow::Maximized; }

void QuickWindowManager::setMaximized(bool maximized)
{
    if (!m_window)
        return;
    if (maximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
}

void QuickWindowManager::setPreventClose(bool prevent) { m_preventClose = prevent; }

void QuickWindowManager::destroy()
{
    if (!m_window)
        return;
    // Set before close(), which sends the close event through eventFilter() at once; otherwise a
    // prevented close would stop this one too.
    m_destroying = true;
    m_window->close();
}

bool QuickWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose && !m_destroying) {
        // Ignoring the event keeps the window open, and returning true keeps it from the window's
        // own handler.
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrine
