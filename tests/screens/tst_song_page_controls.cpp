// The song page's keys, MIDI codes, link events and bar sizes, with the real engine on a
// small library.
#include "core/app/service_registry.h"
#include "core/control/input_router.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/screen_messages.h"
#include "core/screens/song_page_controls.h"
#include "core/state/global_data_manager.h"
#include "support/fake_link_services.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/setlist_entry.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QFile>
#include <QTest>

using namespace tavrine;
using test::entry;

namespace {

// Turns each call into one line of text with its arguments, so a test can pick calls by prefix and
// compare what was passed as well as how often.
class RecordingMessages final : public ScreenMessages {
public:
    QStringList calls;
    void showInform(const QString& text) override { calls << QStringLiteral("inform:") + text; }
    void showCantabileAlert(const QString& text, double topOffset, double textSize) override
    {
        calls << QStringLiteral("cantabileAlert:%1@%2/%3").arg(text).arg(topOffset).arg(textSize);
    }
    void showCantabileMidiAlert(const QString& text) override { calls << QStringLiteral("cantabileMidiAlert:") + text; }
    // An absent position is written as "unchanged", which lets a test tell a page that leaves the
    // edge alone from one that asks for top or bottom.
    void setupMidiAlerts(double topOffset, double textSize, std::optional<MidiAlertPosition> position) override
    {
        // The empty case has to come first, because the position may be dereferenced only once it
        // is known to hold a value.
        const QString edge = !position ? QStringLiteral("unchanged")
                             : *position == MidiAlertPosition::top ? QStringLiteral("top") : QStringLiteral("bottom");
        calls << QStringLiteral("setupMidiAlerts:%1/%2@%3").arg(topOffset).arg(textSize).arg(edge);
    }
    void processMidiAlert(const MidiAlertMessage& message) override { calls << QStringLiteral("midiAlert:") + message.text; }
    void closeMidiAlerts() override { calls << QStringLiteral("closeMidiAlerts"); }
};

// Builds the smallest song the tests need. The title comes from this text and not from the file
// name, which lets the library hold files whose names differ from their titles.
QByteArray song(const char* title) { return QByteArray("{title: ") + title + "}\n{duration: 60}\n[C]la la\n"; }

} // namespace

// Tests that need a page call openPage themselves, because the profile has to be adjusted before
// the services start. Qt Test runs init and cleanup around each data row, so every row gets its
// own platform and an empty message record.
class TestSongPageControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sizes_data();
    void sizes();
    void programChange_data();
    void programChange();
    void connectSongChange_data();
    void connectSongChange();
    void connectCommands();
    void cantabileControl();
    void midiAlertsKeepTheirEdge_data();
    void midiAlertsKeepTheirEdge();
    void keyPressMovesToTheNextSong();
    void windowFollowsTheProfile_data();
    void windowFollowsTheProfile();
    void tempoNudgeByKeysAndMidi();
    void pedalGuard_data();
    void pedalGuard();

private:
    void openPage(const std::function<void(Settings&)>& adjust, bool fromSearch = false);

    // Owned here and declared before the services, so the platform outlives the registry started
    // on it even when the members are destroyed without cleanup.
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<ServiceRegistry> m_services;
    // This pointer and the next three own nothing: they point at objects handed to or held by the
    // registry, and are good only from openPage until cleanup resets it.
    GlobalDataManager* m_globals = nullptr;
    SongPageManager* m_engine = nullptr;
    SongPageControls* m_controls = nullptr;
    test::ManualClock* m_clock = nullptr;
    RecordingMessages m_messages;
};

void TestSongPageControls::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    test::registerFakeLinkServices(*m_platform);
    // A fresh recorder drops the calls of the row before, which would otherwise be counted by the
    // filters.
    m_messages = RecordingMessages();
}

// Takes things down in the reverse of the order they were built: first the page, then the registry
// the engine lives in, then the platform the services were started on.
void TestSongPageControls::cleanup()
{
    // The pointer doubles as the sign that a page was opened. The rows of sizes never call
    // openPage, so it is null for them.
    if (m_engine)
        m_engine->disposeSongPage();
    m_engine = nullptr;
    m_services.reset();
    m_platform.reset();
}

// Writes the library, lets the test adjust the profile, starts the services and opens the page on
// the setlist. It returns once the first entry is loaded, so callers begin at index 0 with the
// song standing still.
void TestSongPageControls::openPage(const std::function<void(Settings&)>& adjust, bool fromSearch)
{
    test::LibraryFixture library(*m_platform);
    // The fourth value is the program number that programChange asks for: 3 finds Alpha and 5
    // finds Charlie. Only Alpha and Bravo are in the setlist, where the section "Break" sits
    // between them at index 1 and Bravo is at 2.
    library.addSong({QStringLiteral("Alpha"), song("Alpha"), {}, 3})
        .addSong({QStringLiteral("Bravo"), song("Bravo")})
        .addSong({QStringLiteral("Charlie"), song("Charlie"), {}, 5})
        // File names that are not their titles: the file "Delta" holds "Echo", and the song
        // titled "Delta" is the file "Foxtrot".
        .addSong({QStringLiteral("Echo"), song("Echo"), {}, -1, {}, 0, QStringLiteral("Delta.txt")})
        .addSong({QStringLiteral("Delta"), song("Delta"), {}, -1, {}, 0, QStringLiteral("Foxtrot.txt")})
        .addSetlist(QStringLiteral("Gig"), {entry("Alpha"), entry("Break", ItemType::section), entry("Bravo")});
    // Has to happen before start, so that the services come up with the profile the test wants. An
    // empty function leaves the fixture's profile as it is.
    if (adjust)
        adjust(library.profile);
    auto clock = std::make_unique<test::ManualClock>();
    // The plain pointer is taken before the move below, which leaves the unique_ptr empty.
    // pedalGuard needs it to move time forward.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    m_engine = &m_services->get<SongPageManager>();
    m_engine->setFrameTickerFactory([] { return std::make_unique<test::ManualFrameTicker>(); });
    m_controls = &m_services->get<SongPageControls>();
    // Attached before open, so that calls made while the page opens are recorded too;
    // midiAlertsKeepTheirEdge looks at nothing else.
    m_controls->setMessages(&m_messages);
    m_globals->loadSetlist(m_globals->library().setlists.first().id);
    // A page opened from the search screen plays the results; what counts here is that the
    // queue says so, so the setlist stands in for them.
    m_engine->setQueue({m_globals->library().currentList, 0, fromSearch});
    m_controls->open();
    m_engine->setViewSize(QSizeF(600, 800));
    // Loading goes on after open returns, so the event loop has to run until the engine reports
    // the song as loaded.
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
}

// The banner offset equals the title bar's height except at header size 4, where it stays 48
// beside a bar of 260. The last row shows that values are held to their ranges: header 9 gives the
// sizes of 4, footer 0 those of 1, and buttons 5 the height of 2.
void TestSongPageControls::sizes_data()
{
    QTest::addColumn<qint64>("header");
    QTest::addColumn<qint64>("footer");
    QTest::addColumn<qint64>("buttons");
    QTest::addColumn<QList<double>>("expected"); // title bar, title text, dot, banner offset, status bar, status text, button
    QTest::newRow("small") << qint64(1) << qint64(1) << qint64(1) << QList<double>{48, 18, 40, 48, 30, 16, 60};
    QTest::newRow("large") << qint64(3) << qint64(3) << qint64(2) << QList<double>{100, 34, 88, 100, 80, 32, 120};
    QTest::newRow("huge header: banners at 48") << qint64(4) << qint64(2) << qint64(1) << QList<double>{260, 26, 250, 48, 50, 22, 60};
    QTest::newRow("out of range") << qint64(9) << qint64(0) << qint64(5) << QList<double>{260, 26, 250, 48, 30, 16, 120};
}

// Needs no services or page, since the sizes are worked out from a profile alone.
void TestSongPageControls::sizes()
{
    QFETCH(qint64, header);
    QFETCH(qint64, footer);
    QFETCH(qint64, buttons);
    QFETCH(QList<double>, expected);
    Settings profile;
    profile.headerSize = header;
    profile.footerSize = footer;
    profile.buttonBarSize = buttons;
    const SongPageSizes s = songPageSizesFor(profile);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QList<double>{s.titleBarHeight, s.titleTextSize, s.metronomeDotSize, s.linkBannerOffset, s.statusBarHeight,
                            s.statusTextSize, s.buttonHeight}),
             expected);
}

// An index of -1 means that the page must not move. The list name is checked as well, because a
// program found only outside the setlist may switch the queue to "All Songs".
void TestSongPageControls::programChange_data()
{
    QTest::addColumn<bool>("changeToAll");
    QTest::addColumn<bool>("fromSearch");
    QTest::addColumn<int>("program");
    QTest::addColumn<QString>("list");
    QTest::addColumn<qint64>("index");
    QTest::newRow("song in the setlist") << false << false << 3 << "Gig" << qint64(0);
    // Charlie is at index 2 in all songs, which is also the index the test starts from, so here it
    // is the list name that proves the move.
    QTest::newRow("only in all songs, switch on") << true << false << 5 << "All Songs" << qint64(2);
    QTest::newRow("only in all songs, switch off") << false << false << 5 << "Gig" << qint64(-1);
    // The switch is on, just as in the row that moves, so only the origin of the queue can keep
    // the page where it is.
    QTest::newRow("opened from search") << true << true << 5 << "Gig" << qint64(-1);
    QTest::newRow("unknown program") << true << false << 9 << "Gig" << qint64(-1);
}

void TestSongPageControls::programChange()
{
    QFETCH(bool, changeToAll);
    QFETCH(bool, fromSearch);
    QFETCH(int, program);
    QFETCH(QString, list);
    QFETCH(qint64, index);
    openPage([&](Settings& profile) { profile.midiChangeToAllOnPC = changeToAll; }, fromSearch);
    // Start away from the first entry so that "no move" shows as staying on the third.
    QCoro::waitFor(m_engine->goToSong(2));
    // waitFor runs the event loop until the coroutine has ended, so the checks below can read the
    // engine without polling.
    QCoro::waitFor(m_controls->goToProgram(program));
    QCOMPARE(m_engine->setlist().name, list);
    // Translates -1 into the starting index 2, the entry the page must still be on.
    QCOMPARE(m_engine->entryIndex(), index < 0 ? qint64(2) : index);
}

// Looks names up as files and as titles. All songs run in title order: Alpha, Bravo, Charlie,
// Delta, Echo. The name "Delta" is the file that holds Echo, at index 4, yet the expected index is
// 3, the song titled Delta.
void TestSongPageControls::connectSongChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("changeSongs");
    QTest::addColumn<QString>("list");
    QTest::addColumn<qint64>("index");
    QTest::newRow("a song file in the setlist") << "Bravo" << true << "Gig" << qint64(2);
    QTest::newRow("a song file only in all songs") << "Charlie" << true << "All Songs" << qint64(2);
    QTest::newRow("a section's title") << "Break" << true << "Gig" << qint64(1);
    // After the switch to all songs the name is still looked up as a title there.
    QTest::newRow("a file only in all songs, and another song's title")
        << "Delta" << true << "All Songs" << qint64(3);
    // No title matches, so the file decides: Foxtrot.txt holds the song titled Delta, which is at
    // index 3 by title.
    QTest::newRow("a file only in all songs, no such title") << "Foxtrot" << true << "All Songs" << qint64(3);
    // The page opens at index 0, so a 0 here and in the next row means that it has not moved.
    QTest::newRow("song changes off") << "Bravo" << false << "Gig" << qint64(0);
    QTest::newRow("nothing of that name") << "Nobody" << true << "Gig" << qint64(0);
}

// The switch to all songs is allowed in every row, so a row that stays on "Gig" does so because of
// the name or because song changes are off.
void TestSongPageControls::connectSongChange()
{
    QFETCH(QString, name);
    QFETCH(bool, changeSongs);
    QFETCH(QString, list);
    QFETCH(qint64, index);
    openPage([&](Settings& profile) {
        profile.connectChangeSongs = changeSongs;
        profile.midiChangeToAllOnPC = true;
    });
    QCoro::waitFor(m_controls->goToSongFile(name));
    QCOMPARE(m_engine->setlist().name, list);
    QCOMPARE(m_engine->entryIndex(), index);
}

// "play" and "pause" each name a state, so repeating one must change nothing. That differs from
// the play action given to act, which toggles; mapping these commands onto it without a look at
// the current state would make the second "play" stop the song.
void TestSongPageControls::connectCommands()
{
    openPage([](Settings& profile) {
        profile.connectPlayPause = true;
        profile.connectReset = false;
    });
    m_controls->onConnectCommand(QStringLiteral("pause")); // paused already: nothing
    QVERIFY(!m_engine->playState());
    m_controls->onConnectCommand(QStringLiteral("play"));
    QVERIFY(m_engine->playState());
    m_controls->onConnectCommand(QStringLiteral("play")); // playing already: nothing
    QVERIFY(m_engine->playState());
    m_controls->onConnectCommand(QStringLiteral("reset")); // switched off in the profile
    QVERIFY(m_engine->playState());
    m_controls->onConnectCommand(QStringLiteral("pause"));
    QVERIFY(!m_engine->playState());
}

// Controller numbers choose either an action or a stored message. A message's index is the number
// less 11: 12 sends cantabileMessage[1], and 13 would send cantabileMessage[2], which is left
// unset.
void TestSongPageControls::cantabileControl()
{
    openPage([](Settings& profile) {
        profile.cantabileUseCC = true;
        profile.cantabileMessage[1] = QStringLiteral("[T]Solo");
    });
    m_controls->onCantabileControlChange(9); // beyond the actions, before the messages
    m_controls->onCantabileControlChange(13); // message 2 is not set
    // Both calls must stay silent, the number in the gap and the one whose message is unset. Other
    // recorded calls are allowed, hence the filter.
    QVERIFY(m_messages.calls.filter(QStringLiteral("cantabileMidiAlert")).isEmpty());
    m_controls->onCantabileControlChange(12);
    // The text arrives with its "[T]" mark still in place; the controls pass it on as written in
    // the profile.
    QCOMPARE(m_messages.calls.filter(QStringLiteral("cantabileMidiAlert")), test::strings({"cantabileMidiAlert:[T]Solo"}));
    m_controls->onCantabileControlChange(1);
    QVERIFY(m_engine->playState());
}

void TestSongPageControls::midiAlertsKeepTheirEdge_data()
{
    QTest::addColumn<bool>("midiAlerts");
    QTest::addColumn<bool>("cantabile");
    QTest::addColumn<qint64>("headerSize");
    QTest::addColumn<QStringList>("expected");
    // The page sets the offset for its title bar and the song's text size, never the edge.
    QTest::newRow("MIDI alerts, medium header") << true << false << qint64(2) << test::strings({"setupMidiAlerts:72/30@unchanged"});
    QTest::newRow("Cantabile, large header") << false << true << qint64(3) << test::strings({"setupMidiAlerts:100/30@unchanged"});
    QTest::newRow("neither") << false << false << qint64(2) << QStringList();
}

// Opening the page is the whole action. Comparing the full filtered list also shows that the
// alerts are set up exactly once, or not at all when neither feature is on.
void TestSongPageControls::midiAlertsKeepTheirEdge()
{
    QFETCH(bool, midiAlerts);
    QFETCH(bool, cantabile);
    QFETCH(qint64, headerSize);
    QFETCH(QStringList, expected);
    openPage([&](Settings& profile) {
        profile.midi = midiAlerts;
        profile.midiInAlerts = midiAlerts;
        profile.cantabileNetwork = cantabile;
        profile.headerSize = headerSize;
        // This value is the 30 after the slash in the expected lines, while the number before it
        // follows the header size.
        profile.textSize = 30;
    });
    QCOMPARE(m_messages.calls.filter(QStringLiteral("setupMidiAlerts")), expected);
}

void TestSongPageControls::keyPressMovesToTheNextSong()
{
    openPage([](Settings& profile) { profile.keyNextSong = QStringLiteral("{PGDN}"); });
    InputRouter& keys = m_services->get<InputRouter>();
    // The result tells whether the page took the key. Page Up is bound to nothing here, so it is
    // left for others.
    QVERIFY(!keys.routeKey(Qt::Key_PageUp, false));
    QVERIFY(keys.routeKey(Qt::Key_PageDown, false));
    // The index and the loaded state are awaited together, because the move and the load end on
    // the event loop after routeKey has returned.
    QVERIFY(QTest::qWaitFor([this] { return m_engine->entryIndex() == 1 && m_engine->songLoaded(); }, 5000));
    // The display stays awake until the page closes.
    QVERIFY(m_platform->wakeLock->isEnabled());
    QCOMPARE(m_controls->close(), qint64(1));
    QVERIFY(m_messages.calls.contains(QStringLiteral("closeMidiAlerts")));
    QVERIFY(!m_platform->wakeLock->isEnabled());
    QVERIFY(!m_engine->playState());
    // The closed page let the keys go: a key no longer moves its engine.
    keys.routeKey(Qt::Key_PageDown, false);
    QCOMPARE(m_engine->entryIndex(), qint64(1));
}

// The page fills the screen only when the profile's `fullScreen` says so, and gives the
// window back as it found it: maximised stays maximised.
void TestSongPageControls::windowFollowsTheProfile_data()
{
    // The second and third columns describe the window before the page opens, and the last one
    // what it must be while the page is open.
    QTest::addColumn<bool>("profileFullScreen");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("fullScreenOnStage");
    QTest::newRow("windowed profile, normal window") << false << false << false << false;
    QTest::newRow("windowed profile, maximised window") << false << true << false << false;
    QTest::newRow("full-screen profile, normal window") << true << false << false << true;
    QTest::newRow("full-screen profile, maximised window") << true << true << false << true;
    // The window must still be full screen after closing. A page that simply left full screen on
    // close would pass the other rows and fail this one.
    QTest::newRow("full-screen profile, full screen already") << true << false << true << true;
}

void TestSongPageControls::windowFollowsTheProfile()
{
    QFETCH(bool, profileFullScreen);
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);
    QFETCH(bool, fullScreenOnStage);
    openPage([&](Settings& profile) { profile.fullScreen = profileFullScreen; });
    // openPage has already opened the page once. It is closed before the window is given its
    // starting state, since the open that follows is the one that must find and remember that
    // state.
    m_controls->close();
    test::FakeWindowManager& window = *m_platform->window;
    window.fullScreen = fullScreen;
    window.maximized = maximized;

    m_controls->open();
    QCOMPARE(window.isFullScreen(), fullScreenOnStage);
    m_controls->close();
    // Compared with the state set before open and not with a fixed value, because closing has to
    // restore whatever was there.
    QCOMPARE(window.isFullScreen(), fullScreen);
    QCOMPARE(window.isMaximized(), maximized);
}

// Keys and MIDI nudge the song's speed; the speed is kept for the song (not in its file)
// and shown on the status bar while it is not 100 %.
void TestSongPageControls::tempoNudgeByKeysAndMidi()
{
    openPage([](Settings& profile) {
        profile.keyScrollFaster = QStringLiteral("F");
        profile.keyScrollSlower = QStringLiteral("S");
        profile.midiInKeys = true;
        // The same number is handed to onMidiCode below, so a code triggers its action by matching
        // the value stored in the profile.
        profile.midiInKeyScrollSlower = 0x9000 + 61;
    });
    const QString songPath = m_globals->library().sourceFolder + QStringLiteral("/Alpha.txt");
    QFile before(songPath);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // The bytes are kept to show later that a nudge leaves the song file untouched.
    const QByteArray songBytes = before.readAll();
    // Created once the page is loaded, so only the changes made by the nudges are counted.
    QSignalSpy changed(m_engine, &SongPageManager::speedChanged);

    InputRouter& keys = m_services->get<InputRouter>();
    m_controls->act(int(ActionTypes::play));
    QVERIFY(keys.routeKey(Qt::Key_F, false));
    QVERIFY(keys.routeKey(Qt::Key_F, false));
    // Each nudge is a step of 10: two presses take 100 to 110 and 120, and the MIDI code below
    // takes it back to 110. That makes the three signals counted further down.
    QCOMPARE(m_engine->speed(), 120);
    QCOMPARE(m_engine->speedText(), QStringLiteral("Speed 120%"));
    m_controls->onMidiCode(0x9000 + 61);
    QCOMPARE(m_engine->speedText(), QStringLiteral("Speed 110%"));
    QCOMPARE(changed.count(), 3);
    // The nudge does not stop the song.
    QVERIFY(m_engine->playState());

    // The song's own file is never written.
    QFile after(songPath);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), songBytes);

    // The page opened again plays the song at its kept speed; a section is never nudged.
    m_controls->close();
    m_controls->open();
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded() && m_engine->entryIndex() == 0; }, 5000));
    QCOMPARE(m_engine->speed(), 110);
    QCOMPARE(m_engine->statusText(), QStringLiteral("Ready"));
    // The next entry is the section "Break", which has no speed of its own to keep.
    m_controls->act(int(ActionTypes::next));
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded() && m_engine->entryIndex() == 1; }, 5000));
    QCOMPARE(m_engine->speedText(), QString());
    // The key still counts as taken although the speed stays at 100, so a section does not let the
    // binding fall through to other handlers.
    QVERIFY(keys.routeKey(Qt::Key_F, false));
    QCOMPARE(m_engine->speed(), 100);
    // Back at 100 % the song is forgotten.
    m_controls->act(int(ActionTypes::previous));
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded() && m_engine->entryIndex() == 0; }, 5000));
    // Alpha comes back at its kept 110, and one step down makes it 100, where the status bar text
    // is empty.
    QVERIFY(keys.routeKey(Qt::Key_S, false));
    QCOMPARE(m_engine->speedText(), QString());
    // Closing and opening again shows that 100 is also what a new page finds, and that the earlier
    // 110 has not been kept.
    m_controls->close();
    m_controls->open();
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
    QCOMPARE(m_engine->speed(), 100);
}

// The limit is inclusive: a second press at 2000 ms still confirms, while one at 2001 ms counts as
// a new first press and so shows a second banner. The two link origins move at the first event and
// show none.
void TestSongPageControls::pedalGuard_data()
{
    QTest::addColumn<CommandOrigin>("origin");
    QTest::addColumn<qint64>("secondAfterMs"); // -1: a single press
    QTest::addColumn<qint64>("entry");         // where the page ends
    QTest::addColumn<int>("banners");
    QTest::newRow("key, confirmed") << CommandOrigin::key << qint64(1500) << qint64(1) << 1;
    QTest::newRow("key, once") << CommandOrigin::key << qint64(-1) << qint64(0) << 1;
    QTest::newRow("MIDI, confirmed at 2 s") << CommandOrigin::midi << qint64(2000) << qint64(1) << 1;
    QTest::newRow("button, too late") << CommandOrigin::button << qint64(2001) << qint64(0) << 2;
    QTest::newRow("Cantabile, at once") << CommandOrigin::cantabile << qint64(-1) << qint64(1) << 0;
    QTest::newRow("TL Connect master, at once") << CommandOrigin::tlConnect << qint64(-1) << qint64(1) << 0;
}

// While the song plays, next by hand needs a second press within two seconds; a link's
// song change goes ahead at once.
void TestSongPageControls::pedalGuard()
{
    QFETCH(CommandOrigin, origin);
    QFETCH(qint64, secondAfterMs);
    // This local hides the helper test::entry brought in at the top of the file, so within this
    // function the name means the expected index.
    QFETCH(qint64, entry);
    QFETCH(int, banners);
    openPage([](Settings& profile) {
        profile.confirmSongChange = true;
        profile.keyNextSong = QStringLiteral("N");
        profile.midiInKeys = true;
        profile.midiInKeyNextSong = 0x9000 + 60;
        profile.cantabileUseCC = true;
    });
    // Sends one request to move on by the path that belongs to the origin. The link names "Break",
    // which is the entry after Alpha, so all paths aim at index 1 and can share the same checks.
    const auto press = [&] {
        switch (origin) {
        case CommandOrigin::key: m_services->get<InputRouter>().routeKey(Qt::Key_N, false); break;
        case CommandOrigin::midi: m_controls->onMidiCode(0x9000 + 60); break;
        case CommandOrigin::cantabile: m_controls->onCantabileControlChange(5); break;
        case CommandOrigin::tlConnect: QCoro::waitFor(m_controls->goToSongFile(QStringLiteral("Break"))); break;
        default: m_controls->act(int(ActionTypes::next)); break;
        }
    };
    m_controls->act(int(ActionTypes::play));
    QVERIFY(m_engine->playState());
    press();
    if (secondAfterMs >= 0) {
        // The first press must only have asked for confirmation. The manual clock then jumps
        // ahead, so the time limit is tested without waiting.
        QCOMPARE(m_engine->entryIndex(), qint64(0));
        m_clock->advance(secondAfterMs);
        press();
    }
    QVERIFY(QTest::qWaitFor([&] { return m_engine->songLoaded() && m_engine->entryIndex() == entry; }, 5000));
    // This list constructor repeats the text as many times as asked; zero gives an empty list, so
    // the same comparison covers the links.
    QCOMPARE(m_messages.calls.filter(QStringLiteral("inform:")),
             QStringList(banners, QStringLiteral("inform:Press again to change song")));

    // A song that stands still changes at the first press.
    if (entry == 0) {
        // The play action toggles, so here it stops the song, and the press that follows meets a
        // song standing still.
        m_controls->act(int(ActionTypes::play));
        QVERIFY(!m_engine->playState());
        press();
        QVERIFY(QTest::qWaitFor([&] { return m_engine->songLoaded() && m_engine->entryIndex() == 1; }, 5000));
    }
}

TAVRINE_TEST_MAIN(TestSongPageControls)
#include "tst_song_page_controls.moc"
