// Moving between the entries of a list: songs and other entries, loads on the worker and in
// place, actions during a load, the list chosen, and what the page shows of its song.
#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/song_page_logic.h"
#include "core/song/song_tiles.h"
#include "core/song/translator.h"
#include "core/state/global_data_manager.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_midi_devices.h"
#include "support/manual_clock.h"
#include "support/song_page_fixture.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QCoroTask>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;
using namespace std::chrono_literals;

// Drives a page over short setlists and checks what a move between entries leaves behind: the
// entry index, title, status, scroll offset, overrides, signals and the messages a slave receives.
// Tests that need overlapping loads hold Cantabile's answers back or start moves without waiting,
// then let the event loop run until the tasks are ready. Counters such as loads started and
// translations run are read before a step and compared after it, so work done while opening the
// page does not count. Data functions pass entry names and space-separated steps as plain strings,
// which the test bodies turn into entries and actions.
class TestSongPageMoves : public SongPageFixture {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around every test function and again around every data row,
    // so no row sees the page, library or clock state of the row before it.
    void init() { setUpPage(); }
    void cleanup() { tearDownPage(); }
    void universalMoves();
    void nonSongEntries();
    void overridesClearedByMovesKeptByReload();
    void newestLoadWins();
    void movesInARowWhileTheWorkerTranslates();
    void ordinarySongsAreMadeInPlace();
    void outOfRangeIndexLoadsNothing();
    void actionsDuringALoadAreIgnored_data();
    void actionsDuringALoadAreIgnored();
    void opensTheChosenList_data();
    void opensTheChosenList();
    void dividerTexts_data();
    void dividerTexts();
    void findsTheFirstMatch_data();
    void findsTheFirstMatch();
    void propertiesForTheScreen_data();
    void propertiesForTheScreen();
    void viewGeometryProperties();
};

// Follows the universal action from a finished song to the next entry, then checks that it stops
// at the end of the list. Two entries are enough: entry 0 has a successor and entry 1 has none.
void TestSongPageMoves::universalMoves()
{
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain"))});
    act(ActionTypes::play);
    QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::finished; }));
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Plain - Ready"));
    QCOMPARE(m_engine->nextText(), QStringLiteral("--- end of setlist ---"));

    // At the end of the last entry nothing happens.
    act(ActionTypes::play);
    // Plain has no scroll information, so playing alone does not bring it to its end. The
    // predicate presses down whenever no page move is running, and frames go on until the status
    // is finished. Pressing during a running move is avoided, so each page completes before the
    // next one starts.
    QVERIFY(framesUntil([this] {
        if (!m_engine->isManualMove() && m_engine->status() != ScrollStatus::finished)
            (void)m_engine->doAction(ActionTypes::down);
        return m_engine->status() == ScrollStatus::finished;
    }));
    // The count is taken with the last song finished, so the two actions below must leave it
    // unchanged. Checking the index alone would miss a reload of the same entry.
    const int loads = m_engine->loadsStarted();
    act(ActionTypes::universal);
    act(ActionTypes::next);
    QCOMPARE(m_engine->loadsStarted(), loads);
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);

    act(ActionTypes::previous);
    QCOMPARE(m_engine->entryIndex(), 0);
    act(ActionTypes::previous);
    QCOMPARE(m_engine->entryIndex(), 0);
    // Of the two previous actions just the first loads something: entry 1 to entry 0 adds one
    // load, and the second, already on entry 0, adds none.
    QCOMPARE(m_engine->loadsStarted(), loads + 1);
}

// Walks from a section over an instruction to a real song, to show that dividers load as entries
// of their own and are not skipped.
void TestSongPageMoves::nonSongEntries()
{
    open({otherItem(QStringLiteral("Break"), ItemType::section), otherItem(QStringLiteral("Tune down"), ItemType::instruction),
          songItem(QStringLiteral("Timed"))});
    QVERIFY(m_engine->song().isNonSong);
    // A divider is laid out as four blank lines followed by its text, which makes five;
    // dividerTexts checks the contents.
    QCOMPARE(m_engine->song().lines.size(), 5);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Break - Ready"));
    QCOMPARE(m_engine->nextText(), QStringLiteral("- next: Tune down -"));
    // A divider has no tempo, and -1 is how the page reports that.
    QCOMPARE(m_engine->metroTempo(), -1);
    // Universal on a ready divider goes on to the next entry.
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 1);
    QVERIFY(m_engine->song().isNonSong);
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 2);
    QVERIFY(!m_engine->song().isNonSong);
    QCOMPARE(m_engine->scrollOffset(), 0.0);
}

// Overrides belong to the visit of one entry. Reloading that entry must keep them, while both a
// step to a neighbour and a direct jump must reset them.
void TestSongPageMoves::overridesClearedByMovesKeptByReload()
{
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain"))});
    m_engine->setOverrides(2, 3);
    QCoro::Task<> reload = m_engine->reloadSong();
    // The reload is a coroutine that may finish later, so the event loop has to run before its
    // results are read. The limit of 5000 ms makes a load that never ends fail the test instead of
    // hanging it.
    QVERIFY(QTest::qWaitFor([&] { return reload.isReady(); }, 5000));
    QCOMPARE(m_engine->getAddTranspose(), 2);
    QCOMPARE(m_engine->getCapoOverride(), 3);
    QCOMPARE(m_engine->entryIndex(), 0);
    act(ActionTypes::next);
    // The cleared values differ: 0 is no added transposition, while the capo uses -1, which leaves
    // 0 free as a real capo override.
    QCOMPARE(m_engine->getAddTranspose(), 0);
    QCOMPARE(m_engine->getCapoOverride(), -1);
    // New overrides are set on entry 1 so that the jump back to entry 0 has something to clear;
    // without them the checks below would pass on the values left by the step before.
    m_engine->setOverrides(-1, 2);
    QCoro::Task<> go = m_engine->goToSong(0);
    QVERIFY(QTest::qWaitFor([&] { return go.isReady(); }, 5000));
    QCOMPARE(m_engine->getAddTranspose(), 0);
    QCOMPARE(m_engine->getCapoOverride(), -1);
}

// Starts two loads that overlap while waiting for Cantabile and checks that the overtaken one
// leaves no trace: no finished signal, no title and no message to the slaves.
void TestSongPageMoves::newestLoadWins()
{
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();
    test::CantabileStandIn host;
    linkCantabile(host);

    // The program numbers are what make these two loads send loadSongByProgram, and so give the
    // test a point at which to hold them. Timed gets none.
    m_globals->library().pcOut.insert(songId(QStringLiteral("Plain")), 4);
    m_globals->library().pcOut.insert(songId(QStringLiteral("Tempo")), 5);
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), songItem(QStringLiteral("Tempo"))});
    // Empties what opening the page sent to the slave, so the text compared at the end holds just
    // the messages of the two loads.
    drain(slave, connect);
    int finished = 0;
    QObject::connect(m_engine, &SongPageManager::songLoadFinished, this, [&finished] { ++finished; });

    // Both loads wait for Cantabile's answers; the first one is overtaken while it waits.
    host.setDefaultReply(test::CantabileStandIn::Reply::late);
    QCoro::Task<> first = m_engine->goToSong(1);
    // The second load must not start before the first has sent its request. Otherwise the first
    // might be overtaken earlier, and the case of a load replaced while waiting for an answer
    // would go untested.
    QVERIFY(QTest::qWaitFor([&] { return host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 1; }, 5000));
    QCoro::Task<> second = m_engine->goToSong(2);
    QVERIFY(QTest::qWaitFor([&] { return host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 2; }, 5000));
    QVERIFY(!m_engine->songLoaded());
    // Page moves while loading are ignored (nothing is on screen to move), and the slaves
    // are not told to make them.
    act(ActionTypes::down);
    QVERIFY(!m_engine->isManualMove());
    host.sendHeldAnswers();
    QVERIFY(QTest::qWaitFor([&] { return first.isReady() && second.isReady(); }, 5000));

    // Both tasks come to an end, but the overtaken one ends silently: two loads, one signal.
    QCOMPARE(finished, 1);
    QCOMPARE(m_engine->song().title, QStringLiteral("Tempo"));
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Ready"));
    QCOMPARE(m_engine->entryIndex(), 2);
    QVERIFY(m_engine->songLoaded());
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    QCOMPARE(m_engine->position(), 0.0);
    // The received messages are joined without a separator, so this reads as "SongChange: Tempo"
    // followed by "Command: marker". Neither Plain nor the ignored down may appear in front of the
    // marker.
    QCOMPARE(receivedUpToMarker(slave, connect),
             QStringLiteral("SongChange: TempoCommand: marker"));
}

// Songs are translated on a worker: a move returns to the event loop at once, and moves
// pressed meanwhile queue behind it; the last one is what shows, each one announced.
void TestSongPageMoves::movesInARowWhileTheWorkerTranslates()
{
    // Without a translator that can run on a worker there is no moment at which the first move is
    // still pending, and the checks below would have nothing to observe.
    if (!BackgroundTranslator::available())
        QSKIP("this platform cannot shape text off the interface thread");
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Long")), songItem(QStringLiteral("Plain")),
          songItem(QStringLiteral("Stop"))});
    drain(slave, connect);
    int finished = 0;
    QObject::connect(m_engine, &SongPageManager::songLoadFinished, this, [&finished] { ++finished; });
    // Opening the page has already translated Timed, so the test counts from here.
    const int translations = m_engine->translationsRun();

    // No neighbour is made yet (the clock has not moved): the first move translates, and the
    // call returns while the worker does.
    QCoro::Task<> first = m_engine->doAction(ActionTypes::next);
    // The event loop has not run since the call, so a task that is not ready proves that the move
    // handed its work over instead of blocking.
    QVERIFY(!first.isReady());
    QCOMPARE(m_engine->titleText(), QStringLiteral("Long - Loading"));
    // Each move counts from the entry the previous one chose, not from the song last shown: 0 to 1
    // (Long), then 2 (Plain), then 3 (Stop). If they counted from the song on screen, all three
    // would end on Long.
    QCoro::Task<> second = m_engine->doAction(ActionTypes::next);
    QCoro::Task<> third = m_engine->doAction(ActionTypes::next);
    QVERIFY(QTest::qWaitFor([&] { return first.isReady() && second.isReady() && third.isReady(); }, 5000));

    QCOMPARE(finished, 1);
    QCOMPARE(m_engine->entryIndex(), 3);
    QCOMPARE(m_engine->song().title, QStringLiteral("Stop"));
    QCOMPARE(m_engine->titleText(), QStringLiteral("Stop - Ready"));
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    // Plain was overtaken while it waited for Long's translation, and never translated.
    QCOMPARE(m_engine->translationsRun() - translations, 2);
    // Unlike the finished signal, the announcement is made for overtaken moves too, so the slaves
    // hear all three titles in the order the moves were pressed.
    QCOMPARE(receivedUpToMarker(slave, connect),
             QStringLiteral("SongChange: LongSongChange: PlainSongChange: StopCommand: marker"));
    // The model came back painting the same pixels as one made here.
    QCOMPARE(picture(m_engine->song().lines), picture(coldModel(m_engine->setlist().items.at(3)).lines));
}

// A load waiting for a song of ordinary length translates it in place: the move has ended
// when its call returns (a long one goes to the worker: movesInARowWhileTheWorkerTranslates).
void TestSongPageMoves::ordinarySongsAreMadeInPlace()
{
    // The jump goes to index 2, which is not beside the opening entry, so a model prepared ahead
    // cannot answer it and a translation has to run.
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Long")), songItem(QStringLiteral("Plain"))});
    const int translations = m_engine->translationsRun();
    QCoro::Task<> inPlace = m_engine->goToSong(2);
    // Nothing ran the event loop between the call and this check. A translation on the worker
    // could not have delivered its result yet, so a ready task means it was made in place.
    QVERIFY(inPlace.isReady());
    QCOMPARE(m_engine->titleText(), QStringLiteral("Plain - Ready"));
    QCOMPARE(m_engine->translationsRun() - translations, 1);
}

// Visits a valid entry first and then reopens the page with index -1. The first visit matters: it
// leaves a loaded song that the second one must not bring back.
void TestSongPageMoves::outOfRangeIndexLoadsNothing()
{
    open({songItem(QStringLiteral("Timed"))}, 0);
    m_engine->disposeSongPage();
    m_engine->setQueue({m_globals->library().currentList, -1, false});
    m_engine->initSongPage();
    QCOMPARE(m_engine->titleText(), QStringLiteral("no song"));
    QVERIFY(!m_engine->songLoaded());
    QVERIFY(!m_engine->songReady());
    // An offset of -1 stands for no song on the page, as distinct from 0, the top of a loaded
    // song.
    QCOMPARE(m_engine->scrollOffset(), -1.0);
    // Nothing is on screen to start or to reset: the song of the last visit stays gone.
    m_engine->setViewSize(QSizeF(kViewWidth, kPageViewHeight));
    // The view has a real size here, so an ignored action is down to the missing song and not to a
    // missing view. All checks repeat after each action, because a later action could otherwise
    // hide what an earlier one did.
    for (const ActionTypes action : {ActionTypes::play, ActionTypes::universal, ActionTypes::restart, ActionTypes::down}) {
        act(action);
        QCOMPARE(m_engine->titleText(), QStringLiteral("no song"));
        QVERIFY(!m_engine->isPlaying());
        QVERIFY(!m_engine->isManualMove());
        QCOMPARE(m_engine->scrollOffset(), -1.0);
    }
    // Page moves before the first paint are ignored.
    m_engine->setViewSize(QSizeF(0, 0));
    act(ActionTypes::down);
    QVERIFY(!m_engine->isManualMove());
}

void TestSongPageMoves::actionsDuringALoadAreIgnored_data()
{
    QTest::addColumn<QString>("from");  // the entry on screen when the move starts
    QTest::addColumn<QString>("steps"); // actions pressed while the load waits for Cantabile
    QTest::newRow("restart") << "Timed" << "restart";
    QTest::newRow("restart, play") << "Timed" << "restart play";
    QTest::newRow("play") << "Timed" << "play";
    // Plain has no scroll information, so play takes a different course there than on Timed; both
    // must be ignored during a load.
    QTest::newRow("play without scroll information") << "Plain" << "play";
    QTest::newRow("universal") << "Timed" << "universal";
    // On a ready divider universal moves on to the next entry. Acted on here, it would start
    // another load and carry the page past Tempo.
    QTest::newRow("restart, universal on a section") << "Break" << "restart universal";
    QTest::newRow("page moves") << "Timed" << "down up";
}

// Opens the entry named by the row, starts a move to Tempo that hangs on Cantabile, presses the
// actions, and then lets the load finish. The actions must neither take effect at once nor be
// remembered and carried out on the new song.
void TestSongPageMoves::actionsDuringALoadAreIgnored()
{
    QFETCH(QString, from);
    QFETCH(QString, steps);

    QTcpSocket slave;
    startMaster(slave);
    test::CantabileStandIn host;
    linkCantabile(host);
    // Gives the target song a program number, so its load waits for an answer; that wait is the
    // window in which the actions are pressed.
    m_globals->library().pcOut.insert(songId(QStringLiteral("Tempo")), 5);
    open({entry(from), songItem(QStringLiteral("Tempo")), songItem(QStringLiteral("Plain"))});
    drain(slave, tlConnect());

    host.setDefaultReply(test::CantabileStandIn::Reply::late);
    QCoro::Task<> move = m_engine->goToSong(1);
    // Seeing the request proves that the load is under way and waiting before the first action is
    // pressed.
    QVERIFY(QTest::qWaitFor([&] { return host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 1; }, 5000));
    for (const QString& step : steps.split(QLatin1Char(' ')))
        act(*actionNamed(step));
    // Still loading, and still Tempo: no action ended the load or chose another entry.
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Loading"));
    host.sendHeldAnswers();
    QVERIFY(QTest::qWaitFor([&] { return move.isReady(); }, 5000));

    // The new song stands ready at its top, and nothing moves it until it is played.
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Ready"));
    QVERIFY(!m_engine->playState());
    QVERIFY(!m_engine->isPlaying());
    QVERIFY(!m_engine->isManualMove());
    QVERIFY(!scrollTicker()->isActive());
    // A play that had been stored would show itself as movement over these ten frames, even if the
    // flags checked above looked idle.
    for (int i = 0; i < 10; ++i)
        frame();
    QCOMPARE(m_engine->position(), 0.0);
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    QCOMPARE(m_engine->status(), ScrollStatus::ready);
    // The slaves heard of the song change only.
    QCOMPARE(receivedUpToMarker(slave, tlConnect()), QStringLiteral("SongChange: TempoCommand: marker"));
}

void TestSongPageMoves::opensTheChosenList_data()
{
    QTest::addColumn<bool>("fromSearch");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("next");
    // Index 1 of Timed, Plain, Stop is Plain, and the entry after it is Stop. In the row below,
    // index 0 of Tempo, Double gives Tempo, followed by Double.
    QTest::newRow("home list") << false << qint64(1) << "Plain - Ready" << "- next: Stop -";
    QTest::newRow("search results") << true << qint64(0) << "Tempo - Ready" << "- next: Double -";
}

// The list to play comes with the queue, together with the index and a flag telling whether it is
// a search result.
void TestSongPageMoves::opensTheChosenList()
{
    QFETCH(bool, fromSearch);
    QFETCH(qint64, index);
    QFETCH(QString, title);
    QFETCH(QString, next);

    Setlist home;
    home.items = {songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), songItem(QStringLiteral("Stop"))};
    Setlist results;
    results.items = {songItem(QStringLiteral("Tempo")), songItem(QStringLiteral("Double"))};
    // The home list is the library's current list in both rows. In the search row the page must
    // therefore take its entries from the queue, or the title would be Timed instead of Tempo.
    m_globals->library().currentList = home;
    m_engine->setQueue({fromSearch ? results : home, index, fromSearch});
    m_engine->initSongPage();
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
    QCOMPARE(m_engine->entryIndex(), index);
    QCOMPARE(m_engine->titleText(), title);
    QCOMPARE(m_engine->nextText(), next);
    // The sizes differ, 2 for the results and 3 for the home list, so this tells which list the
    // page holds even apart from the titles.
    QCOMPARE(m_engine->setlist().items.size(), fromSearch ? 2 : 3);
    QCOMPARE(m_engine->playsSearchResults(), fromSearch);
}

void TestSongPageMoves::dividerTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The type travels through the table as an int and is cast back to ItemType in the test. The
    // text shows the difference between the two kinds: three dashes on each side for a section,
    // one for an instruction.
    QTest::newRow("section") << int(ItemType::section) << "--- Break ---";
    QTest::newRow("instruction") << int(ItemType::instruction) << "- Break -";
}

// Reads the divider's laid-out lines back as text. The title stays the bare name; the dashes are
// added to the displayed line alone.
void TestSongPageMoves::dividerTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    open({otherItem(QStringLiteral("Break"), ItemType(type))});
    const PrompterSong& song = m_engine->song();
    QCOMPARE(song.title, QStringLiteral("Break"));
    QStringList texts;
    for (const PrompterLine& line : song.lines) {
        QStringList blocks;
        for (const PrompterBlock& block : line.blocks)
            blocks << block.text;
        // Blocks are joined with a bar so that a line split into several blocks would read
        // differently from one with a single block, and fail the comparison.
        texts << blocks.join(QLatin1Char('|'));
    }
    const QString blank = QStringLiteral(" ");
    QCOMPARE(texts, QStringList({blank, blank, blank, blank, text}));
    QVERIFY(song.height > 0);
    QVERIFY(!song.hasScrollInfo);
}

void TestSongPageMoves::findsTheFirstMatch_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("index");
    // The list: Break (section), Timed, Plain, Timed, Plain; all songs: Plain, Timed, Timed, Plain.
    QTest::newRow("song in the list") << "songInList" << "Plain" << qint64(2);
    // Timed stands at 1 and 3 in the list, and the lower index is expected. In the same way Plain,
    // at 2 and 4, gives 2.
    QTest::newRow("other song in the list") << "songInList" << "Timed" << qint64(1);
    QTest::newRow("song not in the list") << "songInList" << "Stop" << qint64(-1);
    // In all songs the order is Plain, Timed, Timed, Plain, so Timed gives 1 and Plain gives 0.
    // Plain is at 2 in the list, so a search in the wrong collection would show.
    QTest::newRow("song in all songs") << "songInAll" << "Timed" << qint64(1);
    QTest::newRow("other song in all songs") << "songInAll" << "Plain" << qint64(0);
    QTest::newRow("title") << "title" << "Timed" << qint64(1);
    // The title search covers dividers as well as songs, which is why the section at the head of
    // the list is found at 0.
    QTest::newRow("section title") << "title" << "Break" << qint64(0);
    QTest::newRow("unknown title") << "title" << "Nothing" << qint64(-1);
    QTest::newRow("file name in the list") << "fileInList" << "Plain" << qint64(2);
    QTest::newRow("file name not in the list") << "fileInList" << "Stop" << qint64(-1);
    QTest::newRow("file name in all songs") << "fileInAll" << "Timed" << qint64(1);
    QTest::newRow("unknown file name") << "fileInAll" << "Nothing" << qint64(-1);
}

// Duplicates are placed in both collections on purpose: a search that returned the last match
// would give other numbers in the rows that find a song.
void TestSongPageMoves::findsTheFirstMatch()
{
    QFETCH(QString, find);
    QFETCH(QString, name);
    QFETCH(qint64, index);

    const QString timed = QStringLiteral("Timed");
    const QString plain = QStringLiteral("Plain");
    m_globals->library().allSongs.items = {songItem(plain), songItem(timed), songItem(timed), songItem(plain)};
    open({otherItem(QStringLiteral("Break"), ItemType::section), songItem(timed), songItem(plain), songItem(timed), songItem(plain)});
    // -2 is neither an index nor the -1 of a failed search, so it cannot be mistaken for an
    // answer.
    qint64 found = -2;
    if (find == QLatin1String("songInList")) {
        found = m_engine->findSonginSetlist(songId(name));
    } else if (find == QLatin1String("songInAll")) {
        found = m_engine->findSonginAll(songId(name));
    } else if (find == QLatin1String("title")) {
        found = m_engine->findSongTitleInSetlist(name);
    } else {
        // The searches by file name are coroutines, unlike the three above; waitFor runs an event
        // loop until the result is there. This branch takes every remaining value of the find
        // column, with fileInAll as the fallback.
        found = QCoro::waitFor(find == QLatin1String("fileInList") ? m_engine->findSongFileNameInSetlist(name)
                                                                   : m_engine->findSongFileNameInAll(name));
    }
    QCOMPARE(found, index);
}

void TestSongPageMoves::propertiesForTheScreen_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("steps"); // actions, or "minute" (the clock), "beat" (a metronome frame)
    QTest::addColumn<QVariant>("value");
    // The list is Tempo, Break.
    QTest::newRow("titleText") << "titleText" << "play" << QVariant(QStringLiteral("Tempo - Playing"));
    QTest::newRow("songTitle") << "songTitle" << "next" << QVariant(QStringLiteral("Break"));
    QTest::newRow("statusText") << "statusText" << "play" << QVariant(QStringLiteral("Playing"));
    QTest::newRow("statusColor") << "statusColor" << "play play" << QVariant(QColor::fromRgba(0xFFD32F2Fu));
    QTest::newRow("playState") << "playState" << "play" << QVariant(true);
    QTest::newRow("nextText") << "nextText" << "next" << QVariant(QStringLiteral("--- end of setlist ---"));
    // One minute on the manual clock takes the text to 20:01, so the row relies on the fixture's
    // clock standing in the minute 20:00 when the page opens.
    QTest::newRow("clockText") << "clockText" << "minute" << QVariant(QStringLiteral("20:01"));
    QTest::newRow("metroFlash") << "metroFlash" << "beat" << QVariant(true);
    // The step goes from Tempo to the section Break, and a divider reports -1 as its tempo.
    QTest::newRow("metroTempo") << "metroTempo" << "next" << QVariant(-1);
    // One page down from the top ends at 0.4 of the view height. The test waits for the move to
    // end, so this is the resting offset and not one on the way.
    QTest::newRow("scrollOffset") << "scrollOffset" << "down" << QVariant(0.4 * kPageViewHeight);
    QTest::newRow("songLoaded") << "songLoaded" << "next" << QVariant(true);
    QTest::newRow("songReady") << "songReady" << "next" << QVariant(true);
    QTest::newRow("entryIndex") << "entryIndex" << "next" << QVariant(qint64(1));
}

// Reaches each property by name through the meta-object, as a binding on the screen would. A
// property that changed without its notify signal would leave the screen stale, so both the signal
// and the value are checked.
void TestSongPageMoves::propertiesForTheScreen()
{
    QFETCH(QString, property);
    QFETCH(QString, steps);
    QFETCH(QVariant, value);

    open({songItem(QStringLiteral("Tempo")), otherItem(QStringLiteral("Break"), ItemType::section)});
    const QMetaObject* meta = m_engine->metaObject();
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(qPrintable(property)));
    QVERIFY(metaProperty.isValid());
    QVERIFY(metaProperty.hasNotifySignal());
    // The spy is made after the page has opened, so notifications from the first load cannot
    // satisfy the count below.
    QSignalSpy notified(m_engine, metaProperty.notifySignal());
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("minute")) {
            m_clock->advance(60000);
        } else if (step == QLatin1String("beat")) {
            // A single metronome frame is ticked by hand, so the flash is read while it is still
            // on.
            metroTicker()->tick(100);
        } else {
            act(*actionNamed(step));
            // Page moves run over several frames. For actions that start none, the condition holds
            // at once.
            QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
        }
    }
    // At least one notification is asked for, not an exact number, since the steps may pass
    // through intermediate values.
    QVERIFY(notified.count() > 0);
    QCOMPARE(metaProperty.read(m_engine), value);
}

// Checks which changes announce a new geometry, a resized view and a newly loaded entry, and that
// the height with the tail follows from both.
void TestSongPageMoves::viewGeometryProperties()
{
    open({songItem(QStringLiteral("Tempo")), otherItem(QStringLiteral("Break"), ItemType::section)});
    QSignalSpy geometry(m_engine, &SongPageManager::songGeometryChanged);
    QSignalSpy view(m_engine, &SongPageManager::viewSizeChanged);
    // The view writes its size; the same size again changes nothing.
    QVERIFY(m_engine->setProperty("viewSize", QSizeF(800, 500)));
    QCOMPARE(m_engine->viewSize(), QSizeF(800, 500));
    m_engine->setViewSize(QSizeF(800, 500));
    // Two writes of 800 by 500 give one signal each for the view and the geometry, because the
    // second write brings no change.
    QCOMPARE(view.count(), 1);
    QCOMPARE(geometry.count(), 1);
    const double songHeight = m_engine->property("songHeight").toDouble();
    QCOMPARE(songHeight, m_engine->song().height);
    // The tail is 0.3 of the view height, here 0.3 * 500 = 150, added below the song's own height.
    QCOMPARE(m_engine->property("heightWithTail").toDouble(), songHeight + 0.3 * 500);

    act(ActionTypes::next);
    // The load adds one geometry signal to the one from the resize, making 2; the view signal
    // plays no part, as the view keeps its size.
    QCOMPARE(geometry.count(), 2);
    QCOMPARE(m_engine->property("songHeight").toDouble(), m_engine->song().height);
    // A divider of five lines is shorter than the song, which proves that the height read above is
    // that of the new entry. The tail remains 150.
    QVERIFY(m_engine->song().height < songHeight);
    QCOMPARE(m_engine->property("heightWithTail").toDouble(), m_engine->song().height + 0.3 * 500);
}

// The moc output is included after this line because the Q_OBJECT class is declared in a source
// file and not in a header; without it the class would lack its meta-object code at link time.
TAVRINE_TEST_MAIN(TestSongPageMoves)
#include "tst_song_page_moves.moc"
