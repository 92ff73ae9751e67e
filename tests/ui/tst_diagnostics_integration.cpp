// The diagnostics screen end to end: the real App in an offscreen window, opened from the
// home screen's drawer, its buttons pressed, against real peers on this machine: a JACK
// client playing the MIDI interface, the Cantabile stand-in on 127.0.0.1 and a TL Connect
// master in a process of its own, found through the Avahi daemon on the loopback interface.
// The MIDI and TL Connect parts skip unless scripts/test started JACK and Avahi.

#include "backends/clipboard_qt.h"
#include "backends/service_discovery_avahi.h"
#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/state/global_data_manager.h"
#include "core/links/tl_connect_helper.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_host.h"
#include "core/platform/platform_registry.h"
#include "core/screens/diagnostics_page_controls.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_link_services.h"
#include "support/fake_platform.h"
#include "support/fake_service_discovery.h"
#include "support/jack_peer.h"
#include "support/library_fixture.h"
#include "support/ui/jack_midi.h"
#include "ui/app_entry.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QPointer>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTest>

using namespace tavrine;

namespace {

// Gives an empty string both for a null object and for one without an accessible interface, so a
// caller checking for a non-empty name catches either case.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// song("Alpha") yields "{title: Alpha}", a line break, then one line of lyrics with a C chord.
QByteArray song(const char* title) { return QByteArray("{title: ") + title + "}\n[C]la la\n"; }

} // namespace

// Qt Test runs init() before each test slot and cleanup() after it, also when the slot fails or
// skips, so no test sees another's program. A test that needs a real service registers it before
// openScreen(), because the App is built on the registry in there.
class TestDiagnosticsIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensFromTheDrawerWithTheProfileReport();
    void filesTabListsTheHomeFolderAndCopies();
    void midiTabListensToAJackClient();
    void cantabileTabTalksToTheStandIn();
    void connectTabFollowsAMasterPeer();
    void connectTabSaysWhenTheMasterNameIsTaken();
    void connectTabSaysWhenDiscoveryIsMissing();
    void avahiSaysWhenItsDaemonIsMissing();

private:
    // Writes the library and the profile, starts the program and opens the diagnostics screen.
    void openScreen(const std::function<void(Settings&)>& adjust = {});
    // Null when neither the object tree nor the visual tree holds the name.
    QQuickItem* item(const char* name) const;
    // A refused press only returns false, so the result must be checked; the tests wrap each call
    // in QVERIFY.
    [[nodiscard]] bool press(const char* name);
    QString shownText() const;

    // The App is constructed on this platform's registry and on the window, so both must outlive
    // it. Members are destroyed in reverse order, which gives the same sequence as cleanup().
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<QQuickView> m_window;
    std::unique_ptr<App> m_app;
    // Borrowed from the App and set by the last line of openScreen(). It stays null in a test that
    // skips first or never opens the screen.
    DiagnosticsPageControls* m_controls = nullptr;
};

void TestDiagnosticsIntegration::initTestCase()
{
    // The graphics API has to be chosen before the first Quick window sets up its scene graph. The
    // software renderer needs no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Accessibility is usually switched on by an assistive client. None runs here, so it is
    // activated by hand for the name checks.
    QAccessible::setActive(true);
}

void TestDiagnosticsIntegration::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    // The real Qt clipboard is used so that the copy test can read the result back through
    // QGuiApplication.
    m_platform->registry.registerService(QString::fromLatin1(platform_names::kClipboard), std::make_unique<QtClipboard>());
    // These fakes are the starting point for each test. The MIDI and Avahi tests register the real
    // service afterwards, while connectTabSaysWhenDiscoveryIsMissing() fetches the fake discovery
    // and drives it.
    test::registerFakeLinkServices(*m_platform);
}

void TestDiagnosticsIntegration::cleanup()
{
    // Whatever the screen still does finishes before the program goes.
    if (m_controls)
        QTRY_VERIFY(m_controls->idle());
    // The order matters: the App uses the window and the platform's registry, so it goes first.
    m_app.reset();
    m_window.reset();
    m_platform.reset();
    // The object went with the App. Without this reset, the cleanup after a later skipped test
    // would call idle() on a dangling pointer.
    m_controls = nullptr;
}

// Works in four stages: write the library and profile, start the App on them, dismiss the welcome
// pane, then wait for the enabled links before clicking the drawer entry. Services registered
// after this call come too late for the App's start.
void TestDiagnosticsIntegration::openScreen(const std::function<void(Settings&)>& adjust)
{
    test::LibraryFixture library(*m_platform);
    // These two songs and the absence of setlists and books are what the profile report counts as
    // "2 Songs", "0 Setlists" and "0 Books".
    library.addSong({QStringLiteral("Alpha"), song("Alpha"), {}, 3}).addSong({QStringLiteral("Bravo"), song("Bravo")});
    // Off unless a test asks for it. The assignment comes before adjust, so the TL Connect tests
    // can turn it on again.
    library.profile.tavrineConnect = false;
    // The default argument is an empty std::function, and calling that would throw.
    if (adjust)
        adjust(library.profile);
    // The fixture's own start writes the files; the program below starts afresh on them.
    library.start().reset();

    m_window = std::make_unique<QQuickView>();
    m_app = std::make_unique<App>(m_platform->registry, *m_window);
    QVERIFY(m_app->start());
    m_window->resize(600, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A first start greets first; its OK shows the list and opens the profile's links.
    // The welcome pane is made only while it shows: its OK goes with it.
    QPointer<QQuickItem> welcome = item("welcomeOk");
    // Looked up once without retrying, so the pane has to exist by the time the window is exposed.
    QVERIFY(welcome);
    QTRY_VERIFY(welcome->isVisible());
    // Emits the signal by name through the meta-object system. The handlers run without a mouse
    // event, so the button's position and the window's focus play no part.
    QVERIFY(QMetaObject::invokeMethod(welcome, "clicked"));
    // The QPointer turns null if the pane is deleted, so both a destroyed and a merely hidden
    // button end the wait.
    QTRY_VERIFY(!welcome || !welcome->isVisible());
    // The home screen's links are up before the diagnostics screen takes them over.
    ServiceRegistry& services = m_app->services();
    // Read from the running program, not from the fixture, so the waits below follow the profile
    // that was really loaded and cover just the links it enables.
    const Settings& profile = services.get<GlobalDataManager>().profiles().settings;
    if (profile.tavrineConnect) {
        // The role in the profile decides whether the server or the client end comes up, so either
        // one will do. Unlike the Cantabile wait below, this asks only for a state other than
        // disconnected.
        QTRY_VERIFY(services.get<TLConnectHelper>().serverStatus() != ConnectionStatus::disconnected
                    || services.get<TLConnectHelper>().clientStatus() != ConnectionStatus::disconnected);
    }
    if (profile.cantabileNetwork)
        QTRY_COMPARE(services.get<CantabileHelper>().linkStatus(), ConnectionStatus::connected);
    if (profile.midi)
        QTRY_VERIFY(services.get<MidiHelper>().interfaceConnected());
    // The drawer is never opened here, and press() refuses items that are not visible, so the
    // entry is clicked directly.
    QQuickItem* entry = item("diagnosticsEntry");
    QVERIFY(entry);
    QCOMPARE(accessibleName(entry), QStringLiteral("Diagnostics"));
    QVERIFY(QMetaObject::invokeMethod(entry, "clicked"));
    // The page's text item shows that the page has been made; only then is its controls object
    // fetched.
    QTRY_VERIFY(item("diagnosticsText"));
    m_controls = m_app->diagnosticsObject();
}

// Items made by a Repeater (the tabs) have no QObject parent: they are found on screen.
QQuickItem* TestDiagnosticsIntegration::item(const char* name) const
{
    const QString wanted = QString::fromLatin1(name);
    // The drawer's entries are found among the objects (a closed drawer is not on screen).
    if (auto* found = m_window->contentItem()->findChild<QQuickItem*>(wanted))
        return found;
    // Walks the visual tree breadth first: items are taken from the front and their children
    // appended at the back, so the match nearest the root wins. "tab2", for instance, is missed by
    // findChild() and found here.
    QList<QQuickItem*> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem* next = pending.takeFirst();
        if (next->objectName() == wanted)
            return next;
        pending << next->childItems();
    }
    return nullptr;
}

// Applies the conditions a user's click would meet, since invoking the signal directly would also
// work on a hidden or disabled button. True means that clicked was emitted, not that its effect is
// complete, so callers wait for the outcome.
bool TestDiagnosticsIntegration::press(const char* name)
{
    QQuickItem* button = item(name);
    if (!button || !button->isVisible() || !button->isEnabled()) {
        qWarning("cannot press %s", name);
        return false;
    }
    return QMetaObject::invokeMethod(button, "clicked");
}

// Reads the tab now on screen, and gives an empty string while the page is missing, so retrying
// checks simply keep waiting. For a tab in the background the tests use textOf().
QString TestDiagnosticsIntegration::shownText() const
{
    QQuickItem* text = item("diagnosticsText");
    return text ? text->property("text").toString() : QString();
}

void TestDiagnosticsIntegration::opensFromTheDrawerWithTheProfileReport()
{
    openScreen();
    // Waits for the closing line of the report, so the start can then be checked without retrying.
    QTRY_VERIFY(shownText().endsWith(QStringLiteral("TL Connect not active\n")));
    QVERIFY(shownText().startsWith(
        QStringLiteral("Profile name: Default\n\nConnected Source: Band\n\n2 Songs\n\n0 Setlists\n\n0 Books\n")));
    QCOMPARE(m_controls->title(), QStringLiteral("Diagnostics - Profile"));
    // Every control has a name a screen reader reads.
    for (const char* name : {"tab0", "tab1", "tab2", "tab3", "tab4", "copyButton", "diagnosticsText"}) {
        QQuickItem* control = item(name);
        QVERIFY2(control, name);
        QVERIFY2(!accessibleName(control).isEmpty(), name);
    }
    QCOMPARE(accessibleName(item("tab4")), QStringLiteral("TL Connect"));
    // Profile: only copy.
    QVERIFY(!item("listFilesButton")->isVisible());
    // Buttons belonging to other tabs are hidden, not removed, which is why the pointers can be
    // used directly.
    QVERIFY(!item("reprintButton")->isVisible());
    QVERIFY(!item("listenButton")->isVisible());

    // Back closes the screen and the home screen is shown again.
    QQuickItem* stack = m_window->rootObject()->findChild<QQuickItem*>(QStringLiteral("navigation"));
    QVERIFY(stack);
    // Two pages are stacked here: the home screen and the diagnostics screen on top of it.
    QCOMPARE(stack->property("depth").toInt(), 2);
    QVERIFY(QMetaObject::invokeMethod(m_controls, "leave"));
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
}

void TestDiagnosticsIntegration::filesTabListsTheHomeFolderAndCopies()
{
    openScreen();
    QVERIFY(press("tab1"));
    QTRY_COMPARE(m_controls->title(), QStringLiteral("Diagnostics - Files"));
    QCOMPARE(shownText(), QStringLiteral("press List Files button to start...\n"));
    QVERIFY(press("listFilesButton"));
    // Default.json is the profile written by the fixture, so its entry proves that the real home
    // folder was read.
    QTRY_VERIFY(shownText().contains(QStringLiteral("\nProfiles\n • Default.json (")));
    QVERIFY(shownText().startsWith(QStringLiteral("Tavrine application documents directory:\n")
                                   + m_platform->homeDirectory() + QStringLiteral("\n\n")));
    QVERIFY(shownText().indexOf(QStringLiteral("\nDatabase\n • ")) < shownText().indexOf(QStringLiteral("\nProfiles\n")));

    // The last entry must be closed by its bracket before copying. The comparison below reads the
    // text again after the press, and anything added in between would make the two differ.
    QTRY_VERIFY(shownText().endsWith(QStringLiteral(")\n")));
    // Emptied first, so that a leftover from elsewhere cannot pass for the copied text.
    QGuiApplication::clipboard()->clear();
    QVERIFY(press("copyButton"));
    QCOMPARE(QGuiApplication::clipboard()->text(), shownText());
}

void TestDiagnosticsIntegration::midiTabListensToAJackClient()
{
    // The skip returns before the screen is opened, so cleanup() finds no controls to wait for.
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_JACK"))
        QSKIP("no JACK server for this run (scripts/test starts one)");
    test::registerJackMidi(*m_platform);
    test::JackPeer peer("DiagnosticsPeer");
    // The peer opens before the program starts, so its ports already exist when openScreen() waits
    // for the interface to connect.
    QVERIFY(peer.open());
    openScreen([](Settings& profile) {
        profile.midi = true;
        profile.midiInPort = QStringLiteral("DiagnosticsPeer");
        // Channels are stored from zero: 1 is shown as "Receive Channel: 2" and matches the low
        // digit of the status bytes 91, B1 and C1 sent below.
        profile.midiInChannel = 1;
        profile.midiInPC = true;
    });
    QVERIFY(press("tab2"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("Receive Channel: 2\n")));
    QVERIFY(shownText().contains(QStringLiteral("Available MIDI interfaces:\n • DiagnosticsPeer (1 In, 1 Out)\n")));

    QVERIFY(press("listenButton"));
    // Checked straight after the press with no retry, so the buttons have to change state within
    // the click itself.
    QVERIFY(!item("listenButton")->isEnabled());
    QVERIFY(item("disconnectButton")->isEnabled());
    QVERIFY(!item("reprintButton")->isEnabled());
    QVERIFY(!item("checkSongsButton")->isEnabled());
    // Nothing is sent before this line shows, since the peer sends each message only once.
    QTRY_VERIFY(shownText().endsWith(QStringLiteral("waiting for MIDI messages\n")));
    QVERIFY(shownText().contains(QStringLiteral("--- connected successfully\n")));

    // A note, a controller and a program change on the receive channel, and one on another.
    for (const char* packet : {"91 3C 64", "B1 40 7F", "C1 07", "C5 01"})
        peer.send(QString::fromLatin1(packet));
    // The wrong-channel message is sent last, so once its line shows the three before it have been
    // handled and one snapshot of the text is enough.
    QTRY_VERIFY(shownText().contains(QStringLiteral(" • Message on wrong receive channel\n")));
    const QString text = shownText();
    QVERIFY(text.contains(QStringLiteral(" • NoteOn 60 received\n")));
    QVERIFY(text.contains(QStringLiteral(" • CC 64 received\n")));
    QVERIFY(text.contains(QStringLiteral(" • Program Change 8 received\n")));
    QVERIFY(text.indexOf(QStringLiteral("NoteOn 60")) < text.indexOf(QStringLiteral("CC 64")));
    QVERIFY(text.indexOf(QStringLiteral("CC 64")) < text.indexOf(QStringLiteral("Program Change 8")));

    // Leaving the tab stops listening.
    QVERIFY(press("tab0"));
    // The Profile tab is on screen by now, so the MIDI text is read from the controls.
    QTRY_VERIFY(m_controls->textOf(DiagnosticsPageControls::midiTab).contains(QStringLiteral("\nStopping MIDI listening\n")));
    QVERIFY(!m_controls->midiListening());
    peer.close();
}

void TestDiagnosticsIntegration::cantabileTabTalksToTheStandIn()
{
    test::CantabileStandIn host;
    QVERIFY(host.isListening());
    openScreen([&host](Settings& profile) {
        profile.cantabileNetwork = true;
        profile.cantabileHost = host.hostAndPort();
        profile.cantabileShowChanges = true;
        profile.cantabileMidiPort = QStringLiteral("Tavrine");
    });
    QVERIFY(press("tab3"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("Cantabile port to watch: Tavrine\n")));
    QVERIFY(shownText().startsWith(QStringLiteral("Cantabile Connection is activated\nCantabile Network Address: \n • ")
                                   + host.hostAndPort() + QStringLiteral("\n")));

    QVERIFY(press("listenButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(QStringLiteral("now listening to Cantabile commands\n")), 10000);
    QVERIFY(shownText().contains(QStringLiteral("\nStarting Cantabile Connection\n")));
    QVERIFY(shownText().contains(QStringLiteral("--- connected successfully\n")));

    // The host's events reach the text through the link's log.
    host.setCurrentSong(QStringLiteral("Second Song"), 9, QStringLiteral("Verse"));
    host.pushSongChanged();
    QTRY_VERIFY(shownText().contains(QStringLiteral(" • Song change event received - Second Song - Verse\n")));
    // Only the state changes, so the expected line pairs "Chorus" with the song set earlier.
    host.pushCurrentStateChanged(QStringLiteral("Chorus"));
    QTRY_VERIFY(shownText().contains(QStringLiteral(" • Song and State change: Second Song - Chorus\n")));

    QVERIFY(press("disconnectButton"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("\nClosing Cantabile connection\n")));
    // Counted at the host's end, which shows that the connection was really closed and not just
    // reported as closed.
    QTRY_COMPARE(host.openClients(), 0);
    QVERIFY(item("listenButton")->isEnabled());

    // A host that is gone: the test gives up (time passes for real here, so only the start
    // is looked at) and the link is left alone by the tab change.
    host.shutDown();
    QVERIFY(press("listenButton"));
    QTRY_VERIFY(shownText().contains(QStringLiteral(" • trying to connect to ")));
    QVERIFY(press("tab4"));
    QTRY_VERIFY(!m_controls->cantabileConnected());
    // The first closing line came from the disconnect button above; the second comes from leaving
    // the tab during the attempt.
    QTRY_COMPARE(m_controls->textOf(DiagnosticsPageControls::cantabileTab)
                     .count(QStringLiteral("\nClosing Cantabile connection\n")),
                 2);
    QTRY_COMPARE(m_app->services().get<CantabileHelper>().linkStatus(), ConnectionStatus::disconnected);
}

void TestDiagnosticsIntegration::connectTabFollowsAMasterPeer()
{
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_AVAHI"))
        QSKIP("no Avahi daemon on the loopback interface (scripts/test starts one)");
    // Registered under the name the fake discovery uses, and before openScreen(), so the App
    // searches the real network.
    m_platform->registry.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                                         std::make_unique<AvahiServiceDiscovery>());
    // The process id keeps the announcements of test runs going on at the same time apart.
    const QString name = QStringLiteral("Diagnostics ") + QString::number(QCoreApplication::applicationPid());
    QProcess master;
    master.setReadChannel(QProcess::StandardOutput);
    master.start(QStringLiteral(TL_CONNECT_PEER), {QStringLiteral("master"), name});
    QVERIFY(master.waitForStarted(5000));
    // The first full line on the peer's output is taken as the sign that the master is up. Only
    // then is the slave started.
    QTRY_VERIFY_WITH_TIMEOUT(master.canReadLine(), 10000);

    openScreen([&name](Settings& profile) {
        profile.tavrineConnect = true;
        profile.connectRole = QStringLiteral("slave");
        profile.connectServerName = name;
    });
    QVERIFY(press("tab4"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("Master network port: 3000\n")));
    QVERIFY(shownText().startsWith(QStringLiteral("TL Connect function is activated\nRole of this device: slave\n")));
    QVERIFY(press("tlConnectButton"));
    QVERIFY(!item("tlConnectButton")->isEnabled());
    QVERIFY(item("tlDisconnectButton")->isEnabled());
    // Finding the master and connecting to it happen in real time between two processes, hence the
    // longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(QStringLiteral("now listening for master commands\n")), 20000);
    // The peer takes commands as lines on its standard input, so the line break is needed to
    // complete this one.
    master.write("song Amazing Grace.txt\n");
    QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(QStringLiteral(" • received data from master - SongChange: Amazing Grace.txt")),
                             10000);

    QVERIFY(press("tlDisconnectButton"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("\nClosing TL Connect connection\n")));
    QVERIFY(item("tlConnectButton")->isEnabled());
    // Nothing else asks the peer to end: it finishes when its input closes.
    master.closeWriteChannel();
    QVERIFY(master.waitForFinished(10000));
}

void TestDiagnosticsIntegration::connectTabSaysWhenTheMasterNameIsTaken()
{
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_AVAHI"))
        QSKIP("no Avahi daemon on the loopback interface (scripts/test starts one)");
    m_platform->registry.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                                         std::make_unique<AvahiServiceDiscovery>());
    const QString name = QStringLiteral("Taken ") + QString::number(QCoreApplication::applicationPid());
    QProcess other;
    other.setReadChannel(QProcess::StandardOutput);
    other.setProcessChannelMode(QProcess::SeparateChannels);
    other.start(QStringLiteral(TL_CONNECT_PEER), {QStringLiteral("master"), name});
    QVERIFY(other.waitForStarted(5000));
    // The other master is on the network before this one starts.
    AvahiServiceDiscovery looking;
    bool seen = false;
    // A separate discovery object watches the network independently of the App. Only a found event
    // for exactly this name counts, so other masters do not end the wait.
    const auto browse = looking.browse(QStringLiteral("_tavrine._tcp"),
                                       [&](const NetworkService& service, ServiceEventStatus status) {
                                           if (service.name == name && status == ServiceEventStatus::found)
                                               seen = true;
                                       });
    // The order decides the outcome: the master that comes second is the one that gets renamed.
    // Had the App announced itself first, the text expected below would not appear.
    QTRY_VERIFY_WITH_TIMEOUT(seen, 15000);

    openScreen([&name](Settings& profile) {
        profile.tavrineConnect = true;
        profile.connectRole = QStringLiteral("master");
        profile.connectServerName = name;
        // Port 0 lets the system pick a free port, which avoids a clash with the other master on
        // this machine.
        profile.connectServerPort = 0;
    });
    QVERIFY(press("tab4"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("Role of this device: master\n")));
    QVERIFY(press("tlConnectButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(QStringLiteral("now listening for slave connections\n")), 10000);
    // For process id 4242 the name "Taken 4242" is announced as "Taken 4242 #2", the way Avahi
    // forms an alternative name.
    const QString expected = QStringLiteral(" • The name \"") + name
                             + QStringLiteral("\" is taken on the network: this master is announced as \"") + name
                             + QStringLiteral(" #2\"");
    // Waited for separately from the listening line, because a name collision is reported
    // asynchronously.
    QTRY_VERIFY_WITH_TIMEOUT(shownText().contains(expected), 15000);
    QVERIFY(press("tlDisconnectButton"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("\nClosing TL Connect connection\n")));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
}

void TestDiagnosticsIntegration::connectTabSaysWhenDiscoveryIsMissing()
{
    // The registry owns the fake set up by init(). The pointer stays valid through the test
    // because the platform is released only in cleanup().
    auto* discovery = m_platform->registry.get<test::FakeServiceDiscovery>(
        QString::fromLatin1(platform_names::kServiceDiscovery));
    QVERIFY(discovery);
    openScreen([](Settings& profile) {
        profile.tavrineConnect = true;
        profile.connectRole = QStringLiteral("master");
        profile.connectServerName = QStringLiteral("Lonely");
        profile.connectServerPort = 0;
        profile.connectShowAlerts = true;
    });
    QVERIFY(press("tab4"));
    QVERIFY(press("tlConnectButton"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("now listening for slave connections\n")));
    const QString problem = QStringLiteral(
        "Slaves cannot find this master: network discovery is not available (the Avahi daemon is not running)");
    // The fake reports the outage on demand. Its last field is the detail that appears in brackets
    // at the end of the expected text.
    discovery->notify({DiscoveryNotice::Kind::unavailable, QString(), QStringLiteral("the Avahi daemon is not running")});
    QTRY_VERIFY(shownText().contains(QStringLiteral(" • ") + problem + QStringLiteral("\n")));
    QVERIFY(press("tlDisconnectButton"));
    QTRY_VERIFY(shownText().contains(QStringLiteral("\nClosing TL Connect connection\n")));

    // Back on the home screen the master runs again, and the same news is its banner.
    QVERIFY(QMetaObject::invokeMethod(m_controls, "leave"));
    QTRY_VERIFY(!item("diagnosticsText"));
    BannerModel* banners = m_app->popups().banners();
    // The second notice must meet a running master, so the home screen's server is awaited first.
    QTRY_VERIFY(m_app->services().get<TLConnectHelper>().serverStatus() == ConnectionStatus::connected);
    discovery->notify({DiscoveryNotice::Kind::unavailable, QString(), QStringLiteral("the Avahi daemon is not running")});
    // The lambda runs anew on each retry and scans all rows, so the banner may stand at any
    // position among others.
    QTRY_VERIFY([&] {
        for (int row = 0; row < banners->rowCount(); ++row) {
            if (banners->data(banners->index(row), BannerModel::TextRole).toString() == problem)
                return true;
        }
        return false;
    }());
}

void TestDiagnosticsIntegration::avahiSaysWhenItsDaemonIsMissing()
{
    // A master whose system bus leads nowhere: its Avahi client finds no daemon.
    QProcess master;
    // Starts from the full environment so the peer keeps its other variables. Only the child
    // process gets the changed bus address; this one keeps its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/tavrine-bus"));
    master.setProcessEnvironment(environment);
    master.setProcessChannelMode(QProcess::SeparateChannels);
    master.start(QStringLiteral(TL_CONNECT_PEER), {QStringLiteral("master"), QStringLiteral("Lonely")});
    QVERIFY(master.waitForStarted(5000));
    QByteArray log;
    // Each read empties the channel, so the pieces are gathered in log, and a message split over
    // two reads is still found. The match stops at the bracket, which leaves the reason inside it
    // open.
    QTRY_VERIFY_WITH_TIMEOUT((log += master.readAllStandardError())
                                 .contains("Slaves cannot find this master: network discovery is not available ("),
                             10000);
    master.closeWriteChannel();
    QVERIFY(master.waitForFinished(10000));
}

// The Q_OBJECT class is defined in this .cpp, so the moc output is included below; without it the
// class's meta-object would be missing when linking.
TAVRINE_TEST_MAIN(TestDiagnosticsIntegration)
#include "tst_diagnostics_integration.moc"
