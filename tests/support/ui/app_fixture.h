#pragma once

#include "support/fake_platform.h"
#include "support/library_fixture.h"

#include <QQuickView>
#include <QSize>
#include <memory>

class QQuickItem;

namespace tavrine {
class App;
class Clock;
} // namespace tavrine

namespace tavrine::test {

class ManualClock;

// The whole program in-process: the App with the real QML shell in an offscreen window, on
// the fake platform and a fixture library, and the ways a test finds what is on screen
// (items by object name or accessible name, their texts, the banners shown).
//
// Before start(): fill `library` (songs, setlists, `library.profile`) and register the
// platform services the test wants in `platform.registry` (a real MIDI stack, discovery).
// The welcome page is off unless the test asks for it.
class AppFixture {
    // Set before any window exists (the first member).
    bool m_softwareRenderer;

public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    FakePlatform platform;
    LibraryFixture library{platform};
    bool showWelcome = false;

    // Writes the library, starts the program on `clock` (the real one when null) and shows
    // the window; false when the shell did not load or the window was not exposed.
    bool start(std::unique_ptr<Clock> clock = nullptr, QSize size = QSize(600, 800));
    // start() on a manual clock, which the fixture keeps for the test to advance.
    bool startOnManualClock(QSize size = QSize(600, 800));

    App& app() { return *m_app; }
    QQuickView& window() { return m_window; }
    ManualClock* manualClock() const { return m_manualClock; }

    // Every item of the window (screens, the drawer and dialogs in the overlay) with that
    // object name, in tree order.
    QList<QQuickItem*> items(const QString& objectName) const;
    // The first of them that is visible now, else the first at all, else null.
    QQuickItem* item(const QString& objectName) const;
    // A popup, dialog or any other object of the shell by object name (popups are not items).
    QObject* object(const QString& objectName) const;
    // The first visible item whose accessible name is `name`, else null.
    QQuickItem* itemNamed(const QString& name) const;
    // The accessible names of the visible items with that object name, in tree order.
    QStringList accessibleNames(const QString& objectName) const;
    // The "text" of the visible item with that object name ("" when there is none).
    QString text(const QString& objectName) const;
    // The texts of the banners on screen now.
    QStringList banners() const;
    // Screens above the home screen, plus one.
    int screenDepth() const;

    // Clicks an item through its signal, as a tap does.
    static bool click(QQuickItem* item);
    static QString accessibleName(QObject* object);
    // Items by object name below `root` in the visual tree, in tree order (items made by a
    // Repeater have no QObject parent, so the object tree would miss them).
    static QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& objectName);

private:
    QQuickView m_window;
    std::unique_ptr<App> m_app;
    ManualClock* m_manualClock = nullptr;
};

// The fixture's look-ups by their short names, for the screen tests.
inline QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& objectName)
{
    return AppFixture::itemsNamed(root, objectName);
}
inline QString accessibleName(QObject* object) { return AppFixture::accessibleName(object); }

} // namespace tavrine::test
