/*
 * Drives the program's window through its sources, sync and profiles screens, and checks the
 * dialogs, the state in memory and the JSON files on disk against each other. A test sets up a
 * fake platform, and where it needs a filled library a fixture on top of it, before it builds and
 * starts a Program on them. Pages are pushed by file name, items are found by object name, and
 * dialogs are answered with key strokes or button signals. Much of the work finishes in later
 * turns of the event loop, so a step that depends on it is polled with the QTRY macros before the
 * next one. The settings cache is filled before the sources page is used, because choosing a
 * source there changes the cache, which reaches the profile only when it is applied.
 */
#include "core/app/service_registry.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_host.h"
#include "core/profile/profile_directory.h"
#include "core/profile/settings.h"
#include "core/screens/profiles_page_logic.h"
#include "core/screens/sync_page_logic.h"
#include "core/state/current_list_model.h"
#include "core/state/global_data_manager.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"
#include "ui/shell/navigation_stack.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

using namespace tavrine;
using test::accessibleName;

namespace {

// Depth-first search that tests the parent before its children, so the first match in tree order
// wins when a name occurs twice. It follows childItems() because items that a view creates hang in
// the visual tree and need not be QObject children of the window's content.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The texts of the banners shown now.
QStringList bannerTexts(PopupHost& popups)
{
    QStringList texts;
    BannerModel* banners = popups.banners();
    for (int row = 0; row < banners->rowCount(); ++row)
        texts << banners->data(banners->index(row), BannerModel::TextRole).toString();
    return texts;
}

// One window with the program in it, on a home folder of the test's.
struct Program {
    // The preference goes in after App is built but before start(), so it is already in place when
    // the program comes up.
    explicit Program(test::FakePlatform& platform) : app(platform.registry, window)
    {
        platform.preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
    }
    // False when the program does not start or the window is not exposed in time. Tests wrap the
    // call in QVERIFY, since nothing after it makes sense without a visible window.
    bool start()
    {
        if (!app.start())
            return false;
        window.resize(600, 800);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Items by object name: in the visual tree (delegates) or the object tree (the drawer and
    // menus, whose content is parented to the popup).
    QQuickItem* item(const QString& name)
    {
        // The visual tree is searched first, and the recursive findChild() is the fallback. The
        // result is null when neither knows the name, which the tests use both to wait for an item
        // and to check that one is absent.
        if (QQuickItem* found = findItem(window.contentItem(), name))
            return found;
        return window.contentItem()->findChild<QQuickItem*>(name);
    }
    GlobalDataManager& globals() { return app.services().get<GlobalDataManager>(); }
    PopupHost& popups() { return app.popups(); }
    void click(const QString& name)
    {
        // Invokes the item's `clicked` by name through the meta-object instead of sending a mouse
        // event, so position and overlap play no part and the item must have a `clicked` without
        // arguments. An item without an accessible name fails here, which makes every click an
        // accessibility check too. By default a failed check leaves only this helper, and the
        // calling test goes on with the failure recorded.
        QQuickItem* button = item(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(!accessibleName(button).isEmpty(), qPrintable(name));
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
    }
    // Types `text` into the open dialog's field, as a user would, and presses Enter.
    void type(const QString& text)
    {
        // Key events go to whatever has focus in the window, so the dialog must be open and its
        // field focused before the first key is sent.
        QTRY_VERIFY(popups().isDialogOpen());
        QQuickItem* field = item(QStringLiteral("dialogField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Select all and Backspace clear a prefilled entry. Without this the new text would be
        // added to, say, the old folder path.
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Backspace);
        // Each character is sent as a single Latin-1 key, so `text`, including the temporary
        // folder paths typed here, has to stay within that set.
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
        // Compared before Enter and with spaces kept: "  Gig  " must arrive as typed, because
        // trimming is for the code that takes the answer.
        QCOMPARE(popups().dialogText(), text);
        QTest::keyClick(&window, Qt::Key_Return);
    }
    // Waits for the dialog titled `title` (and, when given, showing `error`).
    void expectDialog(const QString& title, const QString& error = {})
    {
        // Only the title is waited for. The error is compared once, straight after, so it must be
        // set by the time the title matches. Leaving `error` out means that the dialog must show
        // none.
        QTRY_VERIFY(popups().isDialogOpen() && popups().dialogTitle() == title);
        QCOMPARE(popups().dialogError(), error);
    }
    // The task that push() returns is dropped, as no test here needs the page's result. The page
    // loads on its own, so callers wait for one of its items before they use it.
    void push(const char* page) { app.navigation().push(QString::fromLatin1(page)); }

    // Declared before `app`, which is constructed with a reference to it. Members are destroyed in
    // reverse order, so the window also outlives the program that draws in it.
    QQuickView window;
    App app;
};

// Returns the raw bytes, so comparing them with toJson() pins the exact text that is written and
// not just the values.
QByteArray profileFile(test::FakePlatform& platform, const QString& name)
{
    return test::readFile(platform.profilesDirectory() + QLatin1Char('/') + name + QStringLiteral(".json"));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test has its own fake platform, but the clipboard is shared by them
// all, so a test that depends on it sets it first.
class TestLibraryScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void addSourceSyncAndSeeItsSongs();
    void sourceDialogsRefuseBadInput_data();
    void sourceDialogsRefuseBadInput();
    void retargetedSourceIsSyncedWhenAsked();
    void windowDrawsWhileALargeLibraryImports();
    void profilesFromSharedFileAndClipboard();
    void profileNamesAreChecked_data();
    void profileNamesAreChecked();
};

void TestLibraryScreens::initTestCase()
{
    // Has to come before the first window is created, because the graphics API cannot be changed
    // once a scene graph is running. The software renderer lets the tests draw on machines without
    // a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Turns accessibility on without a screen reader present. Program::click() and the checks on
    // row names read accessible names.
    QAccessible::setActive(true);
}

// Follows one source through its whole life: added, left unsynced, switched off and on, synced,
// then deleted. The steps build on each other, so the order matters.
void TestLibraryScreens::addSourceSyncAndSeeItsSongs()
{
    test::FakePlatform platform;
    const QString folder = platform.documents.path() + QStringLiteral("/Gig Songs");
    // Two different extensions, .txt and .cho. Both files must be imported for the song count of 2
    // further down.
    test::writeFile(folder + QStringLiteral("/Alpha.txt"), "{title: Alpha}\n[C]la\n");
    test::writeFile(folder + QStringLiteral("/Beta.cho"), "{title: Beta}\n");
    Program program(platform);
    QVERIFY(program.start());
    GlobalDataManager& globals = program.globals();
    globals.updateSettingsCache(); // the settings screen opened the sources screen

    program.push("SourcesPage.qml");
    QTRY_VERIFY(program.item(QStringLiteral("sourcesPage")));
    program.click(QStringLiteral("addSource"));
    program.expectDialog(QStringLiteral("Enter New Source Name"));
    program.type(QStringLiteral("  Gig  "));
    program.expectDialog(QStringLiteral("Set local Tavrine Folder"));
    QCOMPARE(program.popups().dialogText(), QString()); // the field starts empty again
    program.type(folder + QLatin1Char('/'));
    QTRY_VERIFY(program.item(QStringLiteral("sourceRow:Gig")));
    // A new source is offered a sync at once; "Later" leaves it to the drawer's "Sync".
    program.expectDialog(QStringLiteral("Sync now?"));
    QCOMPARE(program.popups().firstOption(), QStringLiteral("Sync"));
    program.click(QStringLiteral("secondButton"));
    QTRY_VERIFY(!program.popups().isDialogOpen());
    QVERIFY(!program.item(QStringLiteral("syncPage")));

    // Stored without the trailing slash; the first source is the profile's.
    QCOMPARE(globals.library().sources.size(), 1);
    QCOMPARE(globals.library().sources.first().name, QStringLiteral("Gig"));
    QCOMPARE(globals.library().sources.first().dropboxFolder, folder);
    QCOMPARE(globals.profiles().settingsCache.getInt(QStringLiteral("source")), globals.library().sources.first().id);
    // The closing quote is part of the search: `/Gig Songs"` matches the stored path, while `/Gig
    // Songs/"` would not, so a slash left at the end fails here.
    QVERIFY(test::readFile(platform.storeDirectory() + QStringLiteral("/sources.json")).contains(QByteArray(folder.toUtf8() + '"')));
    // "Gig, active" is 11 characters long. Only that prefix is compared, which leaves the rest of
    // the row's spoken text free to change.
    QCOMPARE(accessibleName(program.item(QStringLiteral("sourceRow:Gig"))).left(11), QStringLiteral("Gig, active"));

    // Tapping the active source leaves the profile without one; tapping again chooses it.
    program.click(QStringLiteral("sourceRow:Gig"));
    // -1 in the cache stands for no source. In the profile's file the same state is written as
    // null, as the last check of this test shows.
    QCOMPARE(globals.profiles().settingsCache.getInt(QStringLiteral("source")), -1);
    program.click(QStringLiteral("sourceRow:Gig"));
    QCOMPARE(globals.profiles().settingsCache.getInt(QStringLiteral("source")), globals.library().sources.first().id);

    // Leaving the settings screen applies the cache to the profile.
    program.app.navigation().pop();
    // The page was pushed directly, so no settings screen does this work and the test does it
    // itself. The order counts: the cache goes into the current settings first, then these are
    // saved, then the profile is loaded again together with its source.
    QVERIFY(globals.updateSettingsFromCache().ok());
    QVERIFY(globals.saveCurrentProfile().ok());
    QVERIFY(globals.loadProfileWithSource(globals.profiles().currentProfileName).ok());

    // The drawer's "Sync" opens the sync screen, which syncs by itself.
    program.click(QStringLiteral("syncEntry"));
    QTRY_VERIFY(program.item(QStringLiteral("syncPage")));
    SyncPageManager& sync = program.app.services().get<SyncPageManager>();
    // Both conditions are needed. syncing() is also false before the sync has begun, and only the
    // status text tells a finished run from one that has not started.
    QTRY_VERIFY_WITH_TIMEOUT(sync.statusText().contains(QStringLiteral("saving files")) && !sync.syncing(), 20000);
    QQuickItem* ring = program.item(QStringLiteral("syncRing"));
    QVERIFY(ring);
    QCOMPARE(accessibleName(ring), QStringLiteral("Sync complete"));
    QVERIFY(program.item(QStringLiteral("syncAgainButton"))->isEnabled());
    QVERIFY(sync.statusText().contains(QStringLiteral("saving files")));
    program.app.navigation().pop();
    // Polled because the lists are refilled after the sync and not necessarily by the time pop()
    // returns. The current list must show the two songs as well as the library holding them.
    QTRY_COMPARE(globals.library().allSongs.items.size(), 2);
    QTRY_COMPARE(globals.library().currentList.items.size(), 2);

    // Deleting the active source: asked first, then gone from the library and the profile.
    globals.updateSettingsCache();
    program.push("SourcesPage.qml");
    QTRY_VERIFY(program.item(QStringLiteral("deleteSource:Gig")));
    program.click(QStringLiteral("deleteSource:Gig"));
    QTRY_VERIFY(program.popups().isDialogOpen());
    QCOMPARE(program.popups().dialogContent(), QStringLiteral("Really delete source 'Gig'?"));
    // The harmless answer is on the first button, so the deletion is confirmed with the second.
    QCOMPARE(program.popups().firstOption(), QStringLiteral("Cancel"));
    program.click(QStringLiteral("secondButton"));
    QTRY_VERIFY(globals.library().sources.isEmpty());
    QCOMPARE(globals.profiles().settingsCache.getInt(QStringLiteral("source")), -1);
    // Deleting a source takes its songs along: both stores must be empty arrays, not just the list
    // of sources.
    QCOMPARE(test::readFile(platform.storeDirectory() + QStringLiteral("/sources.json")), QByteArray("[]"));
    QCOMPARE(test::readFile(platform.storeDirectory() + QStringLiteral("/songs.json")), QByteArray("[]"));
    // The test does not save the profile after the deletion, so this shows that deleting the
    // active source also updates the profile's file.
    QVERIFY(profileFile(platform, QStringLiteral("Default")).contains("\"source\":null"));
}

// Each row fills exactly one of the two error columns, and the test uses that to decide which
// dialog should refuse. Rows with a name error never reach the folder dialog, so their folder
// stays empty.
void TestLibraryScreens::sourceDialogsRefuseBadInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("folder"); // "<ok>": a folder that exists
    QTest::addColumn<QString>("folderError");
    const QString badName = QStringLiteral("Please only use valid source name characters");
    const QString badFolder = QStringLiteral("Please only use valid directory path characters");
    const QString missing = QStringLiteral("This folder does not exist or cannot be read");
    QTest::newRow("colon") << "My:Songs" << badName << "" << "";
    QTest::newRow("slash") << "a/b" << badName << "" << "";
    QTest::newRow("trailing dot") << "Songs." << badName << "" << "";
    QTest::newRow("spaces only") << "   " << badName << "" << "";
    // "Band" is the source that the library fixture sets up, so this name is well formed and
    // refused only as a duplicate.
    QTest::newRow("existing") << "Band" << "Please use a source name that doesn't already exist" << "" << "";
    // The folder rows cover two checks. A path with a forbidden form gets the character message,
    // whether or not such a folder exists, while a well-formed path that cannot be used gets the
    // other message.
    QTest::newRow("folder star") << "New" << "" << "/tmp/a*b" << badFolder;
    QTest::newRow("folder dot") << "New" << "" << "/tmp/x." << badFolder;
    QTest::newRow("empty folder") << "New" << "" << "" << badFolder;
    QTest::newRow("missing folder") << "New" << "" << "/nonexistent/tavrine" << missing;
    // "Songs" has only valid characters but is not an absolute path, and it is reported like a
    // missing folder.
    QTest::newRow("relative folder") << "New" << "" << "Songs" << missing;
}

void TestLibraryScreens::sourceDialogsRefuseBadInput()
{
    QFETCH(QString, name);
    QFETCH(QString, nameError);
    QFETCH(QString, folder);
    QFETCH(QString, folderError);

    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    library.start();
    Program program(platform);
    QVERIFY(program.start());
    program.globals().updateSettingsCache();
    // Taken after start-up, so that anything written while starting is not mistaken for a change
    // made by the refused entry.
    const QByteArray sources = test::readFile(platform.storeDirectory() + QStringLiteral("/sources.json"));

    program.push("SourcesPage.qml");
    QTRY_VERIFY(program.item(QStringLiteral("addSource")));
    program.click(QStringLiteral("addSource"));
    program.expectDialog(QStringLiteral("Enter New Source Name"));
    program.type(name);
    // A bad name keeps the first dialog open with its error. A good name leads on to the folder
    // dialog, where the row's folder is the one refused.
    if (!nameError.isEmpty()) {
        program.expectDialog(QStringLiteral("Enter New Source Name"), nameError);
        QCOMPARE(program.popups().dialogText(), name); // the entry stays for mending
    } else {
        program.expectDialog(QStringLiteral("Set local Tavrine Folder"));
        program.type(folder);
        program.expectDialog(QStringLiteral("Set local Tavrine Folder"), folderError);
    }
    // The first button cancels at either step. The file must then be byte for byte the same and
    // the library still hold its one source, so a good name followed by a bad folder leaves
    // nothing half added.
    program.click(QStringLiteral("firstButton")); // Cancel
    QTRY_VERIFY(!program.popups().isDialogOpen());
    QCOMPARE(test::readFile(platform.storeDirectory() + QStringLiteral("/sources.json")), sources);
    QCOMPARE(program.globals().library().sources.size(), 1);

    // The edit button refuses the same folders with a banner and changes nothing.
    if (!folderError.isEmpty()) {
        program.click(QStringLiteral("editSource:Band"));
        program.expectDialog(QStringLiteral("Change local Tavrine Folder"));
        QCOMPARE(program.popups().dialogText(), library.contentFolder());
        program.type(folder);
        QTRY_VERIFY(!program.popups().isDialogOpen());
        QCOMPARE(test::readFile(platform.storeDirectory() + QStringLiteral("/sources.json")), sources);
        QCOMPARE(program.globals().library().sources.first().dropboxFolder, library.contentFolder());
    }
}

// Points an existing source at another folder and syncs from the question that follows. "Old"
// belongs to the first folder and must be gone afterwards.
void TestLibraryScreens::retargetedSourceIsSyncedWhenAsked()
{
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    library.addSong({QStringLiteral("Old"), QByteArray("{title: Old}\n")});
    library.start();
    const QString moved = platform.documents.path() + QStringLiteral("/Moved");
    test::writeFile(moved + QStringLiteral("/New One.txt"), "{title: New One}\n");
    test::writeFile(moved + QStringLiteral("/New Two.txt"), "{title: New Two}\n");
    Program program(platform);
    QVERIFY(program.start());
    program.globals().updateSettingsCache();

    program.push("SourcesPage.qml");
    QTRY_VERIFY(program.item(QStringLiteral("editSource:Band")));
    program.click(QStringLiteral("editSource:Band"));
    program.expectDialog(QStringLiteral("Change local Tavrine Folder"));
    program.type(moved);
    program.expectDialog(QStringLiteral("Sync now?"));
    QVERIFY(program.popups().dialogContent().contains(QStringLiteral("'Band'")));
    program.click(QStringLiteral("firstButton")); // Sync
    QTRY_VERIFY(program.item(QStringLiteral("syncPage")));
    SyncPageManager& sync = program.app.services().get<SyncPageManager>();
    QTRY_VERIFY_WITH_TIMEOUT(sync.statusText().contains(QStringLiteral("saving files")) && !sync.syncing(), 20000);
    QStringList titles;
    for (const Song& song : program.globals().store()->content().songs)
        titles << song.title;
    // Sorted because the order in the store is not what is tested. The whole list is compared, so
    // a leftover "Old" fails just as a missing new song does.
    titles.sort();
    QCOMPARE(titles, test::strings({"New One", "New Two"}));
    program.app.navigation().pop();
}

void TestLibraryScreens::windowDrawsWhileALargeLibraryImports()
{
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    // Large enough that the sync is still running when the test looks at the window, the button
    // and the back action.
    const int count = 10000;
    // The number is padded to five digits, so i = 7 gives "Song 00007.txt". Title and artist are
    // the same in every file, which means the final count also shows that equal songs from
    // different files are not merged.
    for (int i = 0; i < count; ++i)
        test::writeFile(library.contentFolder() + QStringLiteral("/Song %1.txt").arg(i, 5, 10, QLatin1Char('0')),
                        "{title: Song}\n{artist: Band}\n[G]Line\n");
    library.start();
    Program program(platform);
    QVERIFY(program.start());
    SyncPageManager& sync = program.app.services().get<SyncPageManager>();

    // Frames the window shows while the import runs.
    int framesWhileSyncing = 0;
    int linesWhileSyncing = 0;
    // Connected before the sync is started so that no early frame is missed. Frames and status
    // lines outside the run are not counted, as they would say nothing about the window staying
    // alive during it.
    connect(&program.window, &QQuickWindow::frameSwapped, this, [&] {
        if (sync.syncing())
            ++framesWhileSyncing;
    });
    connect(&sync, &SyncPageManager::statusTextChanged, this, [&] {
        if (sync.syncing())
            ++linesWhileSyncing;
    });

    program.click(QStringLiteral("syncEntry"));
    // Waits for the run to begin. Without this, the later wait for syncing() to turn false could
    // pass before any work was done.
    QTRY_VERIFY(sync.syncing());
    QVERIFY(!program.item(QStringLiteral("syncAgainButton"))->isEnabled());
    // The back action is refused while the sync runs.
    QVERIFY(QMetaObject::invokeMethod(program.item(QStringLiteral("syncPage")), "close"));
    // The home screen and the sync page make 2. A depth of 1 would mean that the close request had
    // gone through during the import.
    QCOMPARE(program.app.navigation().depth(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!sync.syncing(), 100000);

    QCOMPARE(sync.result(), SyncResult::complete);
    QCOMPARE(program.globals().store()->content().songs.size(), count);
    // Low limits on purpose: they show that the event loop kept turning during the import without
    // depending on the machine's speed. The message prints the count when the check fails.
    QVERIFY2(framesWhileSyncing >= 3, qPrintable(QString::number(framesWhileSyncing)));
    QVERIFY(linesWhileSyncing >= 2); // the progress lines came while it ran
}

// Creates profiles from a shared file and from the clipboard, then renames, deletes and activates
// them. Later parts use the profiles made by earlier ones.
void TestLibraryScreens::profilesFromSharedFileAndClipboard()
{
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    library.start();

    // A profile shared in the content source's "Profiles" folder.
    Settings shared;
    shared.profileName = QStringLiteral("Stage");
    shared.textSize = 31;
    // The shared text carries the source by name, here "Band", because ids belong to one library
    // only. On import the name is turned back into a local id.
    test::writeFile(library.contentFolder() + QStringLiteral("/Profiles/Stage.txt"), shared.toClipboard(QStringLiteral("Band")));
    // Well-formed JSON with a wrong type: the text size is a word. This tests the check of the
    // values and not just the parsing.
    test::writeFile(library.contentFolder() + QStringLiteral("/Profiles/Broken.txt"), "{\"textSize\": \"big\"}");

    Program program(platform);
    QVERIFY(program.start());
    program.globals().updateSettingsCache();
    program.push("ProfilesPage.qml");
    QTRY_VERIFY(program.item(QStringLiteral("profileRow:Default")));

    // A file that is not a profile is refused and writes nothing.
    QVERIFY(program.item(QStringLiteral("addFromDropbox")));
    program.app.profilesObject()->addFromDropbox();
    QTRY_VERIFY(program.popups().isDialogOpen());
    // The entries read "source | file name without extension". The answers below are indexes into
    // this list, 0 for Broken and 1 for Stage, so a change of order changes what they pick.
    QCOMPARE(program.popups().dialogItems(), test::strings({"Band | Broken", "Band | Stage"}));
    program.popups().answer(0);
    QTRY_VERIFY(bannerTexts(program.popups()).contains(QStringLiteral("File cannot be read as a profile!")));
    QVERIFY(!program.popups().isDialogOpen());
    QCOMPARE(program.globals().profiles().profileNames, test::strings({"Default"}));

    QVERIFY(program.item(QStringLiteral("addFromDropbox")));
    program.app.profilesObject()->addFromDropbox();
    QTRY_VERIFY(program.popups().isDialogOpen());
    program.popups().answer(1);
    program.expectDialog(QStringLiteral("Enter Profile Name"));
    QCOMPARE(program.popups().dialogText(), QStringLiteral("Stage"));
    program.type(QStringLiteral("Stage"));
    QTRY_VERIFY(program.item(QStringLiteral("profileRow:Stage")));
    Settings expectedStage = shared;
    // "Band" was found in this library, and its source has id 1. All other fields must come
    // through as shared.
    expectedStage.source = 1;
    QCOMPARE(profileFile(platform, QStringLiteral("Stage")), expectedStage.toJson());

    // From the clipboard: its source is unknown here, so the profile has none (-1).
    Settings clip;
    clip.profileName = QStringLiteral("Clip");
    clip.textSize = 22;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(clip.toClipboard(QStringLiteral("Elsewhere"))));
    program.click(QStringLiteral("addProfile"));
    QTRY_VERIFY(program.popups().isDialogOpen());
    QCOMPARE(program.popups().dialogTitle(), QStringLiteral("Create Profile"));
    QCOMPARE(program.popups().dialogContent(), QStringLiteral("Use profile \"Clip\" from clipboard?"));
    program.click(QStringLiteral("firstButton")); // Yes
    program.expectDialog(QStringLiteral("Enter Profile Name"));
    // The spaces around the name must be trimmed: the row and the file looked up next are plain
    // "Clip".
    program.type(QStringLiteral("  Clip  "));
    QTRY_VERIFY(program.item(QStringLiteral("profileRow:Clip")));
    Settings expectedClip = clip;
    expectedClip.source = -1;
    QCOMPARE(profileFile(platform, QStringLiteral("Clip")), expectedClip.toJson());
    QVERIFY(program.globals().profiles().currentProfileName == QStringLiteral("Default")); // unchanged

    // Rename: an existing name is refused, then the new one replaces the file.
    program.click(QStringLiteral("renameProfile:Clip"));
    program.expectDialog(QStringLiteral("Enter New Name"));
    QCOMPARE(program.popups().dialogText(), QStringLiteral("Clip"));
    // "Stage" was created above, so it is taken. Here the dialog is expected without an error text
    // of its own but with the refused name still in the field.
    program.type(QStringLiteral("Stage"));
    program.expectDialog(QStringLiteral("Enter New Name"));
    QCOMPARE(program.popups().dialogText(), QStringLiteral("Stage"));
    program.type(QStringLiteral("Gig"));
    QTRY_VERIFY(program.item(QStringLiteral("profileRow:Gig")));
    QVERIFY(!QFile::exists(platform.profilesDirectory() + QStringLiteral("/Clip.json")));
    Settings expectedGig = expectedClip;
    // A rename may change the name alone. Text size and the missing source have to be carried over
    // into the new file.
    expectedGig.profileName = QStringLiteral("Gig");
    QCOMPARE(profileFile(platform, QStringLiteral("Gig")), expectedGig.toJson());

    // Delete: asked, then gone; the active profile is refused.
    program.click(QStringLiteral("deleteProfile:Gig"));
    QTRY_VERIFY(program.popups().isDialogOpen());
    QCOMPARE(program.popups().dialogTitle(), QStringLiteral("Delete Profile"));
    QCOMPARE(program.popups().dialogContent(), QStringLiteral("Really delete profile 'Gig'?"));
    program.click(QStringLiteral("secondButton"));
    QTRY_VERIFY(!QFile::exists(platform.profilesDirectory() + QStringLiteral("/Gig.json")));
    QCOMPARE(program.globals().profiles().profileNames, test::strings({"Default", "Stage"}));
    // Kept to compare after the attempt on the active profile. A dialog still opens for it, and
    // pressing the second button, which deleted "Gig" just before, must leave this file as it was.
    const QByteArray active = profileFile(platform, QStringLiteral("Default"));
    program.app.profilesObject()->remove(QStringLiteral("Default"));
    QTRY_VERIFY(program.popups().isDialogOpen());
    program.click(QStringLiteral("secondButton"));
    QTRY_VERIFY(!program.popups().isDialogOpen());
    QCOMPARE(profileFile(platform, QStringLiteral("Default")), active);

    // A tap on another profile makes it the active one.
    program.click(QStringLiteral("profileRow:Stage"));
    QTRY_COMPARE(program.globals().profiles().currentProfileName, QStringLiteral("Stage"));
    // 31 is the text size of the shared profile, so its settings were really loaded and not only
    // the current name switched.
    QCOMPARE(program.globals().profiles().settings.textSize, 31);
}

// A profile name becomes a file name in the profiles folder, so "a/b" would point into a
// subfolder. "Default" is already there on a fresh platform, which is why the test needs no
// library fixture.
void TestLibraryScreens::profileNamesAreChecked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    const QString bad = QStringLiteral("Please use only valid profile name characters!");
    QTest::newRow("slash") << "a/b" << bad;
    QTest::newRow("dot dot") << ".." << bad;
    QTest::newRow("trailing dot") << "Live." << bad;
    QTest::newRow("spaces only") << "   " << bad;
    QTest::newRow("star") << "Li*ve" << bad;
    QTest::newRow("existing") << "Default" << "Please choose a profile name that doesn't already exist";
}

void TestLibraryScreens::profileNamesAreChecked()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    test::FakePlatform platform;
    Program program(platform);
    QVERIFY(program.start());
    // The clipboard outlives a single test. A profile left on it by an earlier one would bring up
    // the question about using it, and the name dialog would not come first.
    QGuiApplication::clipboard()->setText(QStringLiteral("not a profile"));
    // Listed after start-up so that files created while starting are included. The same list at
    // the end shows that no refused name left a file behind.
    const QStringList before = QDir(platform.profilesDirectory()).entryList(QDir::Files);

    program.push("ProfilesPage.qml");
    QTRY_VERIFY(program.item(QStringLiteral("addProfile")));
    program.click(QStringLiteral("addProfile"));
    program.expectDialog(QStringLiteral("Enter Profile Name")); // no clipboard question
    program.type(name);
    program.expectDialog(QStringLiteral("Enter Profile Name"), error);
    program.click(QStringLiteral("firstButton"));
    QTRY_VERIFY(!program.popups().isDialogOpen());
    QCOMPARE(QDir(platform.profilesDirectory()).entryList(QDir::Files), before);
}

TAVRINE_TEST_MAIN(TestLibraryScreens)
#include "tst_library_screens.moc"
