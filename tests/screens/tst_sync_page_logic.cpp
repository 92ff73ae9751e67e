/*
 * Runs library syncs on real files in temporary folders and checks the result, the reported lines,
 * the songs in the store and, where a sync must not write, the bytes of songs.json. Each test
 * builds its own platform, fixture and services, and changes sources or damages the store before
 * or during a run. A sync is a coroutine whose reading happens on a worker, so the tests start it,
 * may act while it is under way, and then turn the event loop until a result appears. The last
 * test drives the page itself, with its status text, result value and delayed closing.
 */
#include "core/app/service_registry.h"
#include "core/library/memory_database.h"
#include "core/library/records.h"
#include "core/screens/sync_page_logic.h"
#include "core/state/global_data_manager.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace tavrine;

// Lets the enum travel through QVariant, as the columns of a data table require. The macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(tavrine::SyncResult)

namespace {

// Runs one syncAll to its end on the event loop, collecting the lines and the threads they
// were reported on.
struct SyncRun {
    QStringList lines;
    QStringList headings;
    // Once set it stays set, so a single line reported from another thread is enough to fail the
    // check.
    bool offThread = false;
    // Empty while the sync is under way, which is how the tests tell a running sync from an ended
    // one.
    std::optional<SyncResult> result;
};

// Callers drop the returned task, and the coroutine carries on from the event loop by itself. It
// keeps a reference and a pointer to what it was given, so both must outlive the run; the tests
// ensure this by waiting for the result before they leave scope.
QCoro::Task<> runSync(SyncPageManager& sync, SyncRun* run)
{
    const auto report = [run](const QString& line) {
        run->lines << line;
        run->offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    };
    const auto heading = [run](const QString& line) { run->headings << line; };
    // The result is stored last, so a test that sees it can rely on the lines and headings being
    // complete.
    run->result = co_await sync.syncAll(report, heading);
}

} // namespace

class TestSyncPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifiesTheOutcome_data();
    void classifiesTheOutcome();
    void secondSyncIsRefusedWhileOneRuns();
    void sourcesChangedDuringTheReadKeepTheLibrary();
    void unreadableSourceIsNamedAndTheOthersAreSynced();
    void screenShowsTheSyncAndClosesWhenComplete_data();
    void screenShowsTheSyncAndClosesWhenComplete();
};

// The last line is compared by its beginning only, which leaves out the reason that follows the
// bracket. The song counts tell what happened to "Old", which has no file: a readable folder
// replaces it with One and Two, an unread one keeps it, and a damaged store offers no songs.
void TestSyncPageLogic::classifiesTheOutcome_data()
{
    QTest::addColumn<QString>("folder"); // "fixture": the fixture's content folder
    QTest::addColumn<bool>("damagedStore");
    QTest::addColumn<SyncResult>("expected");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("songs");
    QTest::newRow("readable folder") << "fixture" << false << SyncResult::complete << "saving files" << 2;
    // Nothing could be read: the musician must learn that the songs were not imported, and from
    // which folder.
    QTest::newRow("missing folder") << "/nonexistent/tavrine/songs" << false << SyncResult::incomplete
                                    << "could not access files of source \"Band\" in folder \"/nonexistent/tavrine/songs\" ("
                                    << 1;
    QTest::newRow("empty folder path") << "" << false << SyncResult::incomplete
                                       << "could not access files of source \"Band\" in folder \"\" (" << 1;
    QTest::newRow("damaged store") << "fixture" << true << SyncResult::error << "Sync failed: " << 0;
}

void TestSyncPageLogic::classifiesTheOutcome()
{
    QFETCH(QString, folder);
    QFETCH(bool, damagedStore);
    QFETCH(SyncResult, expected);
    QFETCH(QString, lastLine);
    QFETCH(int, songs);

    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    library.addSong({QStringLiteral("Old"), std::nullopt});
    test::writeFile(library.contentFolder() + QStringLiteral("/One.txt"), "{title: One}\n");
    test::writeFile(library.contentFolder() + QStringLiteral("/Two.cho"), "{title: Two}\n");
    std::unique_ptr<ServiceRegistry> services = library.start();
    GlobalDataManager& globals = services->get<GlobalDataManager>();
    if (folder != QLatin1String("fixture"))
        QVERIFY(globals.store()->reTargetSource(1, folder).ok());
    const QString songsFile = platform.storeDirectory() + QStringLiteral("/songs.json");
    if (damagedStore) {
        // Broken JSON on disk is not enough, as the store was already loaded at start; initDB
        // reads it again and has to report the failure.
        test::writeFile(songsFile, "[{");
        QVERIFY(!globals.store()->initDB().ok());
    }
    // Read after the retargeting or the damage, so it is the state the sync finds. Even the broken
    // file has to be left as it was.
    const QByteArray before = test::readFile(songsFile);

    SyncRun run;
    runSync(services->get<SyncPageManager>(), &run);
    QTRY_VERIFY_WITH_TIMEOUT(run.result.has_value(), 20000);
    QCOMPARE(*run.result, expected);
    QVERIFY(!run.offThread);
    // The empty second heading clears the first, and it must come on failure as well as on
    // success.
    QCOMPARE(run.headings, test::strings({"Database refresh", ""}));
    // The emptiness test comes first because last() must not be called on an empty list.
    QVERIFY2(!run.lines.isEmpty() && run.lines.last().startsWith(lastLine), qPrintable(run.lines.join(QLatin1Char('|'))));
    QCOMPARE(globals.store()->content().songs.size(), songs);
    if (expected != SyncResult::complete)
        QCOMPARE(test::readFile(songsFile), before); // nothing written
}

void TestSyncPageLogic::secondSyncIsRefusedWhileOneRuns()
{
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    for (int i = 0; i < 2000; ++i)
        test::writeFile(library.contentFolder() + QStringLiteral("/Song %1.txt").arg(i), "{title: x}\n");
    std::unique_ptr<ServiceRegistry> services = library.start();
    SyncPageManager& sync = services->get<SyncPageManager>();

    SyncRun first;
    SyncRun second;
    runSync(sync, &first);
    QVERIFY(!first.result); // 2000 files are read on a worker: the first sync is still running
    runSync(sync, &second);
    // The refused sync ends without suspending, so its result is there before the event loop has
    // turned.
    QVERIFY(second.result.has_value());
    QCOMPARE(*second.result, SyncResult::incomplete);
    QCOMPARE(second.lines, test::strings({"A sync is already running"}));
    QTRY_VERIFY_WITH_TIMEOUT(first.result.has_value(), 20000);
    QCOMPARE(*first.result, SyncResult::complete);
    // All the files carry the same title, so this also shows that equal titles in different files
    // stay separate songs.
    QCOMPARE(services->get<GlobalDataManager>().store()->content().songs.size(), 2000);

    // Once it ended, the next sync runs.
    SyncRun third;
    runSync(sync, &third);
    QTRY_VERIFY_WITH_TIMEOUT(third.result.has_value(), 20000);
    QCOMPARE(*third.result, SyncResult::complete);
}

// A source added while the worker reads must not be lost by writing a library read without it.
void TestSyncPageLogic::sourcesChangedDuringTheReadKeepTheLibrary()
{
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    library.addSong({QStringLiteral("Old"), std::nullopt});
    for (int i = 0; i < 2000; ++i)
        test::writeFile(library.contentFolder() + QStringLiteral("/Song %1.txt").arg(i), "{title: x}\n");
    std::unique_ptr<ServiceRegistry> services = library.start();
    GlobalDataManager& globals = services->get<GlobalDataManager>();
    const QString songsFile = platform.storeDirectory() + QStringLiteral("/songs.json");
    const QByteArray songs = test::readFile(songsFile);

    SyncRun run;
    runSync(services->get<SyncPageManager>(), &run);
    QVERIFY(!run.result);
    // No event loop turn lies between the start and this call, so the source is added while the
    // first read is still open.
    QVERIFY(globals.createSource(Source{-1, QStringLiteral("Other"), QStringLiteral("Other"), platform.documents.path()}).ok());
    QTRY_VERIFY_WITH_TIMEOUT(run.result.has_value(), 20000);
    QCOMPARE(*run.result, SyncResult::error);
    QVERIFY2(run.lines.last().startsWith(QStringLiteral("Sync failed: The content sources changed")), qPrintable(run.lines.last()));
    // Neither the file nor the songs in memory take anything from the 2000 files read: the whole
    // read is dropped, while the new source stays.
    QCOMPARE(test::readFile(songsFile), songs);
    QCOMPARE(globals.store()->content().sources.size(), 2);
    QCOMPARE(globals.store()->content().songs.size(), 1);
}

// A source whose folder is gone keeps its songs; the readable source is synced all the same,
// and the banner names the folder that was not read.
void TestSyncPageLogic::unreadableSourceIsNamedAndTheOthersAreSynced()
{
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    library.addSong({QStringLiteral("Old"), std::nullopt});
    test::writeFile(library.contentFolder() + QStringLiteral("/One.txt"), "{title: One}\n");
    test::writeFile(library.contentFolder() + QStringLiteral("/Two.cho"), "{title: Two}\n");
    std::unique_ptr<ServiceRegistry> services = library.start();
    GlobalDataManager& globals = services->get<GlobalDataManager>();
    const QString gone = platform.documents.path() + QStringLiteral("/Gone");
    test::writeFile(gone + QStringLiteral("/Three.txt"), "{title: Three}\n");
    QVERIFY(globals.createSource(Source{-1, QStringLiteral("Archive"), QStringLiteral("Archive"), gone}).ok());
    SyncPageManager& sync = services->get<SyncPageManager>();
    SyncRun first;
    runSync(sync, &first);
    QTRY_VERIFY_WITH_TIMEOUT(first.result.has_value(), 20000);
    // This first run brings Three into the library, so there is a song to lose once its folder is
    // deleted.
    QCOMPARE(*first.result, SyncResult::complete);
    QVERIFY(QDir(gone).removeRecursively());
    // A file added after the first run proves that the readable source is really read again in the
    // second.
    test::writeFile(library.contentFolder() + QStringLiteral("/Four.txt"), "{title: Four}\n");

    QStringList banners;
    sync.setAlert([&banners](const QString& text) { banners << text; });
    SyncRun run;
    runSync(sync, &run);
    QTRY_VERIFY_WITH_TIMEOUT(run.result.has_value(), 20000);
    QCOMPARE(*run.result, SyncResult::incomplete);
    QVERIFY2(run.lines.filter(QStringLiteral("could not access files of source \"Archive\" in folder \"%1\"").arg(gone)).size() == 1,
             qPrintable(run.lines.join(QLatin1Char('|'))));
    // Unlike a run in which nothing could be read, this one still ends by saving, although its
    // result is incomplete.
    QCOMPARE(run.lines.last(), QStringLiteral("saving files"));
    QCOMPARE(banners.size(), 1);
    QVERIFY2(banners.first().contains(QStringLiteral("\"Archive\": ") + gone), qPrintable(banners.first()));
    QStringList titles;
    for (const Song& song : globals.store()->content().songs)
        titles << song.title;
    titles.sort();
    // Three is kept from the first run and Four is new. Old is gone, because its own source was
    // readable and holds no file for it. The titles are sorted so that the order in the store does
    // not matter.
    QCOMPARE(titles, test::strings({"Four", "One", "Three", "Two"}));
}

// Closing needs both a complete sync and the auto close setting. With an unreadable folder the
// page stays open, so the message can be read, and the result value is 1 instead of 0.
void TestSyncPageLogic::screenShowsTheSyncAndClosesWhenComplete_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("autoClose");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("closes");
    QTest::newRow("complete, auto close") << true << true << 0 << true;
    QTest::newRow("complete, stays") << true << false << 0 << false;
    QTest::newRow("unreadable, auto close") << false << true << 1 << false;
}

void TestSyncPageLogic::screenShowsTheSyncAndClosesWhenComplete()
{
    QFETCH(bool, readable);
    QFETCH(bool, autoClose);
    QFETCH(int, result);
    QFETCH(bool, closes);

    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    test::writeFile(library.contentFolder() + QStringLiteral("/One.txt"), "{title: One}\n");
    auto owned = std::make_unique<test::ManualClock>();
    // Refers to the clock itself and not to the pointer, so it stays usable after ownership has
    // moved to the registry.
    test::ManualClock& clock = *owned;
    std::unique_ptr<ServiceRegistry> services = library.start(std::move(owned));
    GlobalDataManager& globals = services->get<GlobalDataManager>();
    globals.startup().autoCloseSync = autoClose;
    if (!readable)
        QVERIFY(globals.store()->reTargetSource(1, QStringLiteral("/nonexistent/tavrine")).ok());
    SyncPageManager& sync = services->get<SyncPageManager>();
    QSignalSpy closed(&sync, &SyncPageManager::closeRequested);

    sync.open();
    QCOMPARE(sync.statusText(), QStringLiteral("press StartSync button...\n"));
    // The value is already 1 before any sync, the same as after an incomplete one, so a 0 can only
    // come from a sync that completed.
    QCOMPARE(sync.resultValue(), 1);
    sync.runSync();
    QTRY_VERIFY_WITH_TIMEOUT(!sync.syncing(), 20000);
    QCOMPARE(sync.resultValue(), result);
    QVERIFY(sync.statusText().endsWith(QLatin1Char('\n')));
    QVERIFY(!sync.statusText().startsWith(QStringLiteral("press")));
    QVERIFY(sync.canClose());

    // The page asks to close 500 ms after the sync: not yet at 499, and once the last millisecond
    // has passed. In the rows that stay open the same time goes by without a request.
    clock.advance(499);
    QCOMPARE(closed.size(), 0);
    clock.advance(1);
    QCOMPARE(closed.size(), closes ? 1 : 0);
}

TAVRINE_TEST_GUILESS_MAIN(TestSyncPageLogic)
#include "tst_sync_page_logic.moc"
