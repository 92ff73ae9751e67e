/*
 * Runs live reload against a library on disk and checks that edits to its files reach the store,
 * the home list and the song on screen. Each test starts from a fixture of two songs, changes
 * files under the content folder and then steps through two kinds of time: real time, in which the
 * file watcher's events arrive, and a manual clock, which must be moved past the quiet time before
 * a reload starts. The page engine, the home page and the reload work on one set of services, so
 * init builds them from the bottom up and cleanup takes them down in the opposite order.
 */
#include "core/app/live_reload.h"
#include "core/app/service_registry.h"
#include "core/library/memory_database.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/home_page_logic.h"
#include "core/state/global_data_manager.h"
#include "core/util/json.h"
#include "support/fake_link_services.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

using namespace tavrine;

namespace {

// Upper bound for each real-time wait. The waits end as soon as their condition holds, so only a
// failing run spends the full ten seconds.
constexpr int kWaitMs = 10000;

// Every text on the song's lines, one line a row.
QString shownText(const PrompterSong& song)
{
    QStringList rows;
    for (const PrompterLine& line : song.lines) {
        QString row;
        for (const PrompterBlock& block : line.blocks)
            row += block.text;
        rows << row;
    }
    return rows.join(QLatin1Char('\n'));
}

QStringList titles(const Setlist& list)
{
    QStringList out;
    for (const SetlistItem& item : list.items)
        out << item.title;
    return out;
}

// Saves as most editors do: a temporary file beside the song, renamed over it.
bool saveByRename(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes beside the target, and commit renames the result over it; if open or write
    // fails, commit is not reached and the old file stays. Afterwards the path names a different
    // file from the one that was there before.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Saves as a simple editor does: the file itself truncated and written.
bool saveInPlace(const QString& path, const QByteArray& bytes)
{
    // The file keeps its identity and is empty for a moment between the truncation and the write.
    // Bytes still in QFile's buffer are flushed when the local object is destroyed at the return.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test calls init before and cleanup after each data row as well as each test, so every row has
// a library, a clock and a reload count of its own.
class TestLiveReload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shownSongKeepsItsPlaceAfterItsFileChanges_data();
    void shownSongKeepsItsPlaceAfterItsFileChanges();
    void changedFilesReachTheLibrary_data();
    void changedFilesReachTheLibrary();
    void damagedFileLeavesTheLibraryAsItWas();
    void onlyFilesTheImportReadsStartAReload_data();
    void onlyFilesTheImportReadsStartAReload();

private:
    // The name is relative to the content folder and may hold a subfolder, as "Setlists/Gig.txt"
    // does.
    QString contentPath(const QString& name) const { return m_globals->library().sourceFolder + QLatin1Char('/') + name; }
    // Waits for the watcher to see the edit, lets the quiet time pass and waits for the
    // reload it starts to end.
    bool reloadAfterEdit();
    QStringList homeTitles() const { return titles(m_home->list()->list()); }

    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<ServiceRegistry> m_services;
    // The raw pointers are borrowed: the clock is handed to library.start in init, and the other
    // three refer to objects held by m_services. They must not be used between cleanup and the
    // next init.
    test::ManualClock* m_clock = nullptr;
    GlobalDataManager* m_globals = nullptr;
    SongPageManager* m_engine = nullptr;
    HomePageManager* m_home = nullptr;
    // Built on the managers and the clock above, so it has to go before m_services does; cleanup
    // resets it first, and the declaration order gives the same result on destruction.
    std::unique_ptr<LiveReload> m_reload;
    QStringList m_alerts;
};

void TestLiveReload::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    test::registerFakeLinkServices(*m_platform);
    test::LibraryFixture library(*m_platform);
    library.addSong({QStringLiteral("Alpha"), test::songText("Alpha", 200)});
    library.addSong({QStringLiteral("Beta"), test::songText("Beta", 10)});
    auto clock = std::make_unique<test::ManualClock>();
    // Taken before the move in the next statement, after which the unique_ptr is null.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    m_engine = &m_services->get<SongPageManager>();
    // Set before a song page is initialised, so that the page scrolls only when a test ticks it.
    // The cast to ManualFrameTicker in the playing test relies on this factory.
    m_engine->setFrameTickerFactory([] { return std::make_unique<test::ManualFrameTicker>(); });
    m_home = &m_services->get<HomePageManager>();
    m_home->loadAllSongs();
    QCOMPARE(homeTitles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    m_alerts.clear();
    m_reload = std::make_unique<LiveReload>(*m_globals, *m_engine, *m_home, *m_clock);
    m_reload->setAlert([this](const QString& text) { m_alerts << text; });
    m_reload->start();
    // Confirms the watch is in place before a test edits anything. Without this an unwatched
    // folder would show up only later, as a wait that times out.
    QVERIFY(m_reload->watcher().watchedPaths().contains(contentPath(QStringLiteral("Alpha.txt"))));
}

void TestLiveReload::cleanup()
{
    // The page is closed while the services it uses still stand. The reload follows, then the
    // services it was given, and the platform under them all comes last.
    if (m_engine)
        m_engine->disposeSongPage();
    m_reload.reset();
    m_services.reset();
    m_platform.reset();
}

bool TestLiveReload::reloadAfterEdit()
{
    // The spy exists before the event loop runs again, so a reload that ends quickly is still
    // counted.
    QSignalSpy reloaded(m_reload.get(), &LiveReload::reloaded);
    // The watcher's events are delivered by the event loop that qWaitFor runs. A false return here
    // means the edit was never noticed, not that the reload failed.
    if (!QTest::qWaitFor([this] { return m_reload->watcher().changePending(); }, kWaitMs))
        return false;
    // The quiet time is measured on the manual clock, which stands still during the wait above.
    // One step of exactly that length ends it.
    m_clock->advance(ContentWatcher::kQuietTime.count());
    // Both conditions are needed: the signal shows that a reload took place, and reloading() being
    // false shows that none is still at work when the caller compares the library.
    return QTest::qWaitFor([&] { return !reloaded.isEmpty() && !m_reload->reloading(); }, kWaitMs);
}

void TestLiveReload::shownSongKeepsItsPlaceAfterItsFileChanges_data()
{
    QTest::addColumn<bool>("byRename");
    QTest::newRow("saved by rename") << true;
    QTest::newRow("saved in place") << false;
}

// The song on screen is translated again and goes on from where it was, still playing.
void TestLiveReload::shownSongKeepsItsPlaceAfterItsFileChanges()
{
    QFETCH(bool, byRename);
    // Counts from before the first load, so the later check for exactly one signal also shows that
    // opening the page does not count as a remake.
    QSignalSpy remade(m_engine, &SongPageManager::songRemade);
    m_engine->setQueue({m_globals->library().currentList, 0, false});
    m_engine->initSongPage();
    m_engine->setViewSize(QSizeF(800, 600));
    QTRY_VERIFY_WITH_TIMEOUT(m_engine->songLoaded(), kWaitMs);
    QCOMPARE(m_engine->song().title, QStringLiteral("Alpha"));
    QCoro::Task<> play = m_engine->doAction(ActionTypes::play);
    QTRY_VERIFY_WITH_TIMEOUT(play.isReady(), kWaitMs);
    auto* ticker = static_cast<test::ManualFrameTicker*>(m_engine->scrollTicker());
    // Clock and ticker move together in steps of 16. The loop stops once the position reaches 400,
    // and after 3000 steps (48000 on the clock) at the latest, so a page that does not scroll
    // fails the checks below instead of hanging.
    for (int i = 0; i < 3000 && m_engine->position() < 400; ++i) {
        m_clock->advance(16);
        ticker->tick(16);
    }
    QVERIFY(m_engine->isPlaying());
    const double position = m_engine->position();
    QVERIFY(position >= 400);
    // The words are absent beforehand, so finding them later can only come from the edited file.
    QVERIFY(!shownText(m_engine->song()).contains(QLatin1String("edited beside")));

    QByteArray text = test::songText("Alpha", 200);
    // Relies on songText writing this duration line. If it did not, replace would leave the text
    // as it was and the wait for the new words would time out.
    text.replace("{duration: 60}\n", "{duration: 60}\n[C]edited beside the stage\n");
    const QString path = contentPath(QStringLiteral("Alpha.txt"));
    QVERIFY(byRename ? saveByRename(path, text) : saveInPlace(path, text));
    QVERIFY(reloadAfterEdit());

    QTRY_VERIFY_WITH_TIMEOUT(shownText(m_engine->song()).contains(QLatin1String("edited beside the stage")), kWaitMs);
    QCOMPARE(m_engine->song().title, QStringLiteral("Alpha"));
    // The view draws the new model when it hears of it.
    QCOMPARE(remade.size(), 1);
    QCOMPARE(m_engine->entryIndex(), 0);
    // An exact comparison is possible because reloadAfterEdit moves the clock but never ticks the
    // ticker, so nothing has scrolled the page meanwhile.
    QCOMPARE(m_engine->position(), position);
    QVERIFY(m_engine->isPlaying());
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    // The page's entry points at the song of the library read again.
    QCOMPARE(m_engine->setlist().items.at(0).songID, m_globals->store()->getSongByFilename(QStringLiteral("Alpha")).id);
    // The ticker is the object fetched before the edit, so this step also needs the engine to keep
    // its ticker when it remakes the song.
    m_clock->advance(16);
    ticker->tick(16);
    QVERIFY(m_engine->position() > position);

    // The watch holds after the save, whichever way the next one goes.
    text.replace("edited beside the stage", "edited a second time");
    QVERIFY(byRename ? saveInPlace(path, text) : saveByRename(path, text));
    QVERIFY(reloadAfterEdit());
    QTRY_VERIFY_WITH_TIMEOUT(shownText(m_engine->song()).contains(QLatin1String("edited a second time")), kWaitMs);
    QVERIFY(m_engine->isPlaying());
    QVERIFY(m_alerts.isEmpty());
}

void TestLiveReload::changedFilesReachTheLibrary_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is removed
    QTest::addColumn<QStringList>("homeList");
    QTest::addColumn<QStringList>("setlists");
    QTest::addColumn<bool>("betaMapped");

    const QString alpha = QStringLiteral("Alpha");
    const QString beta = QStringLiteral("Beta");
    QTest::newRow("song added") << QStringLiteral("Gamma.txt") << QByteArray("{title: Gamma}\nla\n")
                                << QStringList{alpha, beta, QStringLiteral("Gamma")} << QStringList{} << false;
    // A look-up of a removed song gives an empty one, whose midiReceive is not set, so betaMapped
    // is false in this row too.
    QTest::newRow("song removed") << QStringLiteral("Beta.txt") << QByteArray() << QStringList{alpha} << QStringList{}
                                  << false;
    // The title comes from the text of the file, not its name. Aardvark sorts ahead of Alpha, so
    // the list has to be put in order again and not just relabelled.
    QTest::newRow("song retitled") << QStringLiteral("Beta.txt") << QByteArray("{title: Aardvark}\nla\n")
                                   << QStringList{QStringLiteral("Aardvark"), alpha} << QStringList{} << false;
    // The setlist takes its name from the file, and the line between dashes becomes an entry
    // titled "Break", as the end of the test checks.
    QTest::newRow("setlist added") << QStringLiteral("Setlists/Gig.txt") << QByteArray("Beta\n--- Break ---\nAlpha\n")
                                   << QStringList{alpha, beta} << QStringList{QStringLiteral("Gig")} << false;
    QTest::newRow("mapping added") << QStringLiteral("MIDI/MidiReceive.txt") << QByteArray("5,Beta\n")
                                   << QStringList{alpha, beta} << QStringList{} << true;
}

// Added, changed and removed files of the folder are in the library and the home list
// without a Sync, read by the import's rules.
void TestLiveReload::changedFilesReachTheLibrary()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, homeList);
    QFETCH(QStringList, setlists);
    QFETCH(bool, betaMapped);

    const QString path = contentPath(file);
    if (bytes.isEmpty()) {
        QVERIFY(QFile::remove(path));
    } else {
        // mkpath also succeeds when the folder is already there, as it is for files at the top of
        // the content folder.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(saveByRename(path, bytes));
    }
    QVERIFY(reloadAfterEdit());

    QCOMPARE(homeTitles(), homeList);
    QCOMPARE(titles(m_globals->library().allSongs), homeList);
    QCOMPARE(m_home->listTitle(), QStringLiteral("All Songs"));
    QCOMPARE(m_globals->getSetlistNames(), setlists);
    QCOMPARE(m_globals->store()->getSongByFilename(QStringLiteral("Beta")).midiReceive.isSet(), betaMapped);
    if (!setlists.isEmpty()) {
        // Replaces the list the home page shows, so it has to come after the checks of the song
        // list above.
        m_home->loadSetlistAt(0);
        QCOMPARE(homeTitles(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Break"), QStringLiteral("Alpha")}));
    }
    // The store files hold it too: a restart shows the same library.
    MemoryDatabaseHelper reread(m_globals->storeDirectory());
    QVERIFY(reread.initDB().ok());
    reread.setSource(1);
    QCOMPARE(titles(reread.getAllSongs()), homeList);
    QVERIFY(m_alerts.isEmpty());
}

// A file the import cannot read gives the import's message and changes nothing; once it is
// gone, the next change is read.
void TestLiveReload::damagedFileLeavesTheLibraryAsItWas()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a file whose read fails");
#endif
    // The import numbers the songs anew; start from a library it made.
    QVERIFY(saveByRename(contentPath(QStringLiteral("Alpha.txt")), test::songText("Alpha", 200) + "la\n"));
    QVERIFY(reloadAfterEdit());
    const QByteArray songsFile = test::readFile(m_globals->storeDirectory() + QStringLiteral("/songs.json"));
    // A copy by value, which keeps the songs as they were whatever the store does next.
    const QList<Song> songsBefore = m_globals->store()->content().songs;
    const QStringList homeBefore = homeTitles();

    // A good file arrives together with the broken one. It must not show up either: an import that
    // fails part of the way takes over nothing.
    QVERIFY(saveByRename(contentPath(QStringLiteral("Gamma.txt")), QByteArray("{title: Gamma}\n")));
    // Reading /proc/self/mem from its start fails with an input/output error.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), contentPath(QStringLiteral("Broken.txt"))));
    // The helper waits for the reloaded signal, so a reload that fails has to emit it as well.
    QVERIFY(reloadAfterEdit());

    QCOMPARE(m_alerts.size(), 1);
    QVERIFY2(m_alerts.first().contains(QLatin1String("Broken.txt")), qPrintable(m_alerts.first()));
    QCOMPARE(homeTitles(), homeBefore);
    QCOMPARE(titles(m_globals->library().allSongs), homeBefore);
    QCOMPARE(m_globals->store()->content().songs.size(), songsBefore.size());
    // Comparing the compact JSON of each song covers every field toMap writes, the id included.
    for (qsizetype i = 0; i < songsBefore.size(); ++i)
        QCOMPARE(dumpCompact(m_globals->store()->content().songs.at(i).toMap()), dumpCompact(songsBefore.at(i).toMap()));
    QCOMPARE(test::readFile(m_globals->storeDirectory() + QStringLiteral("/songs.json")), songsFile);

    // The removal is itself the next change. Gamma, still waiting from the failed attempt, comes
    // in with it, and the alert count stays at one.
    QVERIFY(QFile::remove(contentPath(QStringLiteral("Broken.txt"))));
    QVERIFY(reloadAfterEdit());
    QCOMPARE(homeTitles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    QCOMPARE(m_alerts.size(), 1);
}

void TestLiveReload::onlyFilesTheImportReadsStartAReload_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("swap file") << QStringLiteral(".Alpha.txt.swp") << false;
    QTest::newRow("backup") << QStringLiteral("Alpha.txt~") << false;
    QTest::newRow("other setlist name") << QStringLiteral("Setlists/Gig.doc") << false;
    QTest::newRow("song") << QStringLiteral("Delta.chopro") << true;
    QTest::newRow("setlist") << QStringLiteral("Setlists/Gig.TXT") << true;
}

// An editor's own files come and go beside the songs while it runs: they start no import.
void TestLiveReload::onlyFilesTheImportReadsStartAReload()
{
    QFETCH(QString, file);
    QFETCH(bool, reloads);
    if (file.startsWith(QLatin1String("Setlists/"))) {
        // The folder is there first, so the watch is on it before the file comes.
        QVERIFY(QDir().mkpath(contentPath(QStringLiteral("Setlists"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_reload->watcher().changePending(), kWaitMs);
        m_clock->advance(ContentWatcher::kQuietTime.count());
        // The new empty folder is noticed as a change but holds nothing to import, so the quiet
        // time ends without a reload. The count is still 0 for the check further down.
        QCOMPARE(m_reload->reloadsStarted(), 0);
        QVERIFY(m_reload->watcher().watchedPaths().contains(contentPath(QStringLiteral("Setlists"))));
    }
    QVERIFY(saveByRename(contentPath(file), QByteArray("{title: Delta}\n")));
    // A change becomes pending in every row, also for files that are not imported; whether it
    // leads to a reload is settled when the quiet time ends.
    QTRY_VERIFY_WITH_TIMEOUT(m_reload->watcher().changePending(), kWaitMs);
    m_clock->advance(ContentWatcher::kQuietTime.count());
    // The reload starts at once when the quiet time ends, or not at all.
    QCOMPARE(m_reload->reloadsStarted(), reloads ? 1 : 0);
    // Lets a reload that did start finish before the store is read and before cleanup takes the
    // services away.
    QTRY_VERIFY_WITH_TIMEOUT(!m_reload->reloading(), kWaitMs);
    // An id of -1 means no such song. Saving Gig.TXT reloads too but must not create a song,
    // though its text holds the same title line.
    QCOMPARE(m_globals->store()->getSongByFilename(QStringLiteral("Delta")).id != -1, file == QLatin1String("Delta.chopro"));
}

TAVRINE_TEST_MAIN(TestLiveReload)
#include "tst_live_reload.moc"
