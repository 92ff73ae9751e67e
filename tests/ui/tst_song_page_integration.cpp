// The song page driven from outside, with the whole program in-process: the real QML shell
// offscreen on a fixture library, opened from the home list, and moved by a key press, by a
// note from a second JACK client, by a TL Connect master over loopback and by the Cantabile
// stand-in. Each time the test reads what the screen shows: the title line (song and
// status), the next-song text and the play button's name.
#include "backends/service_discovery_avahi.h"
#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/state/global_data_manager.h"
#include "core/perform/song_page_logic.h"
#include "core/platform/platform_registry.h"
#include "core/util/clock.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_service_discovery.h"
#include "support/jack_peer.h"
#include "support/manual_clock.h"
#include "support/ui/app_fixture.h"
#include "support/ui/jack_midi.h"
#include "ui/app_entry.h"
#include "ui/items/song_view.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTest>
#include <functional>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// Waits on real peers and on the render loop are generous: a loaded machine is slow, not wrong.
constexpr int kPeerTimeoutMs = 15000;

// The fixture's library: "Gig" holds Alpha, Bravo, the section "Break" and Charlie; Alpha
// answers program 3 and Charlie program 5. The profile opens on "Gig".
void fillLibrary(AppFixture& app)
{
    app.library.addSong({QStringLiteral("Alpha"), songText("Alpha", 60), {}, 3})
        .addSong({QStringLiteral("Bravo"), songText("Bravo", 60)})
        .addSong({QStringLiteral("Charlie"), songText("Charlie", 60), {}, 5})
        .addSetlist(QStringLiteral("Gig"),
                    {setlistEntry("Alpha"), setlistEntry("Bravo"), setlistEntry("Break", ItemType::section), setlistEntry("Charlie")});
    app.library.profile.initialView = QStringLiteral("setlist:Gig");
}

} // namespace

class TestSongPageIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void keyPressMovesThroughTheProfileTable_data();
    void keyPressMovesThroughTheProfileTable();
    void jackNoteAndProgramChangeMove();
    void tlConnectMasterDrivesThePage_data();
    void tlConnectMasterDrivesThePage();
    void cantabileDrivesThePage();
    void theSongOnScreenStaysWhileTheNextIsMade();
    void aLongLoadShowsPleaseWait();
    void nudgedSpeedOnTheStatusBar();
    void pedalGuardAsksForASecondPress();

private:
    // Starts the program, waits for the home list of "Gig" and taps its row `row`; true once
    // the song page shows that entry loaded.
    bool openSongPage(int row, const QString& expectedTitle);
    bool showsSong(const QString& title, const QString& next);
    // Starts the program on the fixture library linked to `host` (with `configure`'s changes
    // to the profile) and opens Alpha; true once the page shows it and the link is up.
    bool openLinkedToCantabile(CantabileStandIn& host, const std::function<void(Settings&)>& configure);
    QString titleLine() const { return m_app->text(QStringLiteral("titleText")); }
    QString nextLine() const { return m_app->text(QStringLiteral("nextText")); }

    std::unique_ptr<AppFixture> m_app;
};

void TestSongPageIntegration::cleanup() { m_app.reset(); }

bool TestSongPageIntegration::openSongPage(int row, const QString& expectedTitle)
{
    if (!m_app->startOnManualClock())
        return false;
    // The list shows once the start-up chose the first list.
    if (!QTest::qWaitFor([this] { return m_app->text(QStringLiteral("screenTitle")) == QLatin1String("Gig"); },
                         kPeerTimeoutMs))
        return false;
    if (!QTest::qWaitFor([this, row] { return m_app->items(QStringLiteral("listRow")).size() > row; }, kPeerTimeoutMs))
        return false;
    QQuickItem* rowItem = nullptr;
    for (QQuickItem* candidate : m_app->items(QStringLiteral("listRow"))) {
        if (candidate->property("index").toInt() == row)
            rowItem = candidate;
    }
    if (!AppFixture::click(rowItem))
        return false;
    return QTest::qWaitFor([&] { return titleLine() == expectedTitle + QStringLiteral(" - Ready"); }, kPeerTimeoutMs);
}

bool TestSongPageIntegration::openLinkedToCantabile(CantabileStandIn& host,
                                                    const std::function<void(Settings&)>& configure)
{
    if (!host.isListening())
        return false;
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    Settings& profile = m_app->library.profile;
    profile.cantabileNetwork = true;
    profile.cantabileHost = host.hostAndPort();
    configure(profile);
    if (!openSongPage(0, QStringLiteral("Alpha")))
        return false;
    QQuickItem* cantabile = m_app->item(QStringLiteral("cantabileButton"));
    return cantabile && cantabile->isVisible() &&
           QTest::qWaitFor([cantabile] { return cantabile->property("glyph").toString() == QStringLiteral("\uE800"); },
                           kPeerTimeoutMs);
}

bool TestSongPageIntegration::showsSong(const QString& title, const QString& next)
{
    const bool ok = QTest::qWaitFor([&] { return titleLine() == title && nextLine() == next; }, kPeerTimeoutMs);
    if (!ok)
        qWarning() << "the page shows" << titleLine() << "and" << nextLine();
    return ok;
}

void TestSongPageIntegration::keyPressMovesThroughTheProfileTable_data()
{
    QTest::addColumn<QString>("profileKey"); // the row of the profile's key table that is set
    QTest::addColumn<QString>("keyName");    // what the profile stores there
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("playButton");
    QTest::newRow("page turner Page Down: next")
        << "next" << "{PGDN}" << 0 << int(Qt::Key_PageDown) << "Bravo - Ready" << "- next: Break -" << "Play";
    QTest::newRow("right arrow: next")
        << "next" << "{RIGHT}" << 0 << int(Qt::Key_Right) << "Bravo - Ready" << "- next: Break -" << "Play";
    QTest::newRow("left arrow: previous")
        << "previous" << "{LEFT}" << 1 << int(Qt::Key_Left) << "Alpha - Ready" << "- next: Bravo -" << "Play";
    QTest::newRow("space: play")
        << "play" << "{SPACE}" << 0 << int(Qt::Key_Space) << "Alpha - Playing" << "- next: Bravo -" << "Pause";
    // Keys the table does not give an action leave the page as it was.
    QTest::newRow("digits never act")
        << "next" << "5" << 0 << int(Qt::Key_5) << "Alpha - Ready" << "- next: Bravo -" << "Play";
    QTest::newRow("a key of no row")
        << "next" << "{PGDN}" << 0 << int(Qt::Key_PageUp) << "Alpha - Ready" << "- next: Bravo -" << "Play";
}

void TestSongPageIntegration::keyPressMovesThroughTheProfileTable()
{
    QFETCH(QString, profileKey);
    QFETCH(QString, keyName);
    QFETCH(int, startRow);
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(QString, next);
    QFETCH(QString, playButton);
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    Settings& profile = m_app->library.profile;
    (profileKey == QLatin1String("next") ? profile.keyNextSong
     : profileKey == QLatin1String("previous") ? profile.keyPrevSong
                                               : profile.keyPausePlay) = keyName;
    QVERIFY(openSongPage(startRow, startRow == 0 ? QStringLiteral("Alpha") : QStringLiteral("Bravo")));

    SongPageManager& engine = *m_app->app().engineObject();
    const int loads = engine.loadsStarted();
    const bool moves = title != titleLine();
    QTest::keyClick(&m_app->window(), Qt::Key(key));
    if (moves) {
        QVERIFY(showsSong(title, next));
    } else {
        // The key went through the page's handler at once; nothing was started there.
        QCoreApplication::processEvents();
        QCOMPARE(engine.loadsStarted(), loads);
        QCOMPARE(titleLine(), title);
        QCOMPARE(nextLine(), next);
    }
    QVERIFY(m_app->itemNamed(playButton));
}

void TestSongPageIntegration::jackNoteAndProgramChangeMove()
{
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_JACK"))
        QSKIP("no JACK server for this run (scripts/test starts one)");
    JackPeer peer("SongPagePeer");
    m_app = std::make_unique<AppFixture>();
    QVERIFY(receiveMidiFrom(peer, *m_app));
    fillLibrary(*m_app);
    Settings& profile = m_app->library.profile;
    profile.midiInKeys = true;
    profile.midiInPC = true;
    profile.midiInKeyNextSong = 0x9000 + 60;
    QVERIFY(openSongPage(0, QStringLiteral("Alpha")));
    // The title bar shows the MIDI link connected to the peer.
    QQuickItem* midi = m_app->item(QStringLiteral("midiButton"));
    QVERIFY(midi && midi->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(midi->property("glyph").toString(), QStringLiteral("\uE803"), kPeerTimeoutMs);

    peer.send(QStringLiteral("90 3C 64")); // note 60: next
    QVERIFY(showsSong(QStringLiteral("Bravo - Ready"), QStringLiteral("- next: Break -")));
    peer.send(QStringLiteral("90 3D 64")); // note 61: not in the table
    peer.send(QStringLiteral("C0 05"));    // program 5: Charlie, the last entry
    QVERIFY(showsSong(QStringLiteral("Charlie - Ready"), QStringLiteral("--- end of setlist ---")));
}

void TestSongPageIntegration::tlConnectMasterDrivesThePage_data()
{
    QTest::addColumn<bool>("avahi");
    // The fake network reports the master at 127.0.0.1; the link itself is real TCP.
    QTest::newRow("discovery on the loopback stand-in") << false;
    // DNS-SD through the Avahi daemon that scripts/test starts on the loopback interface.
    QTest::newRow("discovery through Avahi") << true;
}

void TestSongPageIntegration::tlConnectMasterDrivesThePage()
{
    QFETCH(bool, avahi);
    if (avahi && qEnvironmentVariableIsEmpty("TAVRINE_TEST_AVAHI"))
        QSKIP("no Avahi daemon on the loopback interface (scripts/test starts one)");
    m_app = std::make_unique<AppFixture>();
    std::unique_ptr<ServiceDiscovery> discovery;
    if (avahi)
        discovery = std::make_unique<AvahiServiceDiscovery>();
    else
        discovery = std::make_unique<FakeServiceDiscovery>();
    m_app->platform.registry.registerService(QString::fromLatin1(platform_names::kServiceDiscovery), std::move(discovery));
    fillLibrary(*m_app);
    // A name of this run's own, so parallel runs on one daemon do not meet.
    const QString name = QStringLiteral("Stage Master ") + QString::number(QCoreApplication::applicationPid());
    Settings& profile = m_app->library.profile;
    profile.tavrineConnect = true;
    profile.connectRole = QStringLiteral("slave");
    profile.connectServerName = name;
    profile.connectNoTimeOut = true;
    profile.connectChangeSongs = true;
    profile.connectPlayPause = true;

    // The master shares the platform, and with it the discovery service.
    SystemClock masterClock;
    TLConnectHelper master(masterClock, m_app->platform.registry);
    master.setServerPort(0);
    master.startServer(name);
    QCOMPARE(master.serverStatus(), ConnectionStatus::connected);

    QVERIFY(openSongPage(0, QStringLiteral("Alpha")));
    // The slave looks for its master on its connect timer, which runs on the manual clock:
    // a step of it now and then until the master has found its way into the list.
    QQuickItem* connect = m_app->item(QStringLiteral("connectButton"));
    QVERIFY(connect && connect->isVisible());
    QElapsedTimer sinceStep;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (master.clientCount() == 1)
                return true;
            if (!sinceStep.isValid() || sinceStep.elapsed() > 500) {
                m_app->manualClock()->advance(TLConnectHelper::kConnectInterval.count());
                sinceStep.start();
            }
            return false;
        },
        kPeerTimeoutMs));
    QTRY_COMPARE_WITH_TIMEOUT(connect->property("glyph").toString(), QStringLiteral("\uE805"), kPeerTimeoutMs);

    // A song change ends when the master has been quiet for a moment (the names carry no
    // terminator): that moment passes on the manual clock once the slave has read it.
    const TLConnectHelper& slave = m_app->app().services().get<TLConnectHelper>();
    const auto endOfMessage = [&] {
        if (!QTest::qWaitFor([&] { return slave.hasPendingMessage(); }, kPeerTimeoutMs))
            return false;
        m_app->manualClock()->advance(TLConnectHelper::kMessageGap.count());
        return true;
    };
    master.sendSongChange(QStringLiteral("Bravo"));
    QVERIFY(endOfMessage());
    QVERIFY(showsSong(QStringLiteral("Bravo - Ready"), QStringLiteral("- next: Break -")));
    // A section's title (not a song file) names its entry.
    master.sendSongChange(QStringLiteral("Break"));
    QVERIFY(endOfMessage());
    QTRY_COMPARE_WITH_TIMEOUT(nextLine(), QStringLiteral("- next: Charlie -"), kPeerTimeoutMs);
    master.sendSongChange(QStringLiteral("Charlie"));
    QVERIFY(endOfMessage());
    QVERIFY(showsSong(QStringLiteral("Charlie - Ready"), QStringLiteral("--- end of setlist ---")));
    master.sendCommand(QStringLiteral("play"));
    QVERIFY(showsSong(QStringLiteral("Charlie - Playing"), QStringLiteral("--- end of setlist ---")));
    QVERIFY(m_app->itemNamed(QStringLiteral("Pause")));
    master.sendCommand(QStringLiteral("pause"));
    QVERIFY(showsSong(QStringLiteral("Charlie - Paused"), QStringLiteral("--- end of setlist ---")));
    QVERIFY(m_app->itemNamed(QStringLiteral("Play")));
    master.stopServer();
}

void TestSongPageIntegration::cantabileDrivesThePage()
{
    CantabileStandIn host;
    QVERIFY(openLinkedToCantabile(host, [](Settings& profile) {
        profile.cantabileChangeSongs = true;
        profile.cantabileUseCC = true;
        profile.cantabileShowChanges = true;
    }));
    // The host's controller events count once its watch on the bindings is accepted.
    const CantabileHelper& link = m_app->app().services().get<CantabileHelper>();
    QTRY_COMPARE_WITH_TIMEOUT(link.watchId(), host.watchId(), kPeerTimeoutMs);

    // Controller value 5 is "next".
    host.pushInvoked(6, 5);
    QVERIFY(showsSong(QStringLiteral("Bravo - Ready"), QStringLiteral("- next: Break -")));

    // The host changes song: its state shows in a banner, its program (5) opens Charlie.
    host.setCurrentSong(QStringLiteral("Charlie Live"), 5, QStringLiteral("Verse"));
    host.pushSongChanged();
    QVERIFY(showsSong(QStringLiteral("Charlie - Ready"), QStringLiteral("--- end of setlist ---")));
    QTRY_VERIFY_WITH_TIMEOUT(m_app->banners().contains(QStringLiteral("Charlie Live - Verse")), kPeerTimeoutMs);
}

// A move to a song not made ahead is translated on a worker; until it is ready the view
// keeps the song it shows, so that no empty frame comes between the two.
void TestSongPageIntegration::theSongOnScreenStaysWhileTheNextIsMade()
{
    m_app = std::make_unique<AppFixture>();
    // Bravo is long enough that its translation cannot end before the move's call returns
    // (a translation already over when it is awaited is taken at once).
    m_app->library.addSong({QStringLiteral("Alpha"), songText("Alpha", 60)})
        .addSong({QStringLiteral("Bravo"), songText("Bravo", 3000)})
        .addSetlist(QStringLiteral("Gig"), {setlistEntry("Alpha"), setlistEntry("Bravo"), setlistEntry("Break", ItemType::section)});
    m_app->library.profile.initialView = QStringLiteral("setlist:Gig");
    QVERIFY(openSongPage(0, QStringLiteral("Alpha")));
    auto* view = qobject_cast<SongView*>(m_app->item(QStringLiteral("songView")));
    QVERIFY(view);
    QTRY_VERIFY(view->tileCount() > 0);
    const int painted = view->paintCount();
    SongPageManager& engine = *m_app->app().engineObject();
    QCOMPARE(engine.preparedNeighbours(), 0); // the manual clock has not let them be made

    // Straight to the engine: no event is handled before the checks that follow.
    QCoro::Task<> move = engine.doAction(ActionTypes::next);
    QVERIFY(!engine.songLoaded());
    QCOMPARE(titleLine(), QStringLiteral("Bravo - Loading"));
    QVERIFY(!view->isWaiting());
    QVERIFY(showsSong(QStringLiteral("Bravo - Ready"), QStringLiteral("- next: Break -")));
    QVERIFY(move.isReady());
    QVERIFY(!view->isWaiting());
    QTRY_VERIFY(view->paintCount() > painted);
}

// A load that waits longer than the view holds the last song (here for the host's answer to
// the song's program change) shows "Please wait..." until it ends.
void TestSongPageIntegration::aLongLoadShowsPleaseWait()
{
    CantabileStandIn host;
    QVERIFY(openLinkedToCantabile(host, [](Settings& profile) { profile.cantabileSendPC = true; }));
    auto* view = qobject_cast<SongView*>(m_app->item(QStringLiteral("songView")));
    QVERIFY(view);
    QTRY_VERIFY(!view->isWaiting());

    // Bravo (song 2) is announced to the host as program 7; the host holds its answer.
    m_app->app().services().get<GlobalDataManager>().library().pcOut.insert(2, 7);
    host.setDefaultReply(CantabileStandIn::Reply::late);
    SongPageManager& engine = *m_app->app().engineObject();
    QCoro::Task<> move = engine.doAction(ActionTypes::next);
    QVERIFY(!view->isWaiting());
    QTRY_VERIFY_WITH_TIMEOUT(host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 1, kPeerTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(view->isWaiting(), 2 * SongView::kHoldMs + 1000);
    QCOMPARE(titleLine(), QStringLiteral("Bravo - Loading"));

    host.sendHeldAnswers();
    QVERIFY(showsSong(QStringLiteral("Bravo - Ready"), QStringLiteral("- next: Break -")));
    QVERIFY(move.isReady());
    QVERIFY(!view->isWaiting());
}

// The tempo nudge from the keyboard: the status bar's right part names the speed while it
// is not 100 %, and says nothing once the song is back at its own speed.
void TestSongPageIntegration::nudgedSpeedOnTheStatusBar()
{
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    m_app->library.profile.keyScrollFaster = QStringLiteral("F");
    m_app->library.profile.keyScrollSlower = QStringLiteral("S");
    QVERIFY(openSongPage(0, QStringLiteral("Alpha")));
    QCOMPARE(m_app->text(QStringLiteral("speedText")), QString());
    QTest::keyClick(&m_app->window(), Qt::Key_F);
    QTest::keyClick(&m_app->window(), Qt::Key_F);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->text(QStringLiteral("speedText")), QStringLiteral("Speed 120%"), kPeerTimeoutMs);
    QCOMPARE(AppFixture::accessibleName(m_app->item(QStringLiteral("speedText"))), QStringLiteral("Speed 120%"));
    QTest::keyClick(&m_app->window(), Qt::Key_S);
    QTest::keyClick(&m_app->window(), Qt::Key_S);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->text(QStringLiteral("speedText")), QString(), kPeerTimeoutMs);
}

// With the guard on, the first next while the song plays shows the banner and leaves the
// song; the second moves on.
void TestSongPageIntegration::pedalGuardAsksForASecondPress()
{
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    m_app->library.profile.confirmSongChange = true;
    m_app->library.profile.keyNextSong = QStringLiteral("N");
    m_app->library.profile.keyPausePlay = QStringLiteral("{SPACE}");
    QVERIFY(openSongPage(0, QStringLiteral("Alpha")));
    QTest::keyClick(&m_app->window(), Qt::Key_Space);
    QVERIFY(showsSong(QStringLiteral("Alpha - Playing"), QStringLiteral("- next: Bravo -")));
    QTest::keyClick(&m_app->window(), Qt::Key_N);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->banners().contains(QStringLiteral("Press again to change song")), kPeerTimeoutMs);
    QCOMPARE(titleLine(), QStringLiteral("Alpha - Playing"));
    QTest::keyClick(&m_app->window(), Qt::Key_N);
    QVERIFY(showsSong(QStringLiteral("Bravo - Ready"), QStringLiteral("- next: Break -")));
}

TAVRINE_TEST_MAIN(TestSongPageIntegration)
#include "tst_song_page_integration.moc"
