// The settings screen end to end: the real QML page on the real logic, driven through its
// entries as a user drives them, offscreen.

#include "core/app/service_registry.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/profiles_page_logic.h"
#include "core/screens/sources_page_logic.h"
#include "core/screens/settings_page_logic.h"
#include "core/state/global_data_manager.h"
#include "core/util/json.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"
#include "ui/screens/screen_bridge.h"
#include "ui/shell/navigation_stack.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace tavrine;
using test::accessibleName;
using test::itemsNamed;

// Runs the program on a fake platform, changes settings through the QML items and checks what
// reaches the profile file, the preferences and the other screens. Each test function and data row
// gets its own platform, window and program: init() writes a small library and starts the program
// on it, and cleanup() takes all three down. Tests go in by openSettings(), reach a sub-screen
// with openSubScreen(), find controls with entry() and leave with back() or closeWindow().
// Sub-screens are opened from the main settings screen only, so back() comes between two of them.
class TestSettingsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void everyKindIsSavedOnLeaving();
    void entriesAreNamedByTheirLabels();
    void refusedMidiCommandShowsTheMessage();
    void switchesTheProfile();
    void learnsAKeyFromAKeyPress();
    void linksOpenProfilesAndSourcesScreens_data();
    void linksOpenProfilesAndSourcesScreens();
    void closingTheWindowSavesLikeBack_data();
    void closingTheWindowSavesLikeBack();
    void renamedActiveProfileOpensOnTheNextStart();

private:
    // The entry "entry_<key>" or "link_<target>" on the screen shown now, and the row that
    // holds it.
    QQuickItem* entry(const QString& name);
    QQuickItem* row(const QString& name);
    void openSettings();
    void openSubScreen(const char* target);
    void back();
    // The window's close button, as the window manager reports it.
    void closeWindow();
    // The screen on top of the application's stack.
    QString topScreen() const;
    void startApp();
    // The file of the profile named "Default", the active one when a test begins.
    QString profilePath() const { return m_platform->profilesDirectory() + QStringLiteral("/Default.json"); }

    // Declared in the order they depend on each other: the program holds on to the window and the
    // platform's registry, so it has to be destroyed first and the platform last.
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<App> m_app;
};

void TestSettingsPage::initTestCase()
{
    // The graphics API can only be chosen before the first Quick window exists, so it is set here
    // and not in init().
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QAccessible::setActive(true);
}

void TestSettingsPage::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    test::LibraryFixture library(*m_platform);
    library.addSong({QStringLiteral("Alpha"), QByteArray("{title: Alpha}\n")});
    library.start(); // writes the library and the profile; the program below reads them
    // Set before the start, so that the program does not come up on the welcome screen.
    m_platform->preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
    startApp();
}

// Starts the program on whatever the platform holds at that moment. A second call in one test is a
// restart: files and preferences stay, while the window and all services are new.
void TestSettingsPage::startApp()
{
    // The old program goes before its window is replaced, since it was built on a reference to
    // that window.
    m_app.reset();
    m_window = std::make_unique<QQuickView>();
    m_app = std::make_unique<App>(m_platform->registry, *m_window);
    QVERIFY(m_app->start());
    m_window->resize(500, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSettingsPage::cleanup()
{
    m_app.reset();
    m_window.reset();
    m_platform.reset();
}

// Finds the row in three steps: the sub-screen on top of the settings' own stack, the index of the
// name in that screen's model, then the item itself once the list has scrolled there. Gives null
// when a step finds nothing, also when the name belongs to a settings screen that is not the
// current one.
QQuickItem* TestSettingsPage::row(const QString& name)
{
    auto* screens = m_window->rootObject()->findChild<QQuickItem*>(QStringLiteral("settingsScreens"));
    if (!screens)
        return nullptr;
    auto* current = screens->property("currentItem").value<QQuickItem*>();
    if (!current)
        return nullptr;
    // A list makes rows only near what it shows: it is scrolled to the row first.
    auto* model = current->property("entries").value<SettingsEntryModel*>();
    if (!model)
        return nullptr;
    int at = -1;
    // The prefix "entry_" is 6 characters long, so "entry_textSize" is looked up by the key
    // "textSize".
    if (name.startsWith(QLatin1String("entry_")))
        at = model->rowOfKey(name.mid(6));
    // Links are found by their target instead of a key: "link_midi" matches the first entry whose
    // target is "midi". The loop does not run when a key was already found.
    for (int i = 0; at < 0 && i < model->rowCount(); ++i) {
        if (QStringLiteral("link_") + model->data(model->index(i), SettingsEntryModel::TargetRole).toString() == name)
            at = i;
    }
    if (at < 0)
        return nullptr;
    QMetaObject::invokeMethod(current, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 1 /* ListView.Center */));
    const QList<QQuickItem*> found = itemsNamed(current, name);
    return found.isEmpty() ? nullptr : found.first();
}

// The row is a loader and the control is its "item"; null when there is no such row or nothing is
// loaded in it yet. The item belongs to the list, so it is looked up anew after a change of
// screen.
QQuickItem* TestSettingsPage::entry(const QString& name)
{
    QQuickItem* loader = row(name);
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

// Opens the page from the drawer and returns once its first entry can be found. As in the other
// helpers, a failed check returns from the helper alone and the calling test runs on.
void TestSettingsPage::openSettings()
{
    QQuickItem* drawerEntry = m_window->contentItem()->findChild<QQuickItem*>(QStringLiteral("settingsEntry"));
    QVERIFY(drawerEntry);
    QCOMPARE(accessibleName(drawerEntry), QStringLiteral("Settings"));
    QVERIFY(QMetaObject::invokeMethod(drawerEntry, "clicked"));
    QTRY_VERIFY(entry(QStringLiteral("entry_selectedProfile")));
}

void TestSettingsPage::openSubScreen(const char* target)
{
    QQuickItem* link = entry(QStringLiteral("link_") + QLatin1String(target));
    QVERIFY2(link, target);
    QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
    auto* screens = m_window->rootObject()->findChild<QQuickItem*>(QStringLiteral("settingsScreens"));
    // Depth 2 is the main settings screen with one sub-screen over it, so the call has to start
    // from the main screen.
    QTRY_COMPARE(screens->property("depth").toInt(), 2);
    // The stack is busy while its transition runs; waiting here lets the caller work on a screen
    // that has settled.
    QTRY_VERIFY(!screens->property("busy").toBool());
}

// One step back: from a sub-screen to the main settings screen, and from there out of settings. It
// does not wait, so callers that depend on the new screen wait for it themselves.
void TestSettingsPage::back()
{
    auto* page = m_window->rootObject()->findChild<QQuickItem*>(QStringLiteral("settingsPage"));
    QVERIFY(page);
    QVERIFY(QMetaObject::invokeMethod(page, "back"));
}

// The window must be destroyed by the time the signal returns, with no event loop in between.
// Whatever the program saves on closing can therefore be read right after this call.
void TestSettingsPage::closeWindow()
{
    QVERIFY(!m_platform->window->destroyed);
    Q_EMIT m_platform->window->closeRequested();
    QVERIFY(m_platform->window->destroyed);
}

// Names the page on the application's stack, not the sub-screen inside settings: on "songDisplay"
// it still gives "settingsPage". Empty when there is no stack or no current page.
QString TestSettingsPage::topScreen() const
{
    auto* stack = m_window->rootObject()->findChild<QQuickItem*>(QStringLiteral("navigation"));
    auto* current = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    return current ? current->objectName() : QString();
}

// Changes one or more entries of each control type used here (switch, choice, number, text,
// colour) over several sub-screens, then leaves once and compares the whole profile file.
void TestSettingsPage::everyKindIsSavedOnLeaving()
{
    // Read before the first edit, as the base to which the expected changes are added below.
    const Json before = parseJson(test::readFile(profilePath()), nullptr);
    QVERIFY(before.is_object());
    openSettings();
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_promptforProfile")), "clicked")); // switch
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_startupSyncBehavior")), "choose", Q_ARG(QVariant, 1)));

    openSubScreen("songDisplay");
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_textSize")), "setValue", Q_ARG(QVariant, 31.0)));
    // The argument is the position in the list of choices, not the stored value: position 2 is
    // saved as 1 in hideChords.
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_hideChords")), "choose", Q_ARG(QVariant, 2)));
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_germanChords")), "clicked"));
    QVariant message;
    // submit returns the message to show the user; an empty one means that the text was accepted.
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_showCustomComments")), "submit",
                                      Q_RETURN_ARG(QVariant, message), Q_ARG(QVariant, QStringLiteral("1 3"))));
    QCOMPARE(message.toString(), QString());
    back();
    openSubScreen("colorsDark");
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_backgroundColor")), "pick",
                                      Q_ARG(QVariant, QStringLiteral("#ff212121"))));
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_chordColor")), "pick",
                                      Q_ARG(QVariant, QStringLiteral("#ff2196f3"))));
    back();
    openSubScreen("tlConnect");
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_connectServerPort")), "submit",
                                      Q_RETURN_ARG(QVariant, message), Q_ARG(QVariant, QStringLiteral("4000"))));
    QCOMPARE(message.toString(), QString());
    back();
    openSubScreen("keyboard");
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_keyReset")), "choose", Q_ARG(QVariant, 18))); // "H"
    back();
    openSubScreen("midi");
    // Typed in lower case on purpose: "n c#4" is accepted and stored in its normal form "N C#4".
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_midiInKeyUp")), "submit",
                                      Q_RETURN_ARG(QVariant, message), Q_ARG(QVariant, QStringLiteral("n c#4"))));
    QCOMPARE(message.toString(), QString());
    back();
    back(); // leaves the screen
    // Depth 1 is the home screen alone, so the settings page is gone before the file is read.
    QTRY_COMPARE(m_app->navigation().depth(), 1);

    Json expected = before;
    expected["textSize"] = 31;
    expected["hideChords"] = 1;
    // Expected as the opposite of what the file held, so the test does not depend on the default.
    expected["germanChords"] = !before["germanChords"].get<bool>();
    expected["showCustomComments"] = "1 3";
    expected["backgroundColor"] = "#ff000000";
    expected["chordColor"] = "#ff2196f3";
    expected["connectServerPort"] = 4000;
    expected["keyReset"] = "H";
    expected["midiInKeyUp"] = "N C#4";
    // The whole text is compared, so a setting that was changed without being touched above fails
    // the test as well.
    QCOMPARE(test::readFile(profilePath()), dumpCompact(expected));
    // The prompt switch and the sync behaviour belong to the program and not to a profile, so they
    // are looked for in the preferences. The switch is stored under another name than its entry's
    // key.
    const QVariantMap& prefs = m_platform->preferences->values;
    QCOMPARE(prefs.value(QStringLiteral("selectProfileOnStart")).toBool(), true);
    QCOMPARE(prefs.value(QStringLiteral("startupSyncBehavior")).toLongLong(), qint64(1));
}

// Takes the entries from the same screen definitions the program uses, so an entry added to "main"
// or "midi" is checked without a change here.
void TestSettingsPage::entriesAreNamedByTheirLabels()
{
    openSettings();
    for (const char* target : {"main", "midi"}) {
        // The main screen is already open after openSettings(); only "midi" has to be entered.
        if (QByteArray(target) != "main")
            openSubScreen(target);
        const SettingsScreen* screen = findSettingsScreen(QString::fromLatin1(target));
        QVERIFY(screen);
        int named = 0;
        for (const SettingsEntry& e : screen->entries) {
            // Entries without a key, such as links, cannot be found by "entry_<key>"; one link is
            // checked at the end instead.
            if (e.key.isEmpty())
                continue;
            QQuickItem* item = entry(QStringLiteral("entry_") + e.key);
            QVERIFY2(item, qPrintable(e.key));
            QCOMPARE(accessibleName(item), e.label);
            ++named;
        }
        // Keeps the test from passing when the loop found next to nothing to compare.
        QVERIFY(named > 3);
    }
    QQuickItem* link = nullptr;
    back();
    QTRY_VERIFY((link = entry(QStringLiteral("link_midi"))));
    QCOMPARE(accessibleName(link), QStringLiteral("MIDI"));
}

// Goes through the entry's own editor instead of calling submit, because the message and the
// staying open are what is tested.
void TestSettingsPage::refusedMidiCommandShowsTheMessage()
{
    openSettings();
    openSubScreen("midi");
    QQuickItem* up = entry(QStringLiteral("entry_midiOutKeyUp"));
    QVERIFY(QMetaObject::invokeMethod(up, "edit"));
    auto* editor = up->findChild<QObject*>(QStringLiteral("textEditor"));
    auto* field = up->findChild<QQuickItem*>(QStringLiteral("textEditorField"));
    auto* ok = up->findChild<QQuickItem*>(QStringLiteral("textEditorOk"));
    auto* shown = up->findChild<QQuickItem*>(QStringLiteral("textEditorMessage"));
    QVERIFY(editor && field && ok && shown);
    QTRY_VERIFY(editor->property("opened").toBool());
    // One step too high: with C4 as note 60, G#9 is 60 + 5 * 12 + 8 = 128, and MIDI notes end at
    // 127.
    field->setProperty("text", QStringLiteral("N G#9"));
    QVERIFY(QMetaObject::invokeMethod(ok, "clicked"));
    QTRY_VERIFY(shown->isVisible());
    QCOMPARE(accessibleName(shown), QStringLiteral("Not a valid MIDI command"));
    QVERIFY(editor->property("visible").toBool()); // the editor stays open with the message
    // The refused text has reached neither the profile's settings nor the entry, which both still
    // hold the empty value.
    QCOMPARE(m_app->services().get<GlobalDataManager>().profiles().settingsCache.getValue(QStringLiteral("midiOutKeyUp"), QString()),
             QVariant(QString()));
    QCOMPARE(up->property("value").toString(), QString());

    // A good text closes the editor and shows.
    field->setProperty("text", QStringLiteral("CC 64"));
    QVERIFY(QMetaObject::invokeMethod(ok, "clicked"));
    QTRY_VERIFY(!editor->property("visible").toBool());
    QTRY_COMPARE(up->property("value").toString(), QStringLiteral("CC 64"));
}

// Gives the second profile one setting that can be told apart, hideArtist, to see that the
// sub-screens show the chosen profile's values and not those of the first.
void TestSettingsPage::switchesTheProfile()
{
    GlobalDataManager& globals = m_app->services().get<GlobalDataManager>();
    Settings other = globals.createInitializedProfile();
    other.profileName = QStringLiteral("Other");
    other.hideArtist = true;
    // Created before the settings open, so that the list of choices already has both profiles:
    // "Default" at 0 and "Other" at 1.
    QVERIFY(globals.createProfile(other).ok());
    openSettings();
    QQuickItem* selected = entry(QStringLiteral("entry_selectedProfile"));
    QCOMPARE(selected->property("valueText").toString(), QStringLiteral("Default"));
    QCOMPARE(selected->property("choices").toList().size(), 2);
    QVERIFY(QMetaObject::invokeMethod(selected, "choose", Q_ARG(QVariant, 1)));
    QTRY_COMPARE(selected->property("valueText").toString(), QStringLiteral("Other"));
    openSubScreen("listDisplay");
    QCOMPARE(entry(QStringLiteral("entry_hideArtist"))->property("switchedOn").toBool(), true);
    back();
    back();
    QTRY_COMPARE(m_app->navigation().depth(), 1);
    // The choice has to reach both the preferences, for the next start, and the home screen that
    // is already running.
    QCOMPARE(m_platform->preferences->values.value(QStringLiteral("selectedProfile")).toString(), QStringLiteral("Other"));
    QCOMPARE(m_app->homeObject()->profileName(), QStringLiteral("Other"));
}

void TestSettingsPage::learnsAKeyFromAKeyPress()
{
    openSettings();
    openSubScreen("keyboard");
    QQuickItem* next = entry(QStringLiteral("entry_keyNextSong"));
    SettingsPageManager& settings = m_app->services().get<SettingsPageManager>();
    // The "Learn" button beside the entry.
    QQuickItem* button = nullptr;
    // The button has no object name to search for, so it is found by its accessible name; hidden
    // items with that name do not count.
    for (QQuickItem* item : next->findChildren<QQuickItem*>()) {
        if (accessibleName(item) == QLatin1String("Learn") && item->isVisible())
            button = item;
    }
    QVERIFY(button);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    QCOMPARE(settings.learningKey(), QStringLiteral("keyNextSong"));
    auto* dialog = m_window->contentItem()->findChild<QObject*>(QStringLiteral("learnDialog"));
    QVERIFY(dialog);
    // The keys are sent to the window, so the dialog has to be up before the first one.
    QTRY_VERIFY(dialog->property("visible").toBool());
    // A refused key leaves a message and keeps the learning going: the next key press is taken
    // without another click on "Learn".
    QTest::keyClick(m_window.get(), Qt::Key_F7);
    QVERIFY(settings.learnMessage().startsWith(QLatin1String("This key cannot be used")));
    QTest::keyClick(m_window.get(), Qt::Key_Q);
    // An empty learning key means that learning has ended, here because Q was accepted.
    QTRY_COMPARE(settings.learningKey(), QString());
    QTRY_COMPARE(next->property("valueText").toString(), QStringLiteral("Q"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// Each row pairs a link's target with the object name of the page it must open.
void TestSettingsPage::linksOpenProfilesAndSourcesScreens_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("page");
    QTest::newRow("profiles") << QStringLiteral("profiles") << QStringLiteral("profilesPage");
    QTest::newRow("sources") << QStringLiteral("sources") << QStringLiteral("sourcesPage");
}

// These links push a page on the application's stack, unlike the sub-screens, which stay inside
// the settings page. That is why openSubScreen() is not used here.
void TestSettingsPage::linksOpenProfilesAndSourcesScreens()
{
    QFETCH(QString, target);
    QFETCH(QString, page);
    openSettings();
    QQuickItem* link = entry(QStringLiteral("link_") + target);
    QVERIFY(link);
    QVERIFY(link->isVisible());
    QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
    auto* stack = m_window->rootObject()->findChild<QQuickItem*>(QStringLiteral("navigation"));
    QVERIFY(stack);
    QTRY_COMPARE(stack->property("currentItem").value<QQuickItem*>()->objectName(), page);
    // Back on the settings screen, which is still open underneath.
    m_app->navigationObject()->pop();
    QTRY_COMPARE(stack->property("currentItem").value<QQuickItem*>()->objectName(), QStringLiteral("settingsPage"));
}

// An empty "over" stays on the sub-screen, where the application's top page is still the settings
// page.
void TestSettingsPage::closingTheWindowSavesLikeBack_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("overPage");
    QTest::newRow("on a sub-screen of settings") << QString() << QStringLiteral("settingsPage");
    QTest::newRow("on the sources screen") << QStringLiteral("sources") << QStringLiteral("sourcesPage");
    QTest::newRow("on the profiles screen") << QStringLiteral("profiles") << QStringLiteral("profilesPage");
}

// Closes the window with edits still open in settings, either directly or with another page on
// top, and expects the same saving as after back().
void TestSettingsPage::closingTheWindowSavesLikeBack()
{
    QFETCH(QString, over);
    QFETCH(QString, overPage);
    const Json before = parseJson(test::readFile(profilePath()), nullptr);
    QVERIFY(before.is_object());
    // Makes sure that "source" is a field the file already has, so that the -1 expected below
    // replaces a value and does not add one.
    QVERIFY(before.contains("source"));
    openSettings();
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_promptforProfile")), "clicked"));
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_startupSyncBehavior")), "choose", Q_ARG(QVariant, 2)));
    openSubScreen("songDisplay");
    QVERIFY(QMetaObject::invokeMethod(entry(QStringLiteral("entry_textSize")), "setValue", Q_ARG(QVariant, 31.0)));
    if (!over.isEmpty()) {
        // The links are on the main settings screen, and entry() searches only the current one.
        back();
        QQuickItem* link = nullptr;
        QTRY_VERIFY((link = entry(QStringLiteral("link_") + over)));
        QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
    }
    QTRY_COMPARE(topScreen(), overPage);
    if (over == QLatin1String("sources")) // the profile is left without a source
        m_app->sourcesObject()->toggleSource(QStringLiteral("Band"));

    closeWindow();

    Json expected = before;
    expected["textSize"] = 31;
    // A profile without a source is stored with -1.
    if (over == QLatin1String("sources"))
        expected["source"] = -1;
    // Read with no waiting: everything has to be on disk when closeWindow() returns.
    QCOMPARE(test::readFile(profilePath()), dumpCompact(expected));
    const QVariantMap& prefs = m_platform->preferences->values;
    QCOMPARE(prefs.value(QStringLiteral("selectProfileOnStart")).toBool(), true);
    QCOMPARE(prefs.value(QStringLiteral("startupSyncBehavior")).toLongLong(), qint64(2));
    QCOMPARE(prefs.value(QStringLiteral("selectedProfile")).toString(), QStringLiteral("Default"));
}

// Renames the active profile, closes the window and starts again on the same platform, to see that
// the stored selection followed the new name.
void TestSettingsPage::renamedActiveProfileOpensOnTheNextStart()
{
    GlobalDataManager& globals = m_app->services().get<GlobalDataManager>();
    Settings spare = globals.createInitializedProfile();
    // A second profile the next start could wrongly open. Having no source, it would show up in
    // the library checks at the end.
    spare.profileName = QStringLiteral("Spare"); // without a source
    QVERIFY(globals.createProfile(spare).ok());
    openSettings();
    QQuickItem* link = entry(QStringLiteral("link_profiles"));
    QVERIFY(link);
    QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
    QTRY_COMPARE(topScreen(), QStringLiteral("profilesPage"));
    // The result is a message for the user; empty means that the rename went through.
    QCOMPARE(m_app->profilesObject()->renameProfile(QStringLiteral("Default"), QStringLiteral("Stage")), QString());

    closeWindow();

    startApp();
    QCOMPARE(m_app->homeObject()->profileName(), QStringLiteral("Stage"));
    // Fetched again, because the reference taken at the top belonged to the program that
    // startApp() destroyed.
    const GlobalDataManager& next = m_app->services().get<GlobalDataManager>();
    QCOMPARE(next.library().sourceName, QStringLiteral("Band"));
    QCOMPARE(next.library().allSongs.items.size(), 1);
    QCOMPARE(next.library().allSongs.items.first().title, QStringLiteral("Alpha"));
}

TAVRINE_TEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
