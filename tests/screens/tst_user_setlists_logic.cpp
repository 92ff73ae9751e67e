// The setlists the user makes in Tavrine, without a window: the name dialog's rules, the
// editor's entries saved in order and read back byte for byte, a song that left the library,
// a sync that leaves them alone, the title bar's delete and copy to the song files.
#include "core/app/service_registry.h"
#include "core/library/content_import.h"
#include "core/library/user_setlists.h"
#include "core/messages/popup_host.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/screens/setlist_editor_logic.h"
#include "core/screens/sync_page_logic.h"
#include "core/screens/user_setlists_logic.h"
#include "core/state/global_data_manager.h"
#include "support/fake_link_services.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/recording_home_view.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace tavrine;

namespace {

void ignoreLine(const QString&) {}

// Lets a test start a coroutine and go on to answer its dialogs. A QCoro task runs at once up to
// its first suspension, so *done can already be true when this returns. The callers drop the
// returned task, which does not stop the coroutine; `done` must stay valid until the task has
// ended.
QCoro::Task<> finish(QCoro::Task<> task, bool* done)
{
    co_await std::move(task);
    *done = true;
}

// "kind:title" for every entry of `list`.
QStringList entryTexts(const Setlist& list)
{
    QStringList texts;
    for (const SetlistItem& item : list.items) {
        const char* kind = item.type == ItemType::song ? "song" : item.type == ItemType::section ? "section" : "instruction";
        texts << QString::fromLatin1(kind) + QLatin1Char(':') + item.title;
    }
    return texts;
}

// Titles only, in row order. A section and a note with the same text look alike here, so tests
// that care about the kind check the saved file or entryTexts() as well.
QStringList editorTitles(const SetlistEntryModel& model)
{
    QStringList titles;
    for (const SetlistEntryModel::Row& row : model.rows())
        titles << row.title;
    return titles;
}

} // namespace

// Drives UserSetlistsManager and SetlistEditorManager through their coroutines, with a PopupHost
// whose dialogs the tests answer themselves. Qt Test calls init() and cleanup() around every test
// and every data row, so each one starts with newly built managers and the user's one setlist,
// "Mine".
class TestUserSetlistsLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void nameRules_data();
    void nameRules();
    void entriesSavedInOrderAndReadBackByteForByte();
    void leavingWithUnsavedChangesAsks_data();
    void leavingWithUnsavedChangesAsks();
    void missingSongShowsAsInstruction();
    void syncKeepsTheUsersSetlists();
    void shownSetlistPlaysWithTheLibrarysSongs();
    void deleteAsksFirst();
    void copyToSongFilesAsksBeforeReplacing();

private:
    // The user's setlists lie under the platform's home directory, apart from the library's
    // content folder that the sync reads. Needs m_platform, so it can be called only between
    // init() and cleanup().
    QString userFile(const QString& name) const { return m_platform->homeDirectory() + "/Setlists/" + name + ".txt"; }
    // Answers the open dialog with `answer` after typing `text` into its field.
    void answer(const QVariant& answer, const QString& text = {});

    // Declared in the order init() builds them: the later objects are built on the earlier ones,
    // so they have to go in reverse.
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<test::LibraryFixture> m_library;
    std::unique_ptr<ServiceRegistry> m_services;
    std::unique_ptr<PopupHost> m_popups;
    std::unique_ptr<SetlistEditorManager> m_editor;
    std::unique_ptr<UserSetlistsManager> m_setlists;
    // Drives the popup host only; init() hands the services a clock of their own.
    test::ManualClock m_clock;
    // init() assigns a fresh value to this one object, so the address given to HomePageManager
    // stays valid through the test.
    test::RecordingView m_view;
    // Not owned: it is fetched from m_services and must not be used once cleanup() has reset them.
    GlobalDataManager* m_globals = nullptr;
    // How often the editor was asked to open. It stays 0 when the name dialog is cancelled.
    int m_editorOpened = 0;
    // What the user does while the editor is shown.
    std::function<void()> m_inEditor;
};

void TestUserSetlistsLogic::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    test::registerFakeLinkServices(*m_platform);
    m_library = std::make_unique<test::LibraryFixture>(*m_platform);
    // Alpha and the accented song have artists, the other two have none. The accents in both title
    // and artist let the tests check searching, the UTF-8 file and the subtitle of a shown entry.
    m_library->addSong({QStringLiteral("Alpha"), test::songText("Alpha", 4), QStringLiteral("Ann")})
        .addSong({QStringLiteral("Bravo"), test::songText("Bravo", 4)})
        .addSong({QStringLiteral("Charlie"), test::songText("Charlie", 4)})
        .addSong({QStringLiteral("\u00C9mile"), test::songText("\u00C9mile", 4), QStringLiteral("Zo\u00E9")})
        .addSetlist(QStringLiteral("Gig"), {test::setlistEntry("Alpha")});
    // Written before UserSetlistsManager is built, because tests call showAt(0) or show("Mine")
    // without a refresh() first. It holds song, instruction, song, so Charlie is row 0 and Alpha
    // is row 2.
    test::writeFile(userFile(QStringLiteral("Mine")), QByteArray("Charlie\n- count in -\nAlpha\n"));
    m_services = m_library->start(std::make_unique<test::ManualClock>());
    m_globals = &m_services->get<GlobalDataManager>();
    m_view = test::RecordingView();
    m_view.globals = m_globals;
    m_services->get<HomePageManager>().setView(&m_view);
    m_popups = std::make_unique<PopupHost>(m_clock, nullptr);
    m_editor = std::make_unique<SetlistEditorManager>(*m_globals);
    // The editor and the setlists manager share one popup host, so answer() reaches the dialogs of
    // both.
    m_editor->setPopups(m_popups.get());
    m_setlists = std::make_unique<UserSetlistsManager>(*m_globals, m_services->get<HomePageManager>(),
                                                       m_services->get<LinkConnections>(), *m_editor);
    m_setlists->setPopups(m_popups.get());
    m_editorOpened = 0;
    m_inEditor = {};
    // Takes the place of the editor page. The coroutine never suspends, so newSetlistSteps() gets
    // past the opening at once and the test can look at the state that m_editor was left in.
    m_setlists->setEditorOpener([this]() -> QCoro::Task<> {
        ++m_editorOpened;
        if (m_inEditor)
            m_inEditor();
        co_return;
    });
}

void TestUserSetlistsLogic::cleanup()
{
    // The reverse of init(): m_setlists was given references to the editor and to managers of
    // m_services, and the library fixture was built on the platform, so each user goes before what
    // it uses.
    m_setlists.reset();
    m_editor.reset();
    m_popups.reset();
    m_services.reset();
    m_library.reset();
    m_platform.reset();
}

void TestUserSetlistsLogic::answer(const QVariant& answer, const QString& text)
{
    // The dialog is opened by a coroutine and may need the event loop first, so this waits for it.
    // On a timeout the macro returns from this helper only; the calling test goes on and fails at
    // its own next check.
    QTRY_VERIFY(m_popups->isDialogOpen());
    // Null, the default, means that nothing is typed. An empty string that is not null is still
    // typed, which is what the "empty" row of nameRules needs.
    if (!text.isNull())
        m_popups->setDialogText(text);
    m_popups->answer(answer);
}

void TestUserSetlistsLogic::nameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error"); // "" when the name is taken
    QTest::addColumn<QString>("name");  // the setlist the editor opens on

    const QString empty = QStringLiteral("Please enter a name for the setlist");
    const QString separator = QStringLiteral("A setlist name cannot contain \"/\" or \"\\\"");
    const QString taken = QStringLiteral("There is already a setlist with this name");
    QTest::newRow("empty") << "" << empty << "";
    QTest::newRow("blanks only") << "   " << empty << "";
    QTest::newRow("slash") << "Fri/Sat" << separator << "";
    QTest::newRow("backslash") << "Fri\\Sat" << separator << "";
    // "Gig" is taken, but the text as typed breaks the separator rule, and that is the message
    // expected.
    QTest::newRow("slash and taken") << "Gig/" << separator << "";
    QTest::newRow("setlist of the source") << "Gig" << taken << "";
    QTest::newRow("setlist of the user") << "Mine" << taken << "";
    // The name is trimmed before it is compared: " Mine " becomes "Mine", which exists.
    QTest::newRow("taken after trimming") << " Mine " << taken << "";
    // No setlist file has this name; it is the name of the home screen's list of the whole
    // library, so it is refused too.
    QTest::newRow("all songs") << "All Songs" << taken << "";
    QTest::newRow("plain") << "Friday" << "" << "Friday";
    QTest::newRow("trimmed") << "  Friday Late " << "" << "Friday Late";
    // Names are compared with their letter case, so "gig" may stand beside "Gig".
    QTest::newRow("other letter case") << "gig" << "" << "gig";
    // The part after the dot belongs to the name and must not be cut off like a file suffix.
    QTest::newRow("dots and accents") << "Caf\u00E9 1.2" << "" << "Caf\u00E9 1.2";
}

void TestUserSetlistsLogic::nameRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, name);

    bool done = false;
    // Runs up to the name dialog and waits there; the answers given below carry it to its end.
    finish(m_setlists->newSetlistSteps(), &done);
    QTRY_VERIFY(m_popups->isDialogOpen());
    QCOMPARE(m_popups->dialogTitle(), QStringLiteral("New Setlist"));
    QCOMPARE(m_popups->dialogHint(), QStringLiteral("Setlist name"));
    QCOMPARE(m_popups->dialogError(), QString());
    answer(QStringLiteral("OK"), typed);
    if (!error.isEmpty()) {
        // The dialog comes back with what was typed and says which rule failed.
        QTRY_VERIFY(m_popups->isDialogOpen());
        QCOMPARE(m_popups->dialogError(), error);
        QCOMPARE(m_popups->dialogText(), typed);
        // No text is passed, so the field keeps what was typed. Cancel ends the steps; without it
        // `done` would stay false.
        answer(QStringLiteral("Cancel"));
        QTRY_VERIFY(done);
        QCOMPARE(m_editorOpened, 0);
        return;
    }
    QTRY_VERIFY(done);
    QCOMPARE(m_editorOpened, 1);
    // The editor gets the trimmed name: "  Friday Late " opens it on "Friday Late".
    QCOMPARE(m_editor->name(), name);
    QCOMPARE(m_editor->title(), QStringLiteral("Edit Setlist - ") + name);
    QCOMPARE(m_editor->entries()->count(), 0);
    // Nothing is written until the user saves.
    QVERIFY(!QFile::exists(userFile(name)));
}

void TestUserSetlistsLogic::entriesSavedInOrderAndReadBackByteForByte()
{
    // The second argument is true for a setlist that is only now being made and false, further
    // down, for one read from its file.
    QVERIFY(m_editor->begin(QStringLiteral("Friday"), true));
    // The search ignores letter case: of the four songs only Bravo matches "bRa".
    m_editor->setSongQuery(QStringLiteral("bRa"));
    QCOMPARE(m_editor->resultCount(), 1);
    m_editor->addSong(0);
    // Adding a song clears the query, ready for the next search.
    QCOMPARE(m_editor->songQuery(), QString());
    // The blanks around the text are dropped; the entry is "Set 2".
    m_editor->appendSection(QStringLiteral(" Set 2 "));
    m_editor->setSongQuery(QStringLiteral("zo\u00E9")); // by artist
    QCOMPARE(m_editor->resultCount(), 1);
    m_editor->addSong(0);
    m_editor->appendNote(QStringLiteral("tune down"));
    m_editor->appendNote(QStringLiteral("   ")); // nothing to add
    m_editor->setSongQuery(QStringLiteral("a")); // one character finds nothing, as on the search screen
    QCOMPARE(m_editor->resultCount(), 0);
    // With no results there is no row 0, so this must add nothing. The five titles compared below
    // would show a sixth entry.
    m_editor->addSong(0);
    m_editor->setSongQuery(QStringLiteral("alpha"));
    m_editor->addSong(0);
    QCOMPARE(editorTitles(*m_editor->entries()),
             (QStringList{"Bravo", "Set 2", "\u00C9mile", "tune down", "Alpha"}));

    // Alpha to the top, the note below the section, then Bravo removed.
    m_editor->moveEntry(4, 0);
    m_editor->moveDown(4);
    m_editor->moveUp(4);
    m_editor->moveUp(0);
    m_editor->moveDown(3);
    m_editor->moveUp(4);
    m_editor->remove(1);
    QCOMPARE(editorTitles(*m_editor->entries()), (QStringList{"Alpha", "Set 2", "tune down", "\u00C9mile"}));
    QVERIFY(m_editor->modified());

    QVERIFY(m_editor->save());
    QVERIFY(!m_editor->modified());
    // One entry to a line, each line ended by a newline: a song by its bare name, a section as
    // "--- text ---", a note as "- text -", all in UTF-8.
    const QByteArray expected = QStringLiteral("Alpha\n--- Set 2 ---\n- tune down -\n\u00C9mile\n").toUtf8();
    QCOMPARE(test::readFile(userFile(QStringLiteral("Friday"))), expected);

    // Read back into the editor and saved again unchanged: the same bytes.
    QVERIFY(m_editor->begin(QStringLiteral("Friday"), false));
    // Loading the entries must not count as a change, or leaving the editor would ask about saving
    // at once.
    QVERIFY(!m_editor->modified());
    QCOMPARE(editorTitles(*m_editor->entries()), (QStringList{"Alpha", "Set 2", "tune down", "\u00C9mile"}));
    QVERIFY(m_editor->save());
    QCOMPARE(test::readFile(userFile(QStringLiteral("Friday"))), expected);

    // Shown on the home screen, in the same order with the songs' titles and artists.
    m_setlists->show(QStringLiteral("Friday"));
    QCOMPARE(m_globals->library().currentList.name, QStringLiteral("Friday"));
    QCOMPARE(entryTexts(m_globals->library().currentList),
             (QStringList{"song:Alpha", "section:Set 2", "instruction:tune down", "song:\u00C9mile"}));
    QCOMPARE(m_globals->library().currentList.items.at(3).subtitle, QStringLiteral("Zo\u00E9"));
}

void TestUserSetlistsLogic::leavingWithUnsavedChangesAsks_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer"); // -1 dismissed, 1 discard, 2 save
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("file");
    // The same bytes that init() writes to "Mine"; removing row 0, Charlie, gives `after`.
    const QByteArray before("Charlie\n- count in -\nAlpha\n");
    const QByteArray after("- count in -\nAlpha\n");
    // No dialog opens in this row, so its answer 0 is never used.
    QTest::newRow("no changes: leaves at once") << false << 0 << true << before;
    QTest::newRow("dismissed: stays") << true << -1 << false << before;
    QTest::newRow("discard") << true << 1 << true << before;
    QTest::newRow("save") << true << 2 << true << after;
}

void TestUserSetlistsLogic::leavingWithUnsavedChangesAsks()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QByteArray, file);

    QVERIFY(m_editor->begin(QStringLiteral("Mine"), false));
    if (change)
        m_editor->remove(0);
    int closed = 0;
    // init() builds a new editor for every row, and the connection ends with the old one, so the
    // reference to the local `closed` is not called after this function.
    connect(m_editor.get(), &SetlistEditorManager::closeRequested, this, [&closed] { ++closed; });
    bool done = false;
    finish(m_editor->goBackSteps(), &done);
    // Without changes no dialog may open: the steps would wait for an answer that nobody gives,
    // and the wait for `done` would fail.
    if (change) {
        QTRY_VERIFY(m_popups->isDialogOpen());
        QCOMPARE(m_popups->dialogTitle(), QStringLiteral("Unsaved Changes"));
        // The fetched column `answer` hides the member function of the same name, hence this->.
        this->answer(answer);
    }
    QTRY_VERIFY(done);
    QCOMPARE(closed, closes ? 1 : 0);
    QCOMPARE(test::readFile(userFile(QStringLiteral("Mine"))), file);
}

void TestUserSetlistsLogic::missingSongShowsAsInstruction()
{
    test::writeFile(userFile(QStringLiteral("Old")), QByteArray("Alpha\nGone Song\n\n--- Set 2 ---\n"));
    // The file was written after the manager was built, so the list of names has to be read again.
    // It holds the user's setlists only: the library's "Gig" is not among them.
    m_setlists->refresh();
    QCOMPARE(m_setlists->names()->names(), (QStringList{"Mine", "Old"}));

    m_setlists->show(QStringLiteral("Old"));
    QCOMPARE(entryTexts(m_globals->library().currentList),
             (QStringList{"song:Alpha", "instruction:missing: Gone Song", "instruction:", "section:Set 2"}));

    // The editor shows it the same way and keeps the song's name: saved unchanged, the file
    // still names the song (as the format writes an empty line: an empty instruction).
    QVERIFY(m_editor->begin(QStringLiteral("Old"), false));
    QCOMPARE(editorTitles(*m_editor->entries()), (QStringList{"Alpha", "missing: Gone Song", "", "Set 2"}));
    // The row carries the loss as a flag. "missing: " is only part of the shown title and must not
    // get into the file, where the line stays "Gone Song".
    QVERIFY(m_editor->entries()->rows().at(1).missing);
    QVERIFY(m_editor->save());
    QCOMPARE(test::readFile(userFile(QStringLiteral("Old"))), QByteArray("Alpha\nGone Song\n-  -\n--- Set 2 ---\n"));
}

void TestUserSetlistsLogic::syncKeepsTheUsersSetlists()
{
    const QByteArray mine = test::readFile(userFile(QStringLiteral("Mine")));
    // Alpha's file goes and a new song comes before the sync: the songs are numbered afresh.
    QVERIFY(QFile::remove(m_library->contentFolder() + QStringLiteral("/Alpha.txt")));
    test::writeFile(m_library->contentFolder() + QStringLiteral("/Aardvark.txt"), test::songText("Aardvark", 4));

    SyncPageManager& sync = m_services->get<SyncPageManager>();
    // waitFor() runs an event loop until the sync has ended, so the code below sees its result.
    QCOMPARE(QCoro::waitFor(sync.syncAll(ignoreLine, ignoreLine)), SyncResult::complete);
    // Comes after the sync and before the list is shown, since the entries are matched to the
    // library's songs when show() builds the list.
    m_globals->updateContent(false);

    QCOMPARE(test::readFile(userFile(QStringLiteral("Mine"))), mine);
    m_setlists->refresh();
    QCOMPARE(m_setlists->names()->names(), QStringList{"Mine"});
    m_setlists->show(QStringLiteral("Mine"));
    // Nothing in the file has changed, but Alpha's song is gone, so its line is now shown as a
    // missing song.
    QCOMPARE(entryTexts(m_globals->library().currentList),
             (QStringList{"song:Charlie", "instruction:count in", "instruction:missing: Alpha"}));
    const Song charlie = m_globals->store()->getSongByFilename(QStringLiteral("Charlie"));
    // An id of -1 means that no song was found. Without this check, two failed lookups could
    // compare equal below.
    QVERIFY(charlie.id != -1);
    QCOMPARE(m_globals->library().currentList.items.at(0).songID, charlie.id);
}

void TestUserSetlistsLogic::shownSetlistPlaysWithTheLibrarysSongs()
{
    HomePageManager& home = m_services->get<HomePageManager>();
    QVERIFY(!m_setlists->shown());
    // Row 0 of the user's own names, which is "Mine", the only one.
    m_setlists->showAt(0);
    QVERIFY(m_setlists->shown());
    QCOMPARE(m_setlists->shownName(), QStringLiteral("Mine"));
    QCOMPARE(home.listTitle(), QStringLiteral("Mine"));
    // The song page opens on the row of the shown list and finds the songs by file name, as a
    // TL Connect master names them.
    QCOMPARE(m_globals->findSongFileNameInSetlist(QStringLiteral("Alpha")), 2);
    // The id stored in the row has to lead back to the file name, since the setlist's file knows
    // its songs by name alone.
    QCOMPARE(m_globals->getSongFileNameForID(m_globals->library().currentList.items.at(0).songID), QStringLiteral("Charlie"));

    // Any other list ends the title bar's actions on it.
    home.loadSetlistAt(0);
    QVERIFY(!m_setlists->shown());
    m_setlists->show(QStringLiteral("Mine"));
    // Returns false and still brings back the list of all songs, which also ends the shown state.
    QVERIFY(home.backRequested() == false);
    QCOMPARE(m_globals->library().currentList.name, QStringLiteral("All Songs"));
    QVERIFY(!m_setlists->shown());
}

void TestUserSetlistsLogic::deleteAsksFirst()
{
    m_setlists->show(QStringLiteral("Mine"));
    bool done = false;
    finish(m_setlists->deleteSteps(QStringLiteral("Mine")), &done);
    QTRY_VERIFY(m_popups->isDialogOpen());
    QCOMPARE(m_popups->dialogTitle(), QStringLiteral("Delete Setlist"));
    // The buttons are answered by number, 1 for the first and 2 for the second.
    answer(1); // Cancel
    QTRY_VERIFY(done);
    QVERIFY(QFile::exists(userFile(QStringLiteral("Mine"))));
    QVERIFY(m_setlists->shown());

    // Reset before the second run; the true left by the first would let the wait below pass at
    // once.
    done = false;
    finish(m_setlists->deleteSteps(QStringLiteral("Mine")), &done);
    answer(2); // OK
    QTRY_VERIFY(done);
    QVERIFY(!QFile::exists(userFile(QStringLiteral("Mine"))));
    // The names are up to date without a refresh() from the test, and the home screen leaves the
    // deleted list for "All Songs".
    QCOMPARE(m_setlists->names()->count(), 0);
    QCOMPARE(m_globals->library().currentList.name, QStringLiteral("All Songs"));
    QVERIFY(!m_setlists->shown());
}

void TestUserSetlistsLogic::copyToSongFilesAsksBeforeReplacing()
{
    // The copy goes into the library's content folder, not into the user's folder that userFile()
    // names.
    const QString folder = m_library->contentFolder() + QStringLiteral("/Setlists");
    const QByteArray mine = test::readFile(userFile(QStringLiteral("Mine")));
    m_setlists->show(QStringLiteral("Mine"));

    bool done = false;
    finish(m_setlists->copySteps(QStringLiteral("Mine")), &done);
    QTRY_VERIFY(done);
    // No file with this name is there yet, so the copy is made without a question.
    QVERIFY(!m_popups->isDialogOpen());
    QCOMPARE(test::readFile(folder + QStringLiteral("/Mine.txt")), mine);

    // A file the import reads as the same setlist, in another letter case: asked, kept on
    // Cancel, replaced in place (no second file) on Replace.
    QVERIFY(QFile::remove(folder + QStringLiteral("/Mine.txt")));
    test::writeFile(folder + QStringLiteral("/Mine.TXT"), QByteArray("Bravo\n"));
    // The order matters: 1 (Cancel) leaves "Bravo" in place, so 2 (Replace) still finds a file
    // with other contents to ask about.
    for (const int choice : {1, 2}) {
        done = false;
        finish(m_setlists->copySteps(QStringLiteral("Mine")), &done);
        QTRY_VERIFY(m_popups->isDialogOpen());
        QCOMPARE(m_popups->secondOption(), QStringLiteral("Replace"));
        answer(choice);
        QTRY_VERIFY(done);
        QCOMPARE(test::readFile(folder + QStringLiteral("/Mine.TXT")), choice == 1 ? QByteArray("Bravo\n") : mine);
    }
    // Compares the whole folder, so a second "Mine.txt" beside "Mine.TXT" would fail here.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Mine.TXT"});

    // Imported from the song files, it is the same list.
    const Setlist own = m_globals->library().currentList;
    SyncPageManager& sync = m_services->get<SyncPageManager>();
    QCOMPARE(QCoro::waitFor(sync.syncAll(ignoreLine, ignoreLine)), SyncResult::complete);
    m_globals->updateContent(false);
    // The position among the names is used as the index into library().setlists, so both have to
    // be in the same order. indexOf() gives -1 when the import did not bring the setlist in.
    const qsizetype index = m_globals->getSetlistNames().indexOf(QStringLiteral("Mine"));
    QVERIFY(index >= 0);
    // Replaces currentList; `own` is a copy and still holds the user's list to compare with. Only
    // kinds and titles are compared, not the ids.
    m_globals->loadSetlist(m_globals->library().setlists.at(index).id);
    QCOMPARE(entryTexts(m_globals->library().currentList), entryTexts(own));
}

TAVRINE_TEST_GUILESS_MAIN(TestUserSetlistsLogic)
#include "tst_user_setlists_logic.moc"
