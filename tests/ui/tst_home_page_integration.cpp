// The home screen with the whole program in-process: the real QML shell offscreen on a
// fixture library, its start-up with each sync behaviour (the Cantabile stand-in tells when
// the links open), the first list, program changes from a second JACK client, a TL Connect
// master naming a section, leaving with back, and the names a screen reader reads.
#include "core/app/service_registry.h"
#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "core/util/clock.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_service_discovery.h"
#include "support/jack_peer.h"
#include "support/manual_clock.h"
#include "support/ui/app_fixture.h"
#include "support/ui/jack_midi.h"
#include "ui/app_entry.h"
#include "ui/shell/navigation_stack.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr int kPeerTimeoutMs = 15000;

// Alpha (program 3, by Ann), Bravo and Charlie (program 5); "Gig" holds Alpha, the section
// "Break", the instruction "Tune down" and Bravo, so Charlie is only in all songs.
void fillLibrary(AppFixture& app)
{
    app.library.addSong({QStringLiteral("Alpha"), songText("Alpha", 60), QStringLiteral("Ann"), 3})
        .addSong({QStringLiteral("Bravo"), songText("Bravo", 60)})
        .addSong({QStringLiteral("Charlie"), songText("Charlie", 60), {}, 5})
        .addSetlist(QStringLiteral("Gig"), {setlistEntry("Alpha"), setlistEntry("Break", ItemType::section),
                                            setlistEntry("Tune down", ItemType::instruction), setlistEntry("Bravo")});
    app.library.profile.initialView = QStringLiteral("setlist:Gig");
    app.library.profile.highlightLastViewed = true;
}

} // namespace

class TestHomePageIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void startupOrder_data();
    void startupOrder();
    void initialView_data();
    void initialView();
    void programChangeFromJack_data();
    void programChangeFromJack();
    void tlConnectSongChangeNamesASection();
    void backTwiceToLeave();
    void accessibleNames();

private:
    QString listTitle() const { return m_app->text(QStringLiteral("screenTitle")); }
    bool showsList(const QString& title) const
    {
        return QTest::qWaitFor([&] { return m_app->screenDepth() == 1 && listTitle() == title; }, kPeerTimeoutMs);
    }
    // The accessible names of the home list's rows, in order.
    QStringList rowNames() const;

    std::unique_ptr<AppFixture> m_app;
};

void TestHomePageIntegration::cleanup() { m_app.reset(); }

QStringList TestHomePageIntegration::rowNames() const
{
    QList<QQuickItem*> rows = m_app->items(QStringLiteral("listRow"));
    std::sort(rows.begin(), rows.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->property("index").toInt() < b->property("index").toInt(); });
    QStringList names;
    for (QQuickItem* row : rows)
        names << AppFixture::accessibleName(row);
    return names;
}

void TestHomePageIntegration::startupOrder_data()
{
    QTest::addColumn<int>("behavior");
    QTest::addColumn<QString>("answer"); // the button pressed in the asking dialog
    QTest::addColumn<QStringList>("banners");
    QTest::addColumn<QString>("list"); // the first list
    // A sync rebuilds the library from the content folder, which holds songs but no setlist;
    // the first list is chosen after the sync and again at the end of the start-up.
    const QStringList synced{"Sync successful", "Failed to load Setlist: Gig", "Failed to load Setlist: Gig"};
    QTest::newRow("no sync") << 0 << "" << QStringList() << "Gig";
    QTest::newRow("asked, cancelled") << 1 << "secondButton" << QStringList() << "Gig";
    // Asked, the sync runs on the sync screen, which shows its outcome itself (no banner) and
    // stays until the musician leaves it.
    QTest::newRow("asked, synced") << 1 << "firstButton" << synced.mid(1) << "All Songs";
    QTest::newRow("silent") << 2 << "" << synced << "All Songs";
    QTest::newRow("unknown behaviour: none") << 7 << "" << QStringList() << "Gig";
}

void TestHomePageIntegration::startupOrder()
{
    QFETCH(int, behavior);
    QFETCH(QString, answer);
    QFETCH(QStringList, banners);
    QFETCH(QString, list);
    CantabileStandIn host;
    QVERIFY(host.isListening());
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    m_app->library.profile.cantabileNetwork = true;
    m_app->library.profile.cantabileHost = host.hostAndPort();
    m_app->platform.preferences->values.insert(QStringLiteral("startupSyncBehavior"), behavior);
    QVERIFY(m_app->startOnManualClock()); // the banners stay until the clock moves

    if (!answer.isEmpty()) {
        // The question comes first: no list chosen yet, no link opened.
        QObject* dialog = m_app->object(QStringLiteral("messageDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), kPeerTimeoutMs);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Sync on Startup"));
        QCOMPARE(AppFixture::accessibleName(m_app->item(QStringLiteral("firstButton"))), QStringLiteral("Sync"));
        QCOMPARE(AppFixture::accessibleName(m_app->item(QStringLiteral("secondButton"))), QStringLiteral("Cancel"));
        QCOMPARE(listTitle(), QStringLiteral("All Songs"));
        QCOMPARE(host.connectionsAccepted(), 0);
        QVERIFY(AppFixture::click(m_app->item(answer)));
        if (answer == QLatin1String("firstButton")) {
            QTRY_VERIFY_WITH_TIMEOUT(m_app->item(QStringLiteral("syncPage")), kPeerTimeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(AppFixture::accessibleName(m_app->item(QStringLiteral("syncRing"))),
                                      QStringLiteral("Sync complete"), kPeerTimeoutMs);
            QCOMPARE(host.connectionsAccepted(), 0);
            m_app->app().navigationObject()->pop();
        }
    }
    // Then the first list, then the links: one connection to the host, even where the
    // start-up opens the links twice (after the question, and at its end).
    QVERIFY(showsList(list));
    QTRY_COMPARE_WITH_TIMEOUT(m_app->item(QStringLiteral("cantabileButton"))->property("glyph").toString(),
                              QStringLiteral("\uE800"), kPeerTimeoutMs);
    QCOMPARE(host.openClients(), 1);
    QObject* progress = m_app->object(QStringLiteral("progressDialog"));
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(!progress->property("visible").toBool(), kPeerTimeoutMs);
    QStringList shown = m_app->banners();
    shown.sort();
    QStringList expected = banners;
    expected.sort();
    QCOMPARE(shown, expected);
    if (list == QLatin1String("Gig"))
        QCOMPARE(rowNames(), (QStringList{"Alpha", "Break", "Tune down", "Bravo", ""}));
}

void TestHomePageIntegration::initialView_data()
{
    QTest::addColumn<QString>("initialView");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("banners");
    QTest::newRow("setlist") << "setlist: Gig" << "Gig" << QStringList();
    QTest::newRow("missing setlist") << "setlist: Nope" << "All Songs" << QStringList{"Failed to load Setlist: Nope"};
    QTest::newRow("missing book") << "book: Ballads" << "All Songs" << QStringList{"Failed to load Book: Ballads"};
    QTest::newRow("all songs") << "" << "All Songs" << QStringList();
}

void TestHomePageIntegration::initialView()
{
    QFETCH(QString, initialView);
    QFETCH(QString, title);
    QFETCH(QStringList, banners);
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    m_app->library.profile.initialView = initialView;
    QVERIFY(m_app->startOnManualClock());
    QVERIFY(showsList(title));
    QTRY_COMPARE_WITH_TIMEOUT(m_app->banners(), banners, kPeerTimeoutMs);
}

void TestHomePageIntegration::programChangeFromJack_data()
{
    QTest::addColumn<bool>("changeToAll");
    QTest::addColumn<QString>("program"); // the bytes the peer sends
    QTest::addColumn<QString>("songTitle"); // on the song page; "" when none opens
    QTest::addColumn<QString>("nextText");
    QTest::addColumn<QString>("listAfter"); // the home list once the page is closed
    QTest::addColumn<QString>("highlightedRow"); // its row highlighted as the last played
    QTest::newRow("a song of the setlist") << false << "C0 03" << "Alpha - Ready" << "- next: Break -" << "Gig" << "Alpha";
    QTest::newRow("only in all songs, switch on") << true << "C0 05" << "Charlie - Ready" << "--- end of setlist ---"
                                                  << "All Songs" << "Charlie";
    QTest::newRow("only in all songs, switch off") << false << "C0 05" << "" << "" << "Gig" << "";
    QTest::newRow("no song for the program") << true << "C0 09" << "" << "" << "Gig" << "";
}

void TestHomePageIntegration::programChangeFromJack()
{
    QFETCH(bool, changeToAll);
    QFETCH(QString, program);
    QFETCH(QString, songTitle);
    QFETCH(QString, nextText);
    QFETCH(QString, listAfter);
    QFETCH(QString, highlightedRow);
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_JACK"))
        QSKIP("no JACK server for this run (scripts/test starts one)");
    JackPeer peer("HomePagePeer");
    m_app = std::make_unique<AppFixture>();
    QVERIFY(receiveMidiFrom(peer, *m_app));
    fillLibrary(*m_app);
    Settings& profile = m_app->library.profile;
    profile.midiInPC = true;
    profile.midiInAlerts = true;
    profile.midiChangeToAllOnPC = changeToAll;
    QVERIFY(m_app->startOnManualClock());
    QVERIFY(showsList(QStringLiteral("Gig")));
    QTRY_COMPARE_WITH_TIMEOUT(m_app->item(QStringLiteral("midiButton"))->property("glyph").toString(),
                              QStringLiteral("\uE803"), kPeerTimeoutMs);

    peer.send(program);
    if (songTitle.isEmpty()) {
        // A MIDI alert sent after the program change shows once everything before it was
        // handled: by then no page opened.
        peer.send(QStringLiteral("F0 7D 4D 41 03 54 52 48 69 F7"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->banners().contains(QStringLiteral("Hi")), kPeerTimeoutMs);
        QCOMPARE(m_app->screenDepth(), 1);
        QCOMPARE(listTitle(), listAfter);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_app->text(QStringLiteral("titleText")), songTitle, kPeerTimeoutMs);
    QCOMPARE(m_app->text(QStringLiteral("nextText")), nextText);
    // Back on the home list, the row just played is highlighted.
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("backButton"))));
    QVERIFY(showsList(listAfter));
    const auto highlighted = [this] {
        QStringList names;
        for (QQuickItem* row : m_app->items(QStringLiteral("listRow"))) {
            if (row->isVisible() && row->property("lastViewed").toBool())
                names << AppFixture::accessibleName(row);
        }
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(highlighted(), QStringList{highlightedRow}, kPeerTimeoutMs);
}

void TestHomePageIntegration::tlConnectSongChangeNamesASection()
{
    // Discovery on the fake network points the slave at 127.0.0.1; the link is real TCP.
    m_app = std::make_unique<AppFixture>();
    m_app->platform.registry.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                                             std::make_unique<FakeServiceDiscovery>());
    fillLibrary(*m_app);
    const QString name = QStringLiteral("Home Master ") + QString::number(QCoreApplication::applicationPid());
    Settings& profile = m_app->library.profile;
    profile.tavrineConnect = true;
    profile.connectServerName = name;
    SystemClock masterClock;
    TLConnectHelper master(masterClock, m_app->platform.registry);
    master.setServerPort(0);
    master.startServer(name);
    QCOMPARE(master.serverStatus(), ConnectionStatus::connected);

    QVERIFY(m_app->startOnManualClock());
    QVERIFY(showsList(QStringLiteral("Gig")));
    m_app->manualClock()->advance(TLConnectHelper::kConnectInterval.count());
    QTRY_COMPARE_WITH_TIMEOUT(master.clientCount(), 1, kPeerTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->item(QStringLiteral("connectButton"))->property("glyph").toString(),
                              QStringLiteral("\uE805"), kPeerTimeoutMs);

    // No song file is called "Break": the section of that title opens.
    master.sendSongChange(QStringLiteral("Break"));
    // The name ends when the master has been quiet for a moment, on the manual clock.
    const TLConnectHelper& slave = m_app->app().services().get<TLConnectHelper>();
    QTRY_VERIFY_WITH_TIMEOUT(slave.hasPendingMessage(), kPeerTimeoutMs);
    m_app->manualClock()->advance(TLConnectHelper::kMessageGap.count());
    QTRY_COMPARE_WITH_TIMEOUT(m_app->text(QStringLiteral("nextText")), QStringLiteral("- next: Tune down -"), kPeerTimeoutMs);
    QVERIFY(m_app->text(QStringLiteral("titleText")).startsWith(QLatin1String("Break")));
    master.stopServer();
}

void TestHomePageIntegration::backTwiceToLeave()
{
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    QVERIFY(m_app->startOnManualClock());
    QVERIFY(showsList(QStringLiteral("Gig")));
    ManualClock& clock = *m_app->manualClock();
    const auto back = [this] { QTest::keyClick(&m_app->window(), Qt::Key_Back); };
    const QString exitText = QStringLiteral("Press 'back' button again to exit");

    // On a setlist, back shows all songs and stays.
    back();
    QVERIFY(showsList(QStringLiteral("All Songs")));
    QCOMPARE(m_app->banners(), QStringList());
    // On all songs, the first back only says how to leave.
    back();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->banners(), QStringList{exitText}, kPeerTimeoutMs);
    clock.advance(3000); // a full three seconds: too late
    back();
    QVERIFY(!m_app->platform.window->destroyed);
    clock.advance(2999);
    back();
    QVERIFY(m_app->platform.window->destroyed);
    // Leaving stores where the window was.
    QVERIFY(m_app->platform.preferences->values.contains(QStringLiteral("windowWidth")));
}

void TestHomePageIntegration::accessibleNames()
{
    CantabileStandIn host;
    m_app = std::make_unique<AppFixture>();
    m_app->platform.registry.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                                             std::make_unique<FakeServiceDiscovery>());
    fillLibrary(*m_app);
    Settings& profile = m_app->library.profile;
    profile.midi = true;
    profile.tavrineConnect = true;
    profile.cantabileNetwork = true;
    profile.cantabileHost = host.hostAndPort();
    QVERIFY(m_app->startOnManualClock());
    QVERIFY(showsList(QStringLiteral("Gig")));

    // The title bar.
    for (const auto& [object, name] : {std::pair{"menuButton", "Menu"}, std::pair{"midiButton", "MIDI"},
                                       std::pair{"connectButton", "TL Connect"}, std::pair{"cantabileButton", "Cantabile"}}) {
        QQuickItem* button = m_app->item(QString::fromLatin1(object));
        QVERIFY2(button && button->isVisible(), object);
        QCOMPARE(AppFixture::accessibleName(button), QString::fromLatin1(name));
    }
    QCOMPARE(m_app->accessibleNames(QStringLiteral("screenTitle")), QStringList{"Gig"});
    // The rows: a song with its artist, the section and the instruction by their titles,
    // the empty last row without a name.
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(), (QStringList{"Alpha", "Break", "Tune down", "Bravo", ""}), kPeerTimeoutMs);
    // The drawer: the lists, then the admin entries.
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("menuButton"))));
    const auto entries = [this] {
        QStringList names;
        for (const char* object : {"allSongsEntry", "setlistEntry", "themeEntry", "syncEntry", "profileEntry", "exitEntry"})
            names << m_app->accessibleNames(QString::fromLatin1(object));
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(entries(), (QStringList{"All Songs", "Gig", "Light Mode", "Sync", "Select Profile", "Exit"}),
                              kPeerTimeoutMs);
    QVERIFY(m_app->itemNamed(QStringLiteral("Setlists")));
    QVERIFY(m_app->itemNamed(QStringLiteral("Admin")));
    QVERIFY(!m_app->itemNamed(QStringLiteral("Books"))); // no books in this library
    // A drawer entry does what it says: the setlist's entry shows it.
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("allSongsEntry"))));
    QVERIFY(showsList(QStringLiteral("All Songs")));
}

TAVRINE_TEST_MAIN(TestHomePageIntegration)
#include "tst_home_page_integration.moc"
