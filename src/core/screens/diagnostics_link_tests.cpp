/*
 * Reports how a profile sets up its MIDI, Cantabile and TL Connect links, and tries each link
 * live. A start takes a new m_run number, drops the link's old callbacks, routes its log through a
 * LogRelay to the tab and then polls the link's state for about ten seconds. A stop advances m_run
 * too, which makes a start that is still waiting give up without touching the link again. Profiles
 * and writers are passed by value, so a coroutine keeps its own copy across its waits.
 */
#include "core/screens/diagnostics_link_tests.h"

#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/screens/link_connections.h"
#include "core/util/clock.h"

#include <deque>
#include <memory>

namespace tavrine {

namespace {

QString yesNo(bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); }

// A role text other than exactly "master" counts as slave, an empty one included.
bool isMaster(const Settings& profile) { return profile.connectRole == QLatin1String("master"); }

// A link logs from plain callbacks, but the tab takes one awaited line at a time: the lines
// wait here in order and one coroutine writes them.
class LogRelay : public std::enable_shared_from_this<LogRelay> {
public:
    explicit LogRelay(StatusWriter writer) : m_writer(std::move(writer)) {}

    // QCoro tasks run at once up to their first real wait, so drain has set m_draining before
    // another line can arrive, and that line only joins the queue while the writer waits.
    void add(const QString& text)
    {
        m_lines.push_back(kDiagnosticsBullet + text);
        if (!m_draining)
            startDetached(drain(shared_from_this()));
    }

private:
    // Holds the relay through its own shared pointer, so lines still queued are written even when
    // the link has dropped its callback by then.
    static QCoro::Task<> drain(std::shared_ptr<LogRelay> self)
    {
        self->m_draining = true;
        while (!self->m_lines.empty()) {
            const QString line = self->m_lines.front();
            // Removed before the wait, so lines added while the writer works go to the back and
            // the loop picks them up: with A being written and B and C added, the order stays A,
            // B, C.
            self->m_lines.pop_front();
            co_await self->m_writer(line);
        }
        self->m_draining = false;
    }

    StatusWriter m_writer;
    std::deque<QString> m_lines;
    bool m_draining = false;
};

std::function<void(const QString&)> logTo(const StatusWriter& writer)
{
    auto relay = std::make_shared<LogRelay>(writer);
    return [relay](const QString& text) { relay->add(text); };
}

const QString kFailed = QStringLiteral("--- failed to connect within 10 seconds");
const QString kConnected = QStringLiteral("--- connected successfully");

} // namespace

QCoro::Task<LinkTestPoll> pollLinkTest(Clock& clock, std::function<bool()> done, std::function<bool()> abandoned)
{
    // 1000 polls of 10 ms make the 10 seconds the failure line names, plus the time the checks
    // take. `abandoned` is asked before `done`: after a stop and a new start the link may be up
    // for the newer run, and this one must not report it as its own.
    for (int poll = 0; poll < kLinkTestPolls; ++poll) {
        if (abandoned())
            co_return LinkTestPoll::abandoned;
        if (done())
            co_return LinkTestPoll::up;
        co_await clock.sleep(kLinkTestPollInterval);
    }
    // The last sleep may have brought the link up or a stop with it, so both are asked once more
    // before the timeout is reported.
    if (abandoned())
        co_return LinkTestPoll::abandoned;
    co_return done() ? LinkTestPoll::up : LinkTestPoll::timedOut;
}

// ---------------------------------------------------------------------------------------
// MIDI

QCoro::Task<> DiagnosticsMidiTest::checkMidiConfig(Settings profile, StatusWriter writer)
{
    // GCC 12 destroys temporaries of a conditional inside co_await twice: the texts are made first.
    const QString state = profile.midi ? QStringLiteral("MIDI function activated") : QStringLiteral("MIDI function not active");
    co_await writer(state);
    co_await writer(QStringLiteral("Available MIDI interfaces:"));
    const QStringList interfaces = m_midi.getMidiInterfacesWithPorts();
    if (interfaces.isEmpty())
        co_await writer(QStringLiteral(" - none installed -"));
    for (const QString& entry : interfaces)
        co_await writer(kDiagnosticsBullet + entry);
    // Without the ALSA sequencer or a JACK server there is nothing to list, whatever is
    // plugged in: say why, as the MIDI system told it.
    const QString problem = m_midi.systemProblem();
    if (!problem.isEmpty())
        co_await writer(QStringLiteral("MIDI is not available: ") + problem);
    co_await writer(QStringLiteral("\n"));
    co_await writer(QStringLiteral("Selected MIDI interface: \n • ") + profile.midiInPort);
    const bool send = profile.midiOutKeys || profile.midiOutPC;
    co_await writer(QStringLiteral("Send Midi data (keys or song change): ") + yesNo(send));
    if (send)
        co_await writer(QStringLiteral("Send Channel: ") + QString::number(profile.midiOutChannel + 1));
    const bool receive = profile.midiInAlerts || profile.midiInKeys || profile.midiInPC;
    co_await writer(QStringLiteral("Receive Midi data (alerts, keys, song change): ") + yesNo(receive));
    if (receive) {
        // Channels are stored from 0 and shown from 1, so 0 reads "1" and 15 reads "16"; -1 means
        // omni and is kept out of the addition, which would show it as 0.
        const QString channel =
            profile.midiInChannel == -1 ? QStringLiteral("omni") : QString::number(profile.midiInChannel + 1);
        co_await writer(QStringLiteral("Receive Channel: ") + channel);
    }
}

QCoro::Task<bool> DiagnosticsMidiTest::midiListen(Settings profile, StatusWriter writer)
{
    // The number of this start; a stop or a newer start moves m_run on, and the comparison after a
    // wait then fails. With m_run at 4 this start holds 5, and a stop makes it 6.
    const quint64 run = ++m_run;
    co_await writer(QStringLiteral("\nStarting MIDI listening"));
    co_await writer(QStringLiteral("Please wait while I try to connect to the interface..."));
    const QString problem = m_midi.systemProblem();
    if (!problem.isEmpty())
        co_await writer(kDiagnosticsBullet + QStringLiteral("MIDI is not available: ") + problem);
    // Stopped while these lines were written: the link is left alone.
    if (m_run != run)
        co_return false;
    // Clearing comes first, since it would otherwise wipe the log callback set next, and that
    // callback is in place before connecting so that what the link logs while it connects reaches
    // the tab.
    m_midi.clearCallbacks();
    m_midi.logCallback = logTo(writer);
    m_midi.setReceiveChannel(profile.midiInChannel);
    m_midi.connectMidi(profile.midiInPort);
    MidiHelper& midi = m_midi;
    const LinkTestPoll poll = co_await pollLinkTest(
        m_clock, [&midi] { return midi.isAttached() && midi.interfaceConnected(); }, [this, run] { return m_run != run; });
    // Whoever moved m_run on, a stop or a newer start, now has the link, so nothing is written or
    // closed here.
    if (poll == LinkTestPoll::abandoned)
        co_return false;
    if (poll == LinkTestPoll::up) {
        co_await writer(kConnected);
        co_await writer(QStringLiteral("waiting for MIDI messages"));
        co_return true;
    }
    co_await writer(kFailed);
    co_await midiStopListen(writer);
    co_return false;
}

QCoro::Task<> DiagnosticsMidiTest::midiStopListen(StatusWriter writer)
{
    // Advanced before the first wait, so a start still polling gives up rather than report the
    // link that is closed below.
    ++m_run;
    co_await writer(QStringLiteral("\nStopping MIDI listening"));
    m_midi.disconnectMidi();
    m_midi.clearCallbacks();
}

// ---------------------------------------------------------------------------------------
// Cantabile

QCoro::Task<> DiagnosticsCantabileTest::cantabilePrintConfiguration(Settings profile, StatusWriter writer)
{
    const QString state = profile.cantabileNetwork ? QStringLiteral("Cantabile Connection is activated")
                                                   : QStringLiteral("Cantabile Connection function not active");
    co_await writer(state);
    co_await writer(QStringLiteral("Cantabile Network Address: \n • ") + profile.cantabileHost);
    co_await writer(QStringLiteral("Send song changes: ") + yesNo(profile.cantabileSendPC));
    const bool receive = profile.cantabileChangeSongs || profile.cantabileShowChanges;
    co_await writer(QStringLiteral("Receive commands / info from Cantabile: ") + yesNo(receive));
    if (receive)
        co_await writer(QStringLiteral("Cantabile port to watch: ") + profile.cantabileMidiPort);
}

QCoro::Task<bool> DiagnosticsCantabileTest::cantabileConnect(Settings profile, StatusWriter writer)
{
    const quint64 run = ++m_run;
    co_await writer(QStringLiteral("\nStarting Cantabile Connection"));
    co_await writer(QStringLiteral("Please wait while I try to connect to Cantabile..."));
    if (m_run != run)
        co_return false;
    m_cantabile.clearCallbacks();
    m_cantabile.enableAllMessages();
    // Callback, port name and address are set before connect is started, since the connecting
    // coroutine may read them from its first step.
    m_cantabile.setLogCallback(logTo(writer));
    m_cantabile.setMidiPortName(profile.cantabileMidiPort);
    m_cantabile.setURL(profile.cantabileHost);
    // The link keeps trying on its own; the test looks at its state meanwhile.
    startDetached(m_cantabile.connect());
    CantabileHelper& cantabile = m_cantabile;
    const LinkTestPoll poll = co_await pollLinkTest(
        m_clock, [&cantabile] { return cantabile.linkStatus() == ConnectionStatus::connected; },
        [this, run] { return m_run != run; });
    if (poll == LinkTestPoll::abandoned)
        co_return false;
    if (poll == LinkTestPoll::up) {
        co_await writer(kConnected);
        co_await writer(QStringLiteral("now listening to Cantabile commands"));
        co_return true;
    }
    co_await writer(kFailed);
    co_await cantabileDisconnect(writer);
    co_return false;
}

QCoro::Task<> DiagnosticsCantabileTest::cantabileDisconnect(StatusWriter writer)
{
    ++m_run;
    co_await writer(QStringLiteral("\nClosing Cantabile connection"));
    // Awaited with the callbacks still set, so the closing messages can reach the tab; the
    // callbacks go only once the disconnect is done.
    co_await m_cantabile.disconnect();
    m_cantabile.clearCallbacks();
}

// ---------------------------------------------------------------------------------------
// TL Connect

QCoro::Task<> DiagnosticsConnectTest::tlListConfiguration(Settings profile, StatusWriter writer)
{
    const QString state = profile.tavrineConnect ? QStringLiteral("TL Connect function is activated")
                                                 : QStringLiteral("TL Connect function not active");
    co_await writer(state);
    co_await writer(QStringLiteral("Role of this device: ") + profile.connectRole);
    co_await writer(QStringLiteral("Master network name: ") + profile.connectServerName);
    co_await writer(QStringLiteral("Master network port: ") + QString::number(profile.connectServerPort));
}

QCoro::Task<bool> DiagnosticsConnectTest::tlcConnect(Settings profile, StatusWriter writer)
{
    const quint64 run = ++m_run;
    co_await writer(QStringLiteral("\nStarting TL Connect"));
    co_await writer(QStringLiteral("Please wait while I try to establish network connection..."));
    if (m_run != run)
        co_return false;
    m_connect.clearCallbacks();
    m_connect.setLogCallback(logTo(writer));
    m_connect.setServerPort(int(profile.connectServerPort));
    // The role decides which side is started, whose status is polled and what the closing line
    // says: a master looks at serverStatus, a slave at clientStatus.
    const bool master = isMaster(profile);
    if (master)
        m_connect.startServer(profile.connectServerName);
    else
        m_connect.startClient(profile.connectServerName);
    TLConnectHelper& link = m_connect;
    const auto up = [&link, master] {
        return (master ? link.serverStatus() : link.clientStatus()) == ConnectionStatus::connected;
    };
    const LinkTestPoll poll = co_await pollLinkTest(m_clock, up, [this, run] { return m_run != run; });
    if (poll == LinkTestPoll::abandoned)
        co_return false;
    if (poll == LinkTestPoll::up) {
        co_await writer(kConnected);
        const QString listening = master ? QStringLiteral("now listening for slave connections")
                                         : QStringLiteral("now listening for master commands");
        co_await writer(listening);
        co_return true;
    }
    co_await writer(kFailed);
    co_await tlcDisconnect(profile, writer);
    co_return false;
}

// The role in `profile` picks the side to stop, so it has to be the role the link was started
// with; otherwise the running side is left open.
QCoro::Task<> DiagnosticsConnectTest::tlcDisconnect(Settings profile, StatusWriter writer)
{
    ++m_run;
    co_await writer(QStringLiteral("\nClosing TL Connect connection"));
    if (isMaster(profile))
        m_connect.stopServer();
    else
        m_connect.stopClient();
    m_connect.clearCallbacks();
}

} // namespace tavrine
