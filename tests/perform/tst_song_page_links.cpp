// The song page and its links: play and pause from outside, what its actions send (MIDI,
// commands to TL Connect slaves, program changes to Cantabile) and what it announces.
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

// Runs on the page that setUpPage() makes before each row and tearDownPage() removes after it.
// Settings changed through m_globals in one row are therefore meant to be gone in the next, and
// the tests do not restore them.
class TestSongPageLinks : public SongPageFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUpPage(); }
    void cleanup() { tearDownPage(); }
    void remotePlayPause_data();
    void remotePlayPause();
    void actionsSendMidiKeysAndCommands();
    void announcements_data();
    void announcements();
    void commandsToSlaves_data();
    void commandsToSlaves();
    void midiKeyPerAction_data();
    void midiKeyPerAction();
};

void TestSongPageLinks::remotePlayPause_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<CommandOrigin>("origin");
    QTest::addColumn<ScrollStatus>("status");
    QTest::newRow("remote play keeps playing") << "playing" << CommandOrigin::tlConnectPlay << ScrollStatus::playing;
    QTest::newRow("remote pause pauses") << "playing" << CommandOrigin::tlConnectPause << ScrollStatus::paused;
    // The contrast to the two rows above: a key press toggles, so it pauses a playing song,
    // whereas the remote play command states a wanted result and leaves a playing song alone.
    QTest::newRow("local play pauses") << "playing" << CommandOrigin::key << ScrollStatus::paused;
    QTest::newRow("remote pause keeps ready") << "ready" << CommandOrigin::tlConnectPause << ScrollStatus::ready;
    QTest::newRow("remote play starts") << "ready" << CommandOrigin::tlConnectPlay << ScrollStatus::playing;
    QTest::newRow("remote pause keeps paused") << "paused" << CommandOrigin::tlConnectPause << ScrollStatus::paused;
    QTest::newRow("remote play resumes") << "paused" << CommandOrigin::tlConnectPlay << ScrollStatus::playing;
}

void TestSongPageLinks::remotePlayPause()
{
    QFETCH(QString, before);
    QFETCH(CommandOrigin, origin);
    QFETCH(ScrollStatus, status);

    open({songItem(QStringLiteral("Timed"))});
    // The starting state is reached by toggling: no press leaves the song ready, one press makes
    // it play, and a second one pauses it. The origin under test is used for the last press only.
    if (before != QLatin1String("ready"))
        act(ActionTypes::play);
    if (before == QLatin1String("paused"))
        act(ActionTypes::play);
    act(ActionTypes::play, origin);
    QCOMPARE(m_engine->status(), status);
    QCOMPARE(m_engine->isPlaying(), status == ScrollStatus::playing);
}

void TestSongPageLinks::actionsSendMidiKeysAndCommands()
{
    attachMidi();
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();

    Settings& s = m_globals->profiles().settings;
    s.midi = true;
    s.midiOutKeys = true;
    // The high byte is the MIDI status and the low byte the note or controller number. 0x9040 is
    // sent as 90 40 7F and released with 80 40 00; 0xB015 is a controller and goes out once as B0
    // 15 7F, with no release.
    s.midiOutKeyUp = 0x9040;        // note 64
    s.midiOutKeyDown = 0xB015;      // controller 21
    s.midiOutKeyReset = 0x8040;     // neither note-on nor controller: nothing
    s.midiOutKeyPausePlay = -1;
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain"))});
    // Opening the list may already have sent something to both links. Emptying the socket and the
    // MIDI log here leaves just the five actions for the comparisons.
    drain(slave, connect);
    m_devices->sent.clear();

    act(ActionTypes::down);
    act(ActionTypes::up);
    act(ActionTypes::restart);
    act(ActionTypes::play);
    act(ActionTypes::play);
    // Messages arrive without separators, so the expected text runs them together. The second play
    // is reported as pause, since the slaves get the resulting state and not the key that was
    // pressed.
    QCOMPARE(receivedUpToMarker(slave, connect),
             QStringLiteral("Command: downCommand: upCommand: resetCommand: playCommand: pauseCommand: marker"));
    // Down comes first because it was pressed first. Restart and both plays add nothing: 0x8040
    // has a status that is not sent, and -1 means no key is assigned.
    QCOMPARE(midiSent(), QStringLiteral("B0 15 7F|90 40 7F|80 40 00"));
}

void TestSongPageLinks::announcements_data()
{
    QTest::addColumn<bool>("midiOn");
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("cantabileOn");
    QTest::addColumn<bool>("midiOutPC");
    QTest::newRow("all off") << false << false << false << true;
    QTest::newRow("midi") << true << false << false << true;
    QTest::newRow("midi without program changes") << true << false << false << false;
    QTest::newRow("master") << false << true << false << true;
    QTest::newRow("cantabile") << false << false << true << true;
    QTest::newRow("all on") << true << true << true << true;
}

void TestSongPageLinks::announcements()
{
    QFETCH(bool, midiOn);
    QFETCH(bool, master);
    QFETCH(bool, cantabileOn);
    QFETCH(bool, midiOutPC);

    attachMidi();
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();
    test::CantabileStandIn host;
    linkCantabile(host);

    Settings& s = m_globals->profiles().settings;
    // These assignments have to follow startMaster() and linkCantabile(): the links stay connected
    // in every row, and the profile flags alone decide whether the page uses them.
    s.midi = midiOn;
    s.midiOutPC = midiOutPC;
    s.midiAlwaysSendBankSelect = true;
    s.tavrineConnect = master;
    s.cantabileNetwork = cantabileOn;
    // "Plain" sends program 3 of bank 1 (value 128 + 3); the divider sends program 9.
    m_globals->library().pcOut.insert(songId(QStringLiteral("Plain")), 131);
    // Dividers have no song id, so their program is looked up by the displayed text, dashes
    // included, and not by the bare title "Break".
    m_globals->library().nonSongOut.insert(QStringLiteral("--- Break ---"), 9);
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), otherItem(QStringLiteral("Break"), ItemType::section)});
    drain(slave, connect);
    m_devices->sent.clear();
    // The host keeps its earlier requests, so the count taken here marks where those of the two
    // moves begin.
    const qsizetype requestsBefore = host.requestsTo(QStringLiteral("loadSongByProgram")).size();

    act(ActionTypes::next);
    act(ActionTypes::next);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Break - Ready"));

    QCOMPARE(receivedUpToMarker(slave, connect),
             master ? QStringLiteral("SongChange: PlainSongChange: BreakCommand: marker") : QStringLiteral("Command: marker"));
    // Value 131 splits into bank 131 / 128 = 1 and program 131 % 128 = 3, giving B0 20 01 and C0
    // 03. Value 9 stays in bank 0. The bank is sent both times because midiAlwaysSendBankSelect is
    // on.
    QCOMPARE(midiSent(), midiOn && midiOutPC
                                              ? QStringLiteral("B0 00 00|B0 20 01|C0 03|B0 00 00|B0 20 00|C0 09")
                                              : QString());
    QList<int> programs;
    const auto requests = host.requestsTo(QStringLiteral("loadSongByProgram"));
    for (qsizetype i = requestsBefore; i < requests.size(); ++i)
        programs << requests.at(i).program;
    // The host gets the undivided values 131 and 9, in the order of the moves, and no bank and
    // program pair.
    const QList<int> expected = cantabileOn ? QList<int>{131, 9} : QList<int>();
    QCOMPARE(programs, expected);
}

void TestSongPageLinks::commandsToSlaves_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<double>("viewHeight");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("commands"); // what the slaves receive, without "Command: "
    QTest::newRow("universal plays, pauses, plays") << "Timed" << kPageViewHeight << "universal universal universal"
                                                    << "play pause play";
    QTest::newRow("universal resumes a page-down") << "Timed" << kPageViewHeight << "down universal" << "down play";
    // Without scroll information the master only moves a page, yet its slaves are told "play", so
    // that a slave handles the press by its own rules.
    QTest::newRow("universal without scroll information") << "Plain" << kPageViewHeight << "universal" << "play";
    QTest::newRow("play without scroll information") << "Plain" << kPageViewHeight << "play" << "play";
    QTest::newRow("restart") << "Timed" << kPageViewHeight << "play restart" << "play reset";
    // The tempo nudge is the master's own: its slaves keep their speed.
    QTest::newRow("tempo nudge") << "Timed" << kPageViewHeight << "play faster faster slower" << "play";
    // Before the first paint the master does not move; neither must its slaves.
    QTest::newRow("page moves without a view") << "Timed" << 0.0 << "down up" << "";
    QTest::newRow("play without scroll information or a view") << "Plain" << 0.0 << "play universal" << "";
}

void TestSongPageLinks::commandsToSlaves()
{
    QFETCH(QString, song);
    QFETCH(double, viewHeight);
    QFETCH(QString, steps);
    QFETCH(QString, commands);

    QTcpSocket slave;
    startMaster(slave);
    open({songItem(song), songItem(QStringLiteral("Tempo"))});
    // Set after open(), so a row with height 0 has a loaded song but no view to move in.
    m_engine->setViewSize(QSizeF(kViewWidth, viewHeight));
    drain(slave, tlConnect());
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        act(*actionNamed(step));
        // Each page move is run to its end before the next step. Otherwise "down universal" would
        // press universal during the move and not on the paused page that the row describes.
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    }
    // An empty commands column yields no parts, so the slave must receive the marker and nothing
    // before it.
    QString expected;
    for (const QString& command : commands.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected += QStringLiteral("Command: ") + command;
    QCOMPARE(receivedUpToMarker(slave, tlConnect()), expected + QStringLiteral("Command: marker"));
}

void TestSongPageLinks::midiKeyPerAction_data()
{
    QTest::addColumn<ActionTypes>("action");
    QTest::addColumn<QString>("sent");
    // Each action has a note of its own (see the test).
    QTest::newRow("play") << ActionTypes::play << "90 01 7F|80 01 00";
    QTest::newRow("up") << ActionTypes::up << "90 02 7F|80 02 00";
    QTest::newRow("down") << ActionTypes::down << "90 03 7F|80 03 00";
    QTest::newRow("next") << ActionTypes::next << "90 04 7F|80 04 00";
    QTest::newRow("previous") << ActionTypes::previous << "90 05 7F|80 05 00";
    QTest::newRow("restart") << ActionTypes::restart << "90 06 7F|80 06 00";
    QTest::newRow("universal") << ActionTypes::universal << "90 07 7F|80 07 00";
}

void TestSongPageLinks::midiKeyPerAction()
{
    QFETCH(ActionTypes, action);
    QFETCH(QString, sent);

    attachMidi();
    Settings& s = m_globals->profiles().settings;
    s.midi = true;
    s.midiOutKeys = true;
    // The low byte numbers the actions from 1 to 7, so a message names the action that sent it.
    // Universal must send its own 07 and not also the 01 of play.
    s.midiOutKeyPausePlay = 0x9001;
    s.midiOutKeyUp = 0x9002;
    s.midiOutKeyDown = 0x9003;
    s.midiOutKeyNextSong = 0x9004;
    s.midiOutKeyPrevSong = 0x9005;
    s.midiOutKeyReset = 0x9006;
    s.midiOutKeyUniversal = 0x9007;
    // The page opens on the middle entry so that next and previous both have an entry to go to.
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), songItem(QStringLiteral("Tempo"))}, 1);
    m_devices->sent.clear();
    act(action);
    QCOMPARE(midiSent(), sent);
}

TAVRINE_TEST_MAIN(TestSongPageLinks)
#include "tst_song_page_links.moc"
