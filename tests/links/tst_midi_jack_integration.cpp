// The MIDI link on a real MIDI stack: the JACK device service on a JACK server (scripts/test
// starts one with the dummy driver). A second JACK client plays the interface: it sends bytes into the link,
// records what the link sends back, and is closed and reopened to unplug and replug it
// (support/jack_peer.h).

#include "backends/midi_devices_jack.h"
#include "backends/midi_system.h"
#include "core/links/midi_helper.h"
#include "support/fake_midi_devices.h"
#include "support/jack_peer.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

const char* const kPeerName = JackPeer::kName;

// Messages that reach the log, as a plain run shows them.
QStringList* g_logged = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_logged)
        *g_logged << text;
}

} // namespace

class TestMidiJackIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listsThePeerButNotItself();
    void receivesSendsAndFollowsReplug();
    void badInputLeavesTheLinkWorking();
    void disconnectStopsTheTrafficBothWays();
    void aStoppedServerLeavesNoDeviceList();
    void startsQuietly();
    void theMachineWithoutASequencerUsesJack();

private:
    bool connectLink();
    std::unique_ptr<JackMidiDeviceService> m_service;
    std::unique_ptr<MidiHelper> m_midi;
    JackPeer m_peer;
    QStringList m_events;
    int m_notes = 0;
};

void TestMidiJackIntegration::init()
{
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_JACK"))
        QSKIP("no JACK server for this run (scripts/test starts one)");
    // A short poll keeps the replug test quick; production polls once a second.
    m_service = std::make_unique<JackMidiDeviceService>(std::chrono::milliseconds(50));
    QVERIFY(m_service->isAvailable());
    QVERIFY(m_peer.open());
    m_midi = std::make_unique<MidiHelper>(m_service.get());
    m_events.clear();
    m_notes = 0;
    m_midi->programChangeCallback = [this](int v) { m_events << QStringLiteral("pc:%1").arg(v); };
    m_midi->controlChangeCallback = [this](int v) { m_events << QStringLiteral("cc:%1").arg(v); };
    m_midi->noteOnCallback = [this](int v) {
        ++m_notes;
        if (v != 1) // note 1 floods the link in one test; only the count matters there
            m_events << QStringLiteral("note:%1").arg(v);
    };
    m_midi->alertCallback = [this](const QString& text) { m_events << QStringLiteral("alert:") + text; };
    m_midi->connectivityCallback = [this](bool on) { m_events << QStringLiteral("connected:%1").arg(on); };
    m_midi->midiAlertCallback = [this](const MidiAlertMessage& m) {
        m_events << QStringLiteral("midiAlert:%1 %2 %3").arg(m.number).arg(m.colour, m.text);
    };
}

void TestMidiJackIntegration::cleanup()
{
    m_midi.reset();
    m_service.reset();
    m_peer.close();
}

bool TestMidiJackIntegration::connectLink()
{
    m_midi->connectMidi(QString::fromLatin1(kPeerName));
    // The service connects within the call; the events only confirm it.
    return m_midi->interfaceConnected() && m_events.contains(QStringLiteral("connected:1"));
}

void TestMidiJackIntegration::listsThePeerButNotItself()
{
    const QString peer = QString::fromLatin1(kPeerName);
    QVERIFY(m_midi->getMidiInterfaces().contains(peer));
    QVERIFY(m_midi->getMidiInterfacesWithPorts().contains(peer + QStringLiteral(" (1 In, 1 Out)")));
    QVERIFY(!m_midi->getMidiInterfaces().contains(QStringLiteral("Tavrine")));
    // Our own virtual ports exist for other programs, under the service's own device.
    const std::optional<QList<MidiDevice>> devices = m_service->devices();
    QVERIFY(devices);
    const auto own = std::find_if(devices->cbegin(), devices->cend(),
                                  [](const MidiDevice& d) { return d.name == QLatin1String("Tavrine"); });
    QVERIFY(own != devices->cend());
    QCOMPARE(own->inputPorts.size(), 1);
    QCOMPARE(own->outputPorts.size(), 1);
    // Connecting adds ports of our own, which must not show up as a device.
    QVERIFY(connectLink());
    QCOMPARE(m_midi->getMidiInterfaces().count(peer), 1);
    static const QRegularExpression ownClient(QStringLiteral("^Tavrine(-\\d+)?$"));
    QCOMPARE(m_midi->getMidiInterfaces().filter(ownClient), QStringList());
}

void TestMidiJackIntegration::receivesSendsAndFollowsReplug()
{
    m_midi->setReceiveChannel(2);
    m_midi->setSendChannel(1);
    m_midi->showAlerts = true;
    QVERIFY(connectLink());
    m_events.clear();

    for (const char* packet : {"B2 00 01", "B2 20 02", "C2 05", "92 3C 64", "B2 07 7F", "F0 7D 4D 41 03 54 52 48 69 F7",
                               "93 3D 64", "92 3E 00"})
        m_peer.send(QString::fromLatin1(packet));
    const QStringList expected{QStringLiteral("alert:BankSelect LSB 0 received"), QStringLiteral("alert:BankSelect LSB 32 received"),
                               QStringLiteral("alert:Program Change 6 received"), QStringLiteral("pc:16645"),
                               QStringLiteral("alert:NoteOn 60 received"), QStringLiteral("note:60"),
                               QStringLiteral("alert:CC 7 received"), QStringLiteral("cc:7"),
                               QStringLiteral("alert:MidiAlert SysEx received"), QStringLiteral("midiAlert:3 R Hi"),
                               QStringLiteral("alert:Message on wrong receive channel")};
    QTRY_COMPARE(m_events, expected);

    m_midi->sendBankedProgramChange(16645, false);
    m_midi->sendControlChange(64);
    m_midi->sendNoteOn(60);
    m_midi->sendNoteOff(60);
    const QStringList sent{QStringLiteral("B1 00 01"), QStringLiteral("B1 20 02"), QStringLiteral("C1 05"),
                           QStringLiteral("B1 40 7F"), QStringLiteral("91 3C 7F"), QStringLiteral("81 3C 00")};
    QTRY_COMPARE(m_peer.received(), sent);

    // Unplug: the service notices on its own poll and the link reports the loss.
    m_events.clear();
    m_peer.close();
    QTRY_COMPARE(m_events, (QStringList{QStringLiteral("alert:Active Interface disconnected"), QStringLiteral("connected:0")}));
    QVERIFY(!m_midi->interfaceConnected());

    // Replug: the link connects again without being asked.
    m_events.clear();
    QVERIFY(m_peer.open());
    QTRY_VERIFY(m_events.contains(QStringLiteral("connected:1")));
    QCOMPARE(m_events.first(), QStringLiteral("alert:Interface re-connected - restarting"));
    m_events.clear();
    m_peer.send(QStringLiteral("92 40 7F"));
    QTRY_COMPARE(m_events, (QStringList{QStringLiteral("alert:NoteOn 64 received"), QStringLiteral("note:64")}));
    m_midi->sendNoteOn(61);
    QTRY_COMPARE(m_peer.received(), QStringList{QStringLiteral("91 3D 7F")});
}

void TestMidiJackIntegration::badInputLeavesTheLinkWorking()
{
    m_midi->setReceiveChannel(-1);
    QVERIFY(connectLink());
    m_events.clear();
    QSignalSpy packets(m_service.get(), &MidiDeviceService::packetReceived);
    // A data byte without status, cut messages, an undefined status, SysEx that never ends,
    // an alert SysEx too short to hold an alert, clock, time code and active sensing (which
    // the service keeps from the link), then a flood of notes and one last note.
    for (const char* packet : {"3C 40", "92", "B2 07", "C2", "F4 01", "F0 01 02 03", "F0 7D 4D 41 01", "F7", "F8", "F1 20", "FE"})
        m_peer.send(QString::fromLatin1(packet));
    for (int i = 0; i < 3000; ++i)
        m_peer.send(QStringLiteral("90 01 40"));
    m_peer.send(QStringLiteral("90 02 40"));
    QTRY_VERIFY(m_events.contains(QStringLiteral("note:2")));
    QCOMPARE(m_events, (QStringList{QStringLiteral("note:2")}));
    // The inbox may drop part of a flood, the link never invents notes.
    QVERIFY(m_notes >= 2 && m_notes <= 3001);
    for (const QList<QVariant>& packet : std::as_const(packets)) {
        const auto status = static_cast<unsigned char>(packet.at(0).toByteArray().at(0));
        QVERIFY2(status != 0xF8 && status != 0xF1 && status != 0xFE, qPrintable(hexBytes(packet.at(0).toByteArray())));
    }
}

void TestMidiJackIntegration::disconnectStopsTheTrafficBothWays()
{
    QVERIFY(connectLink());
    QSignalSpy packets(m_service.get(), &MidiDeviceService::packetReceived);
    m_peer.send(QStringLiteral("90 3C 64"));
    QTRY_COMPARE(packets.count(), 1);

    m_midi->disconnectMidi();
    m_peer.send(QStringLiteral("90 3D 64"));
    m_service->send(bytesFromHex(QStringLiteral("90 3E 64")));
    // Several JACK periods: anything still joined would have crossed by now.
    QTest::qWait(200);
    QCOMPARE(packets.count(), 1);
    QCOMPARE(m_peer.received(), QStringList());

    // Our own ports stay for other programs; the peer can be joined again.
    QVERIFY(connectLink());
    m_service->send(bytesFromHex(QStringLiteral("90 3F 64")));
    QTRY_COMPARE(m_peer.received(), QStringList{QStringLiteral("90 3F 64")});
}

void TestMidiJackIntegration::aStoppedServerLeavesNoDeviceList()
{
    // A server of this test's own, stopped under a running service. It is asked to stop, not
    // killed: a killed server stays in JACK's table of servers, which holds eight.
    const QByteArray shared = qgetenv("JACK_DEFAULT_SERVER");
    const QByteArray own = "tavrine-stopped-" + QByteArray::number(QCoreApplication::applicationPid());
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral("jackd"), {QStringLiteral("--no-realtime"), QStringLiteral("-n"), QString::fromLatin1(own),
                                           QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-p"), QStringLiteral("1024")});
    QVERIFY(server.waitForStarted());
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished(5000);
    });
    // libjack may crash a client that comes while the server is still starting: wait outside.
    QProcess wait;
    wait.setStandardOutputFile(QProcess::nullDevice());
    wait.start(QStringLiteral("jack_wait"), {QStringLiteral("-s"), QString::fromLatin1(own), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("10")});
    QVERIFY(wait.waitForFinished(15000) && wait.exitCode() == 0);
    qputenv("JACK_DEFAULT_SERVER", own);
    auto service = std::make_unique<JackMidiDeviceService>();
    QVERIFY(service->isAvailable());
    if (shared.isEmpty())
        qunsetenv("JACK_DEFAULT_SERVER");
    else
        qputenv("JACK_DEFAULT_SERVER", shared);
    QSignalSpy changes(service.get(), &MidiDeviceService::setupChanged);

    QTest::ignoreMessage(QtWarningMsg, "the JACK server stopped: MIDI is not available");
    server.terminate();
    QVERIFY(server.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 10000);
    QVERIFY(!service->devices());
    QCOMPARE(service->unavailableReason(), QStringLiteral("the JACK server stopped"));
    service->send(bytesFromHex(QStringLiteral("90 3C 64")));
    QVERIFY(!QCoro::waitFor(service->connectDevice(MidiDevice{QStringLiteral("X"), QStringLiteral("X"), QStringLiteral("jack"), {}, {}, false})));
    service.reset(); // closes without a server to answer
}

void TestMidiJackIntegration::startsQuietly()
{
    // Which MIDI system runs is a debug line: a plain start prints nothing when all is well.
    QStringList logged;
    g_logged = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    auto service = std::make_unique<JackMidiDeviceService>();
    qInstallMessageHandler(previous);
    g_logged = nullptr;
    QVERIFY(service->isAvailable());
    QCOMPARE(logged, QStringList());
}

void TestMidiJackIntegration::theMachineWithoutASequencerUsesJack()
{
    if (QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
        QSKIP("this machine has an ALSA sequencer, which comes first");
    const std::unique_ptr<MidiDeviceService> running = openMidiSystem();
    QVERIFY(running->devices());
    QVERIFY(running->ownDeviceName().startsWith(QLatin1String("Tavrine")));

    const QByteArray shared = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", "tavrine-no-such-server");
    const QString reason = QStringLiteral("no ALSA sequencer (/dev/snd/seq); no JACK server running");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("MIDI is not available: ") + reason));
    const std::unique_ptr<MidiDeviceService> none = openMidiSystem();
    qputenv("JACK_DEFAULT_SERVER", shared);
    QVERIFY(!none->devices());
    QCOMPARE(none->unavailableReason(), reason);
}

TAVRINE_TEST_GUILESS_MAIN(TestMidiJackIntegration)
#include "tst_midi_jack_integration.moc"
