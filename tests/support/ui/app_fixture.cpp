/*
 * Runs the App with its QML shell in one QQuickView and finds what is on screen by walking the
 * visual tree down from the window's content item. The constructor settles the renderer and turns
 * accessibility on; start() then writes the library, builds the App on the window and waits until
 * the window can take keys. The look-ups walk the tree anew at each call, so a pointer they return
 * is good only while the shell keeps that item.
 */
#include "support/ui/app_fixture.h"

#include "support/manual_clock.h"
#include "ui/app_entry.h"
#include "ui/shell/navigation_stack.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

namespace tavrine::test {

namespace {

// Parents come before their descendants, and `root` itself is not tested. The walk goes on below a
// match, so an item nested in one of the same name is found too.
void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        collect(child, name, found);
    }
}

QQuickItem* firstNamed(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->isVisible() && AppFixture::accessibleName(child) == name)
            return child;
        if (QQuickItem* found = firstNamed(child, name))
            return found;
    }
    return nullptr;
}

bool useSoftwareRenderer()
{
    // Chosen once per process, before the first window: the software renderer draws
    // offscreen without a GPU.
    static const bool chosen = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    return chosen;
}

} // namespace

AppFixture::AppFixture() : m_softwareRenderer(useSoftwareRenderer())
{
    // Accessibility gives the items their names.
    QAccessible::setActive(true);
}

AppFixture::~AppFixture()
{
    // The screens bind to the App: it goes before the window.
    m_app.reset();
}

bool AppFixture::start(std::unique_ptr<Clock> clock, QSize size)
{
    // Set before the App is made; with showWelcome on, the preference stays as the test left it.
    if (!showWelcome)
        platform.preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
    library.write();
    m_app = std::make_unique<App>(platform.registry, m_window, std::move(clock));
    if (!m_app->start())
        return false;
    m_window.resize(size);
    m_window.show();
    // Keys go to the focused item of the active window, as on a desktop.
    m_window.requestActivate();
    return QTest::qWaitForWindowExposed(&m_window) && QTest::qWaitForWindowActive(&m_window);
}

bool AppFixture::startOnManualClock(QSize size)
{
    auto clock = std::make_unique<ManualClock>();
    // The move below empties `clock`, so its address is taken first.
    m_manualClock = clock.get();
    return start(std::move(clock), size);
}

QList<QQuickItem*> AppFixture::itemsNamed(QQuickItem* root, const QString& objectName)
{
    QList<QQuickItem*> found;
    collect(root, objectName, found);
    return found;
}

QList<QQuickItem*> AppFixture::items(const QString& objectName) const
{
    return itemsNamed(m_window.contentItem(), objectName);
}

QQuickItem* AppFixture::item(const QString& objectName) const
{
    const QList<QQuickItem*> found = items(objectName);
    // With a hidden "title" followed by a visible "title", the second is returned.
    for (QQuickItem* candidate : found) {
        if (candidate->isVisible())
            return candidate;
    }
    return found.value(0);
}

QObject* AppFixture::object(const QString& objectName) const
{
    QObject* root = m_window.rootObject();
    return root ? root->findChild<QObject*>(objectName) : nullptr;
}

QQuickItem* AppFixture::itemNamed(const QString& name) const { return firstNamed(m_window.contentItem(), name); }

QStringList AppFixture::accessibleNames(const QString& objectName) const
{
    QStringList names;
    for (QQuickItem* candidate : items(objectName)) {
        if (candidate->isVisible())
            names << accessibleName(candidate);
    }
    return names;
}

QString AppFixture::text(const QString& objectName) const
{
    QQuickItem* found = item(objectName);
    // item() falls back on a hidden item, hence the second look at visibility.
    return found && found->isVisible() ? found->property("text").toString() : QString();
}

QStringList AppFixture::banners() const { return accessibleNames(QStringLiteral("banner")); }

int AppFixture::screenDepth() const { return m_app ? m_app->navigation().depth() : 0; }

// Emits the signal directly, without a pointer event, so position and overlap play no part; false
// for null or an item without "clicked".
bool AppFixture::click(QQuickItem* item) { return item && QMetaObject::invokeMethod(item, "clicked"); }

QString AppFixture::accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace tavrine::test
