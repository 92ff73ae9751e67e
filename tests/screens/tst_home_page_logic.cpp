// The home screen's logic against a fake view: start-up order, the first list, the links'
// events, the rows and leaving.
#include "core/app/service_registry.h"
#include "core/platform/platform_registry.h"
#include "core/links/midi_helper.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/home_view.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"
#include "support/fake_link_services.h"
#include "support/fake_midi_devices.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/recording_home_view.h"
#include "support/setlist_entry.h"
#include "support/test_main.h"

#include <QTest>

using namespace tavrine;
using test::entry;
using test::RecordingView;

// Runs the home screen's manager on a small fixture library and checks what it asks of a view that
// records its calls and gives preset answers. Before each data row, init makes a new platform and
// an empty view; startWith then builds the library, starts the services and hands them the view,
// and the test itself calls start() and firstFrameShown() when it needs the start-up run. The
// checks compare the recorded call texts, in order, with the expected ones, and read the list
// model and the shared state for the rest. Work that finishes in the event loop is awaited with
// the QTRY macros before it is checked.
class TestHomePageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startupOrder_data();
    void startupOrder();
    void initialView_data();
    void initialView();
    void programChangeOpensRow_data();
    void programChangeOpensRow();
    void networkSongLoadFallsBackToTitle_data();
    void networkSongLoadFallsBackToTitle();
    void songPageResultSetsLastViewed_data();
    void songPageResultSetsLastViewed();
    void cantabileMessages_data();
    void cantabileMessages();
    void midiAlertsAtTheTop();
    void backTwiceToLeave();
    void midiAlertsCloseBeforeAnotherPage_data();
    void midiAlertsCloseBeforeAnotherPage();
    void everyRedrawKeepsTheDisplayAwake();
    void settingsScreenHasTheLinksClosed_data();
    void settingsScreenHasTheLinksClosed();
    void rows();
    void listIconColors_data();
    void listIconColors();
    void sizeTables_data();
    void sizeTables();
    void emptyListSaysWhatToDoNext_data();
    void emptyListSaysWhatToDoNext();

private:
    // Starts the program on the fixture library with `adjust` applied to the profile.
    void startWith(const std::function<void(Settings&)>& adjust = {});

    // Declared before the services and so destroyed after them: they are started on this platform
    // and must not outlive it.
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<ServiceRegistry> m_services;
    // The services own the clock, as they do the objects behind the next two pointers, so all
    // three are valid only from startWith until cleanup. emptyListSaysWhatToDoNext starts its own
    // services and sets only m_home, so it must not use the other two.
    test::ManualClock* m_clock = nullptr;
    GlobalDataManager* m_globals = nullptr;
    HomePageManager* m_home = nullptr;
    // The home manager is given this object's address, so it is a member and not a local of
    // startWith. init replaces its value and leaves the address as it is.
    RecordingView m_view;
};

// Qt Test calls this before each data row, not once per test function, so the calls, answers and
// page actions left by one row can't reach the next.
void TestHomePageLogic::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    test::registerFakeLinkServices(*m_platform);
    m_view = RecordingView();
}

// The services go first: they work on the platform and hold a pointer to m_view, which init
// overwrites for the next row only once they are gone.
void TestHomePageLogic::cleanup()
{
    m_services.reset();
    m_platform.reset();
}

// The row numbers expected in these tests rest on this library. All Songs has Alpha, Bravo and
// Charlie at rows 0 to 2; Gig has Alpha at 0, Break at 1, Tune down at 2 and Bravo at 3, and no
// Charlie. Both end in an extra empty row. Program 3 stands for Alpha and 5 for Charlie, while
// Bravo is given none. Changing a name, the order or a program shifts the expected values of
// several tests.
void TestHomePageLogic::startWith(const std::function<void(Settings&)>& adjust)
{
    test::LibraryFixture library(*m_platform);
    library.addSong({QStringLiteral("Alpha"), QByteArray("{title: Alpha}\n[C]la\n"), QStringLiteral("Ann"), 3})
        .addSong({QStringLiteral("Bravo"), QByteArray("{title: Bravo}\n[G]la\n")})
        .addSong({QStringLiteral("Charlie"), QByteArray("{title: Charlie}\n[D]la\n"), {}, 5})
        .addSetlist(QStringLiteral("Gig"), {entry("Alpha"), entry("Break", ItemType::section),
                                            entry("Tune down", ItemType::instruction), entry("Bravo")});
    // Applied before library.start, so the services come up with the adjusted profile. The check
    // is needed because the default argument is an empty std::function, and calling one throws.
    if (adjust)
        adjust(library.profile);
    auto clock = std::make_unique<test::ManualClock>();
    // Taken before the move: afterwards the local unique_ptr is null, and this pointer is how a
    // test advances the time.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    m_home = &m_services->get<HomePageManager>();
    m_view.globals = m_globals;
    m_home->setView(&m_view);
    // This is state of the running services and not of the profile, so it can be set only after
    // they exist, and it has to be set before the test calls start().
    m_globals->startup().showWelcome = false;
}

// The behaviour is 0 for no sync, 1 for asking first and 2 for syncing without a question. The
// answer counts the two buttons from 1, so 1 is Sync and 2 is Cancel, and -1 means the question
// was closed without a choice, which counts as declined. Rows that sync expect two scrolls to the
// top, both after the sync's own view calls; the others expect one.
void TestHomePageLogic::startupOrder_data()
{
    QTest::addColumn<int>("behavior");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no sync") << 0 << -1 << test::strings({"scroll:0"});
    QTest::newRow("asked, declined")
        << 1 << 2 << test::strings({"ask:Sync on Startup|Start sync now?|Sync|Cancel", "scroll:0"});
    QTest::newRow("asked, closed") << 1 << -1 << test::strings({"ask:Sync on Startup|Start sync now?|Sync|Cancel", "scroll:0"});
    QTest::newRow("asked, synced")
        << 1 << 1 << test::strings({"ask:Sync on Startup|Start sync now?|Sync|Cancel", "syncPage", "scroll:0", "scroll:0"});
    QTest::newRow("silent")
        << 2 << -1 << test::strings({"progress:Initial Sync", "hideProgress", "confirm", "scroll:0", "scroll:0"});
}

// Start-up has two steps: start() may run before anything is on screen and so must leave the view
// alone, and firstFrameShown() does what needs a visible screen, such as the sync question.
void TestHomePageLogic::startupOrder()
{
    QFETCH(int, behavior);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    startWith();
    m_globals->startup().startupSyncBehavior = behavior;
    // Must be set before firstFrameShown(), because the question is asked and answered from there.
    m_view.twoOptionsAnswer = answer;
    m_home->start();
    QVERIFY(m_view.calls.isEmpty()); // nothing before the first frame
    // The filter below also lets "alert:" through although no row expects one, so an alert during
    // start-up fails the row.
    m_home->firstFrameShown();
    // The silent sync reads the folder on a worker: its end comes through the event loop.
    QTRY_COMPARE(m_view.only({"ask:", "syncPage", "progress:Initial", "hideProgress", "confirm", "alert:", "scroll:"}), expected);
    QCOMPARE(m_home->listTitle(), QStringLiteral("All Songs"));
    QCOMPARE(m_home->list()->rowCount(), 4); // three songs and the empty last row
}

// The text after "setlist:" or "book:" is trimmed, so "setlist:  Gig " opens Gig, and the alert
// for a missing list shows the trimmed name. A name that isn't found falls back to All Songs with
// one alert; a text without a known prefix does the same without an alert.
void TestHomePageLogic::initialView_data()
{
    QTest::addColumn<QString>("initialView");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("setlist") << "setlist:  Gig " << "Gig" << QStringList();
    QTest::newRow("missing setlist") << "setlist: Nope" << "All Songs" << test::strings({"alert:Failed to load Setlist: Nope"});
    QTest::newRow("setlist names are case-sensitive")
        << "setlist:gig" << "All Songs" << test::strings({"alert:Failed to load Setlist: gig"});
    QTest::newRow("missing book") << "book: Ballads" << "All Songs" << test::strings({"alert:Failed to load Book: Ballads"});
    QTest::newRow("anything else") << "songs" << "All Songs" << QStringList();
}

void TestHomePageLogic::initialView()
{
    QFETCH(QString, initialView);
    QFETCH(QString, title);
    QFETCH(QStringList, alerts);
    startWith([&](Settings& profile) { profile.initialView = initialView; });
    m_home->start();
    m_home->firstFrameShown();
    QCOMPARE(m_home->listTitle(), title);
    // The title shown and the list in the shared state are checked separately, since a fallback
    // that changed only one of them would leave the screen and the data apart.
    QCOMPARE(m_globals->library().currentList.name, title);
    QCOMPARE(m_view.only({"alert:"}), alerts);
}

void TestHomePageLogic::settingsScreenHasTheLinksClosed_data()
{
    // The initial view is left at its default, All Songs, while the test opens Gig by hand. The
    // title afterwards therefore tells whether the list was kept or loaded afresh.
    QTest::addColumn<bool>("otherSource");
    QTest::addColumn<QString>("listAfter");
    QTest::newRow("same source: the list stays") << false << "Gig";
    QTest::newRow("no source now: the initial view again") << true << "All Songs";
}

// Connects a MIDI device, opens the settings screen and looks at the link at three points:
// connected before, closed while the screen is up, connected again after it. The page action
// stands in for what a user changes on that screen.
void TestHomePageLogic::settingsScreenHasTheLinksClosed()
{
    QFETCH(bool, otherSource);
    QFETCH(QString, listAfter);
    auto* devices = m_platform->registry.get<test::FakeMidiDevices>(QString::fromLatin1(platform_names::kMidiDevices));
    // Plugged in before the services start, so the port named in the profile is there when the
    // links open.
    devices->plug(QStringLiteral("Pedal"));
    startWith([](Settings& profile) {
        profile.midi = true;
        profile.midiInPort = QStringLiteral("Pedal");
    });
    m_home->start();
    m_home->firstFrameShown();
    // Gig is the only setlist of the fixture and so has index 0.
    m_home->loadSetlistAt(0);
    MidiHelper& midi = m_services->get<MidiHelper>();
    // The link opens through the event loop. Without this wait the check inside the settings page
    // could find it closed simply because it had never been open.
    QTRY_VERIFY(midi.interfaceConnected());

    // Starts as false, so the test also fails if the page action never runs.
    bool closedWhileOpen = false;
    // The state has to be read inside the action: once the page is left the link is opened again,
    // and a later look would find it connected.
    m_view.settingsPageAction = [&] {
        closedWhileOpen = !midi.interfaceConnected();
        // What leaving the settings screen leaves behind.
        m_globals->profiles().settings.fullScreen = true;
        if (otherSource)
            m_globals->setSource(-1);
    };
    m_home->openSettings();
    QTRY_VERIFY(m_view.calls.contains(QStringLiteral("settingsPage")));
    QVERIFY(closedWhileOpen);
    QTRY_VERIFY(midi.interfaceConnected());
    QCOMPARE(m_home->listTitle(), listAfter);
    // The action changed only the profile. The window going full screen shows that the new
    // settings are applied on return.
    QVERIFY(m_platform->window->fullScreen);
}

// Program 3 is Alpha, row 0 of Gig. Program 5 is Charlie, which Gig lacks, so it opens from All
// Songs at row 2, and only when midiChangeToAllOnPC is on. Program 9 belongs to no song. An empty
// list name with row -1 means that no song page was opened.
void TestHomePageLogic::programChangeOpensRow_data()
{
    QTest::addColumn<bool>("midiInPC");
    QTest::addColumn<bool>("changeToAll");
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("openedList");
    QTest::addColumn<qint64>("openedRow");
    QTest::newRow("in the setlist") << true << false << 3 << "Gig" << qint64(0);
    QTest::newRow("only in all songs, switch on") << true << true << 5 << "All Songs" << qint64(2);
    QTest::newRow("only in all songs, switch off") << true << false << 5 << "" << qint64(-1);
    QTest::newRow("no song for the program") << true << true << 9 << "" << qint64(-1);
    QTest::newRow("program changes off") << false << true << 3 << "" << qint64(-1);
}

void TestHomePageLogic::programChangeOpensRow()
{
    QFETCH(bool, midiInPC);
    QFETCH(bool, changeToAll);
    QFETCH(int, program);
    QFETCH(QString, openedList);
    QFETCH(qint64, openedRow);
    startWith([&](Settings& profile) {
        profile.midiInPC = midiInPC;
        profile.midiChangeToAllOnPC = changeToAll;
        profile.initialView = QStringLiteral("setlist:Gig");
    });
    m_home->start();
    m_home->firstFrameShown();
    // The handler is called directly, without a MIDI device, and the page has been opened by the
    // time it returns, so the checks need no wait.
    m_home->onMidiProgramChange(program);
    QCOMPARE(m_view.listWhenOpened, openedList);
    QCOMPARE(m_view.songIndexWhenOpened, openedRow);
    // Cantabile's program changes follow the same rule without the MIDI switch.
    if (!midiInPC) {
        // The values expected below are fixed, not taken from the data row. They fit because the
        // one row with midiInPC off sends program 3, which is row 0 of Gig; another such row would
        // need the same song.
        m_home->onProgramChange(program);
        QCOMPARE(m_view.listWhenOpened, QStringLiteral("Gig"));
        QCOMPARE(m_view.songIndexWhenOpened, qint64(0));
    }
}

// The open list is preferred: Bravo is row 1 of All Songs but is expected at row 3 of Gig. Charlie
// isn't in Gig, so the list changes to All Songs. Break and Tune down are no song files and are
// found by the title of their entry in the open list.
void TestHomePageLogic::networkSongLoadFallsBackToTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("openedList");
    QTest::addColumn<qint64>("openedRow");
    QTest::newRow("song file in the setlist") << "Bravo" << "Gig" << qint64(3);
    QTest::newRow("song file only in all songs") << "Charlie" << "All Songs" << qint64(2);
    QTest::newRow("a section's title") << "Break" << "Gig" << qint64(1);
    QTest::newRow("an instruction's title") << "Tune down" << "Gig" << qint64(2);
    QTest::newRow("nothing of that name") << "Nobody" << "" << qint64(-1);
}

void TestHomePageLogic::networkSongLoadFallsBackToTitle()
{
    QFETCH(QString, text);
    QFETCH(QString, openedList);
    QFETCH(qint64, openedRow);
    startWith([](Settings& profile) { profile.initialView = QStringLiteral("setlist:Gig"); });
    m_home->start();
    m_home->firstFrameShown();
    m_home->onNetworkSongLoad(text);
    QCOMPARE(m_view.listWhenOpened, openedList);
    QCOMPARE(m_view.songIndexWhenOpened, openedRow);
}

// The result is the row the song page reports when it closes, with -1 if it showed no song. In
// that case nothing counts as last viewed and the list scrolls to its top.
void TestHomePageLogic::songPageResultSetsLastViewed_data()
{
    QTest::addColumn<qint64>("result");
    QTest::addColumn<qint64>("lastViewed");
    QTest::addColumn<QString>("scroll");
    QTest::newRow("no song shown") << qint64(-1) << qint64(-1) << "scroll:0 animated";
    QTest::newRow("third row") << qint64(2) << qint64(2) << "scroll:2 animated";
}

void TestHomePageLogic::songPageResultSetsLastViewed()
{
    QFETCH(qint64, result);
    QFETCH(qint64, lastViewed);
    QFETCH(QString, scroll);
    startWith([](Settings& profile) { profile.highlightLastViewed = true; });
    m_home->start();
    m_home->firstFrameShown();
    m_view.songPageResult = result;
    // Opens row 1, which neither data row expects back, so the last viewed row can only come from
    // the page's result and not from the row that was opened.
    m_home->showSong(1);
    QCOMPARE(m_home->lastViewedIndex(), lastViewed);
    // The scroll must be the last call of all, after the page has closed.
    QCOMPARE(m_view.calls.last(), scroll);
    QVERIFY(m_view.calls.contains(QStringLiteral("closeMidiAlerts")));
    // Goes over the empty last row too. With a last viewed row of -1 no row number matches, so
    // none may be highlighted.
    for (int row = 0; row < m_home->list()->rowCount(); ++row) {
        const bool highlighted = m_home->list()->index(row).data(HomeListModel::HighlightedRole).toBool();
        QCOMPARE(highlighted, row == lastViewed);
    }
}

void TestHomePageLogic::midiAlertsAtTheTop()
{
    startWith([](Settings& profile) {
        profile.midi = true;
        profile.midiInAlerts = true;
        // List text size 1 gives a row title of 16, see "small" in sizeTables_data; that is the 16
        // in the call expected below.
        profile.listTextSize = 1;
    });
    m_home->start();
    m_home->firstFrameShown();
    QTRY_VERIFY(!m_view.calls.filter(QStringLiteral("setupMidiAlerts")).isEmpty());
    // Below the title bar at the top, in the row title size; the song page keeps that edge.
    m_view.calls.removeDuplicates();
    // Equal calls have been dropped, so the set-up may be repeated, but one with another edge,
    // offset or size adds a second entry and fails.
    QCOMPARE(m_view.calls.filter(QStringLiteral("setupMidiAlerts")), test::strings({"setupMidiAlerts:56/16@top"}));
}

// The message index is the value less 11: 11 gives message 0 and 12 message 1. 13 gives message 2,
// which the test leaves unset, so there is no text to show. 10 and 16 fall outside the messages
// and must be ignored, not used as an index.
void TestHomePageLogic::cantabileMessages_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("11 is message 0") << 11 << test::strings({"cantabileMidiAlert:[S]Intro"});
    QTest::newRow("12 is message 1") << 12 << test::strings({"cantabileMidiAlert:Solo"});
    QTest::newRow("an empty message shows nothing") << 13 << QStringList();
    QTest::newRow("below the range") << 10 << QStringList();
    QTest::newRow("above the range") << 16 << QStringList();
}

void TestHomePageLogic::cantabileMessages()
{
    QFETCH(int, value);
    QFETCH(QStringList, expected);
    startWith([](Settings& profile) {
        profile.cantabileMessage[0] = QStringLiteral("[S]Intro");
        profile.cantabileMessage[1] = QStringLiteral("Solo");
    });
    // Neither start() nor firstFrameShown() is needed here: the handler uses the profile and the
    // view, and both are in place after startWith.
    m_home->onCantabileControlChange(value);
    QCOMPARE(m_view.only({"cantabileMidiAlert:"}), expected);
}

// Back leaves the program only from All Songs and only on a second press less than 3000 ms after
// the first. backRequested() returns true just for the press that leaves; the others return false
// and keep the program open.
void TestHomePageLogic::backTwiceToLeave()
{
    startWith([](Settings& profile) { profile.initialView = QStringLiteral("setlist:Gig"); });
    m_home->start();
    m_home->firstFrameShown();
    // On another list, back shows all songs and stays.
    QVERIFY(!m_home->backRequested());
    QCOMPARE(m_home->listTitle(), QStringLiteral("All Songs"));
    QVERIFY(m_view.only({"inform:"}).isEmpty());

    // The press that led to All Songs doesn't count as the first of the two, so this one still
    // only shows the hint.
    QVERIFY(!m_home->backRequested());
    QCOMPARE(m_view.only({"inform:"}), test::strings({"inform:Press 'back' button again to exit"}));
    m_clock->advance(3000); // a full three seconds: too late
    QVERIFY(!m_home->backRequested());
    QVERIFY(m_view.only({"closeWindow"}).isEmpty());
    // The press that came too late starts a new wait. Counted from the first hint, the presses
    // come at 0, 3000 and 5999 ms; the last is 2999 ms after the one before it and so leaves,
    // though it is far more than three seconds after the first.
    m_clock->advance(2999);
    QVERIFY(m_home->backRequested());
    QCOMPARE(m_view.only({"closeWindow"}), test::strings({"closeWindow"}));
    // Leaving lets the display sleep again.
    QVERIFY(!m_platform->wakeLock->isEnabled());
}

// MIDI alerts shown over the home screen belong to it: they close before any other page
// opens, so none stays over that page.
void TestHomePageLogic::midiAlertsCloseBeforeAnotherPage_data()
{
    // Each text does two jobs: it selects the call made in the test and is the start of the name
    // the view records for that page. A new page needs a branch in the test as well, because an
    // unmatched text falls through to showSong(0).
    QTest::addColumn<QString>("page");
    QTest::newRow("settings") << "settingsPage";
    QTest::newRow("sync") << "syncPage";
    QTest::newRow("about") << "aboutPage";
    QTest::newRow("diagnostics") << "diagnosticsPage";
    QTest::newRow("search") << "searchPage";
    QTest::newRow("song") << "songPage";
}

void TestHomePageLogic::midiAlertsCloseBeforeAnotherPage()
{
    QFETCH(QString, page);
    startWith();
    m_home->start();
    m_home->firstFrameShown();
    // Waits for the start-up run to reach its scroll before the calls are cleared; a call arriving
    // later would mix with those of the page under test.
    QTRY_VERIFY(!m_view.only({"scroll:"}).isEmpty());
    m_view.calls.clear();
    if (page == QLatin1String("settingsPage"))
        m_home->openSettings();
    else if (page == QLatin1String("syncPage"))
        m_home->syncNow();
    else if (page == QLatin1String("aboutPage"))
        m_home->openAbout();
    else if (page == QLatin1String("diagnosticsPage"))
        m_home->openDiagnostics();
    else if (page == QLatin1String("searchPage"))
        m_home->openSearch();
    else
        m_home->showSong(0);
    QTRY_VERIFY(!m_view.only({page.toLatin1().constData()}).isEmpty());
    // Only these two kinds of call are kept, so other calls in between don't matter; what counts
    // is that the alerts are closed first.
    const QStringList order = m_view.only({"closeMidiAlerts", page.toLatin1().constData()});
    // value() gives an empty string for an index that isn't there, so a missing call fails the
    // comparison and doesn't read past the end of the list.
    QCOMPARE(order.value(0), QStringLiteral("closeMidiAlerts"));
    QVERIFY2(order.value(1).startsWith(page), qPrintable(order.join(u',')));
}

// The song page and the search screen let the display sleep when they close; the home
// screen keeps it awake again with every redraw.
void TestHomePageLogic::everyRedrawKeepsTheDisplayAwake()
{
    startWith();
    test::FakeWakeLock& wakeLock = *m_platform->wakeLock;
    m_home->start();
    QVERIFY(wakeLock.isEnabled());

    // Runs while the recorded song page is up and does what the real page does when it closes.
    m_view.whileSongPage = [&wakeLock] { wakeLock.disable(); };
    m_home->showSong(0);
    // The page call is awaited first. The lock was on before the page opened, so checking it alone
    // could pass before the page had switched it off.
    QTRY_VERIFY(!m_view.only({"songPage"}).isEmpty());
    QTRY_VERIFY(wakeLock.isEnabled());

    m_view.whileSearchPage = [&wakeLock] { wakeLock.disable(); };
    m_home->openSearch();
    QTRY_VERIFY(!m_view.only({"searchPage"}).isEmpty());
    QTRY_VERIFY(wakeLock.isEnabled());

    // The lock is already on here, so its state can't show a new request. The number of enable
    // calls can, and it has to grow.
    const int before = wakeLock.enables;
    m_home->loadAllSongs();
    QVERIFY(wakeLock.enables > before);
}

// The first half checks the kinds and titles the manager puts in its list for Gig; the second
// fills a model of its own with made-up entries to check how energy, colour and artist are turned
// into row data.
void TestHomePageLogic::rows()
{
    startWith([](Settings& profile) {
        profile.initialView = QStringLiteral("setlist:Gig");
        profile.useColorInList = true;
        profile.useEnergyInList = true;
    });
    m_home->start();
    m_home->firstFrameShown();
    const HomeListModel& model = *m_home->list();
    // Four entries and the empty last row, which has neither a kind nor a title.
    QCOMPARE(model.rowCount(), 5);
    const auto at = [&](int row, int role) { return model.index(row).data(role); };
    QCOMPARE(at(0, HomeListModel::KindRole).toString(), QStringLiteral("song"));
    QCOMPARE(at(1, HomeListModel::KindRole).toString(), QStringLiteral("section"));
    QCOMPARE(at(2, HomeListModel::KindRole).toString(), QStringLiteral("instruction"));
    QCOMPARE(at(4, HomeListModel::KindRole).toString(), QString());
    QCOMPARE(at(4, HomeListModel::TitleRole).toString(), QString());
    QCOMPARE(at(3, HomeListModel::TitleRole).toString(), QStringLiteral("Bravo"));

    // Energy, colour and subtitle come from the entries and the profile's switches.
    Setlist list;
    list.name = QStringLiteral("Test");
    SetlistItem loud = entry("Loud");
    // Above the highest value a row shows: 14 is expected back as 10.
    loud.energy = 14;
    loud.color = QStringLiteral("R");
    loud.subtitle = QStringLiteral("Ann");
    SetlistItem quiet = entry("Quiet");
    quiet.energy = 0;
    // Not a known colour letter, so the row gets an invalid QColor, which stands for no colour.
    quiet.color = QStringLiteral("x");
    list.items = {loud, quiet};
    HomeListModel rows;
    rows.setList(list, {true, true, false, false, -1});
    QCOMPARE(rows.index(0).data(HomeListModel::EnergyRole).toInt(), 10);
    QCOMPARE(rows.index(1).data(HomeListModel::EnergyRole).toInt(), 0);
    QCOMPARE(rows.index(0).data(HomeListModel::IconColorRole).value<QColor>(), QColor(0xF4, 0x43, 0x36));
    QVERIFY(!rows.index(1).data(HomeListModel::IconColorRole).value<QColor>().isValid());
    QCOMPARE(rows.index(0).data(HomeListModel::SubtitleRole).toString(), QStringLiteral("Ann"));
    // The first two switches turn colour and energy off and the third hides the artist. The
    // entries are the same, so the model must hold nothing back from the first call.
    rows.setList(list, {false, false, true, false, -1});
    QCOMPARE(rows.index(0).data(HomeListModel::EnergyRole).toInt(), 0);
    QVERIFY(!rows.index(0).data(HomeListModel::IconColorRole).value<QColor>().isValid());
    QCOMPARE(rows.index(0).data(HomeListModel::SubtitleRole).toString(), QString());
}

// Single letters work in either case. Six hex digits are red, green and blue; eight put the alpha
// first, so 80FF0000 is red with alpha 0x80. "red" must give no colour although QColor knows that
// name, so the text can't simply be handed to QColor. "12345" has the wrong length, and "#12345G"
// the right length but a digit that isn't hex.
void TestHomePageLogic::listIconColors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("r") << "r" << QColor(0xF4, 0x43, 0x36);
    QTest::newRow("G") << "G" << QColor(0x4C, 0xAF, 0x50);
    QTest::newRow("b") << "b" << QColor(0x21, 0x96, 0xF3);
    QTest::newRow("p") << "p" << QColor(0x9C, 0x27, 0xB0);
    QTest::newRow("c") << "c" << QColor(0x00, 0xBC, 0xD4);
    QTest::newRow("y") << "y" << QColor(0xFF, 0xC1, 0x07);
    QTest::newRow("hex with #") << "#123456" << QColor(0x12, 0x34, 0x56);
    QTest::newRow("hex with alpha") << "80FF0000" << QColor(0xFF, 0, 0, 0x80);
    QTest::newRow("other letter") << "x" << QColor();
    QTest::newRow("empty") << "" << QColor();
    QTest::newRow("word") << "red" << QColor();
    QTest::newRow("five digits") << "12345" << QColor();
    QTest::newRow("not hex") << "#12345G" << QColor();
}

void TestHomePageLogic::listIconColors()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QCOMPARE(listIconColor(text), color);
}

// Size 0 follows the screen: 16 and 24 on a small one, 24 and 36 on a big one. Sizes 1 to 3 are
// fixed, which the rows show by pairing "small" with a big screen and "medium" and "large" with a
// small one. A size outside the table still gives usable values.
void TestHomePageLogic::sizeTables_data()
{
    QTest::addColumn<qint64>("listTextSize");
    QTest::addColumn<bool>("bigScreen");
    QTest::addColumn<double>("title");
    QTest::addColumn<double>("icon");
    QTest::newRow("automatic, small screen") << qint64(0) << false << 16.0 << 24.0;
    QTest::newRow("automatic, big screen") << qint64(0) << true << 24.0 << 36.0;
    QTest::newRow("small") << qint64(1) << true << 16.0 << 24.0;
    QTest::newRow("medium") << qint64(2) << false << 24.0 << 36.0;
    QTest::newRow("large") << qint64(3) << false << 28.0 << 48.0;
    QTest::newRow("out of range") << qint64(7) << false << 16.0 << 24.0;
}

void TestHomePageLogic::sizeTables()
{
    QFETCH(qint64, listTextSize);
    QFETCH(bool, bigScreen);
    QFETCH(double, title);
    QFETCH(double, icon);
    const HomeSizes sizes = homeSizesFor(listTextSize, bigScreen);
    QCOMPARE(sizes.title, title);
    QCOMPARE(sizes.icon, icon);
}

// The hint depends on why the list is empty: no source, a source without songs read from it, or a
// list without entries in a library that has songs.
void TestHomePageLogic::emptyListSaysWhatToDoNext_data()
{
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("withSongs");
    QTest::addColumn<QString>("hint"); // %1: the source's folder
    QTest::newRow("no source chosen")
        << false << false << "No songs yet.\nChoose a content source with your song files to fill the library.";
    QTest::newRow("source chosen, not synced yet")
        << true << false << "No songs yet.\nChoose \"Sync\" in the menu to read the song files of \"Band\" from %1.";
    QTest::newRow("an empty list of a filled library") << true << true << "This list is empty.";
}

void TestHomePageLogic::emptyListSaysWhatToDoNext()
{
    QFETCH(bool, withSource);
    QFETCH(bool, withSongs);
    QFETCH(QString, hint);
    // Built here and not with startWith, whose songs would fill the library. The fixture also has
    // to live to the end of the test, which asks it for its folder.
    test::LibraryFixture library(*m_platform);
    if (withSongs)
        library.addSong({QStringLiteral("Alpha"), QByteArray("{title: Alpha}\n")}).addSetlist(QStringLiteral("Empty"), {});
    if (!withSource)
        library.profile.source.reset();
    m_services = library.start(std::make_unique<test::ManualClock>());
    m_home = &m_services->get<HomePageManager>();
    m_home->setView(&m_view);
    // The setlist without entries is the only one, so index 0 opens it while the library itself
    // holds a song.
    if (withSongs)
        m_home->loadSetlistAt(0);
    QCOMPARE(m_home->emptyHint(), hint.arg(library.contentFolder()));
}

// The class with Q_OBJECT is in a .cpp file, so its generated moc code has to be included here,
// after the class.
TAVRINE_TEST_GUILESS_MAIN(TestHomePageLogic)
#include "tst_home_page_logic.moc"
