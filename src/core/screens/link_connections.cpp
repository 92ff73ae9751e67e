/*
 * Opens, closes and watches the MIDI, Cantabile and TL Connect links, each only if the given
 * profile has it switched on. Screens take a lease, and the callbacks set on the links look up the
 * live lease anew for each event, so they need not be set again when another screen takes over.
 * Settings and callbacks are put in place before a link connects, and callbacks are taken away
 * before it stops. The last known state of each link is kept here, and statusChanged announces a
 * change to it.
 */
#include "core/screens/link_connections.h"

#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"

namespace tavrine {

namespace {

bool isMaster(const Settings& profile) { return profile.connectRole == QLatin1String("master"); }

} // namespace

// The pointer is null when the LinkConnections object was destroyed first, so a lease and its
// source can go in either order.
LinkLease::~LinkLease()
{
    if (m_links)
        m_links->release(this);
}

bool LinkLease::isLive() const { return m_links && m_links->liveLease() == this; }

// A link event nobody holds a lease for is dropped.
template <typename Signal, typename... Args>
void LinkConnections::deliver(Signal signal, Args&&... args) const
{
    // The live lease is asked for at the moment of the event, not when the callback was set.
    // Callbacks therefore hold no lease that could be destroyed under them.
    if (LinkLease* live = liveLease())
        (live->*signal)(std::forward<Args>(args)...);
}

QString cantabileMessageFor(const Settings& profile, int value)
{
    // Values 11 to 15 map to entries 0 to 4, so 13 gives entry 2. Other values return an empty
    // string and never reach the index calculation.
    if (value < 11 || value > 15)
        return {};
    return profile.cantabileMessage.at(size_t(value - 11));
}

LinkConnections::LinkConnections(MidiHelper& midi, CantabileHelper& cantabile, TLConnectHelper& connect, QObject* parent)
    : QObject(parent), m_midi(midi), m_cantabile(cantabile), m_connect(connect)
{
}

LinkConnections::~LinkConnections()
{
    // Leases can outlive this object; clearing their pointers keeps their destructors from calling
    // release on it.
    for (LinkLease* lease : m_leases)
        lease->m_links = nullptr;
}

std::unique_ptr<LinkLease> LinkConnections::lease()
{
    // The caller owns the lease, while m_leases keeps only a plain pointer. The lease's destructor
    // takes that pointer out again, so dropping the lease is all a screen has to do.
    std::unique_ptr<LinkLease> lease(new LinkLease(*this));
    m_leases.push_back(lease.get());
    return lease;
}

void LinkConnections::release(LinkLease* lease) { std::erase(m_leases, lease); }

QCoro::Task<> LinkConnections::openConnections(Settings profile)
{
    // The profile is this coroutine's own copy, so the reference passed to cantabileSetup stays
    // valid while that waits. TL Connect and MIDI are set up only after the Cantabile step has
    // finished.
    if (profile.cantabileNetwork)
        co_await cantabileSetup(profile);
    if (profile.tavrineConnect)
        connectSetup(profile);
    if (profile.midi)
        midiSetup(profile);
}

QCoro::Task<> LinkConnections::closeConnections(Settings profile)
{
    // Callbacks go first, so that events caused by the closing do not reach a screen. The profile
    // should be the one the links were opened with: a link that is switched off in it is left
    // running.
    disconnectCallbacks(profile);
    if (profile.cantabileNetwork)
        co_await m_cantabile.disconnect();
    if (profile.tavrineConnect)
        connectStop(profile);
    if (profile.midi)
        midiStop();
}

void LinkConnections::connectCallbacks(const Settings& profile)
{
    // Only puts the handlers back and neither connects nor restarts a link, unlike
    // openConnections.
    if (profile.midi)
        setMidiCallbacks(profile);
    if (profile.cantabileNetwork)
        setCantabileCallbacks(profile);
    if (profile.tavrineConnect)
        setConnectCallbacks(profile);
}

void LinkConnections::disconnectCallbacks(const Settings& profile)
{
    if (profile.midi)
        m_midi.clearCallbacks();
    if (profile.cantabileNetwork)
        m_cantabile.clearCallbacks();
    if (profile.tavrineConnect)
        m_connect.clearCallbacks();
}

void LinkConnections::refreshStatuses(const Settings& profile)
{
    // State changes are not reported while the callbacks are cleared, so the states are read from
    // the links themselves. MIDI counts as connected only if it is both attached and has its
    // interface connected.
    if (profile.cantabileNetwork)
        setCantabileStatus(m_cantabile.linkStatus());
    if (profile.tavrineConnect)
        setConnectStatus(isMaster(profile) ? m_connect.serverStatus() : m_connect.clientStatus());
    if (profile.midi)
        setMidiConnected(m_midi.isAttached() && m_midi.interfaceConnected());
}

void LinkConnections::pressMidi(const Settings& profile)
{
    // The reset happens in either case; connecting again needs MIDI switched on and an input port
    // chosen.
    m_midi.resetMidi();
    if (profile.midi && !profile.midiInPort.isEmpty())
        m_midi.connectMidi(profile.midiInPort);
}

void LinkConnections::pressConnect(const Settings& profile)
{
    if (isMaster(profile)) {
        m_connect.restartServer();
        setConnectStatus(m_connect.serverStatus());
        return;
    }
    // The last recorded state decides: a disconnected client is started with the server's name,
    // and one in any other state is restarted. The state is then read back, so the button does not
    // depend on a callback to be right.
    if (m_connectStatus == ConnectionStatus::disconnected)
        m_connect.startClient(profile.connectServerName);
    else
        m_connect.restartClient();
    setConnectStatus(m_connect.clientStatus());
}

QCoro::Task<> LinkConnections::pressCantabile()
{
    if (m_cantabileStatus == ConnectionStatus::disconnected)
        co_await m_cantabile.connect();
    else
        co_await m_cantabile.reconnect();
    // Read only after the attempt has finished, so it shows the outcome and not the state before
    // it.
    setCantabileStatus(m_cantabile.linkStatus());
}

QCoro::Task<> LinkConnections::stopCantabileListening() { co_await m_cantabile.stopListening(); }

QCoro::Task<> LinkConnections::startCantabileListening() { co_await m_cantabile.startListening(); }

// ---------------------------------------------------------------------------------------
// Set-up and stop of each link

QCoro::Task<> LinkConnections::cantabileSetup(const Settings& profile)
{
    // These settings and the callbacks have to be in place before connect, so that the first
    // events are already handled by this profile's rules.
    m_cantabile.setUseCC(profile.cantabileUseCC);
    m_cantabile.setChangeSongs(profile.cantabileChangeSongs);
    m_cantabile.setShowChanges(profile.cantabileShowChanges);
    m_cantabile.setShowAlerts(profile.cantabileShowAlerts);
    m_cantabile.setMidiPortName(profile.cantabileMidiPort);
    m_cantabile.setURL(profile.cantabileHost);
    setCantabileCallbacks(profile);
    deliver(&LinkLease::midiAlertSetup);
    co_await m_cantabile.connect();
}

void LinkConnections::connectSetup(const Settings& profile)
{
    m_connect.setShowAlerts(profile.connectShowAlerts);
    m_connect.setServerPort(int(profile.connectServerPort));
    m_connect.setNoTimeOut(profile.connectNoTimeOut);
    // Set before the server or client starts, so that its first state change is not missed.
    setConnectCallbacks(profile);
    if (isMaster(profile))
        m_connect.startServer(profile.connectServerName);
    else
        m_connect.startClient(profile.connectServerName);
}

void LinkConnections::connectStop(const Settings& profile)
{
    // The handlers are replaced by ones that do nothing before the link stops, so that stopping it
    // raises no alert on the screen.
    m_connect.setShowAlerts(false);
    m_connect.setAlertCallback([](const QString&) {});
    m_connect.setCommandCallback([](const QString&) {});
    m_connect.setConnectivityCallback([](ConnectionStatus) {});
    m_connect.setSongLoadCallback([](const QString&) {});
    if (isMaster(profile))
        m_connect.stopServer();
    else
        m_connect.stopClient();
}

void LinkConnections::midiSetup(const Settings& profile)
{
    m_midi.setSendChannel(profile.midiOutChannel);
    m_midi.setReceiveChannel(profile.midiInChannel);
    m_midi.showAlerts = profile.midiShowAlerts;
    if (profile.midiInAlerts)
        deliver(&LinkLease::midiAlertSetup);
    // The callbacks come before connectMidi so that its connectivity report is received. The state
    // is set to false first, and that report can then turn it to true.
    setMidiCallbacks(profile);
    m_midi.resetBanks();
    setMidiConnected(false);
    m_midi.connectMidi(profile.midiInPort);
}

void LinkConnections::midiStop()
{
    m_midi.disconnectMidi();
    // closeConnections has already cleared the connectivity callback, so the state has to be set
    // by hand.
    setMidiConnected(false);
    m_midi.resetBanks();
}

// ---------------------------------------------------------------------------------------
// Callbacks: the links' events go to the visible screen's handlers

void LinkConnections::setMidiCallbacks(const Settings& profile)
{
    // Several callbacks below are set only if the profile asks for them. Without clearing first,
    // one from an earlier profile would stay active after its option was switched off.
    m_midi.clearCallbacks();
    if (profile.midiInPC)
        m_midi.programChangeCallback = [this](int program) { deliver(&LinkLease::midiProgramChange, program); };
    m_midi.controlChangeCallback = [this](int controller) { deliver(&LinkLease::midiControlChange, controller); };
    m_midi.noteOnCallback = [this](int note) { deliver(&LinkLease::midiNoteOn, note); };
    m_midi.showAlerts = profile.midiShowAlerts;
    if (profile.midiShowAlerts)
        m_midi.alertCallback = [this](const QString& text) { deliver(&LinkLease::inform, text); };
    m_midi.connectivityCallback = [this](bool connected) { setMidiConnected(connected); };
    if (profile.midiInAlerts)
        m_midi.midiAlertCallback = [this](const MidiAlertMessage& message) { deliver(&LinkLease::midiAlert, message); };
}

void LinkConnections::setCantabileCallbacks(const Settings& profile)
{
    m_cantabile.setProgramChangeCallback([this](int program) { deliver(&LinkLease::cantabileProgramChange, program); });
    // Nothing is cleared beforehand here, so the unwanted case needs a handler that does nothing
    // in order to replace an earlier one.
    if (profile.cantabileShowChanges)
        m_cantabile.setSongStateCallback([this](const QString& text) { deliver(&LinkLease::cantabileSongState, text); });
    else
        m_cantabile.setSongStateCallback([](const QString&) {});
    m_cantabile.setAlertCallback([this](const QString& text) { deliver(&LinkLease::inform, text); });
    m_cantabile.setControlChangeCallback([this](int value) { deliver(&LinkLease::cantabileControlChange, value); });
    m_cantabile.setConnectivityCallback([this](ConnectionStatus status) { setCantabileStatus(status); });
}

void LinkConnections::setConnectCallbacks(const Settings& profile)
{
    m_connect.setConnectivityCallback([this](ConnectionStatus status) { setConnectStatus(status); });
    m_connect.setShowAlerts(profile.connectShowAlerts);
    if (profile.connectShowAlerts)
        m_connect.setAlertCallback([this](const QString& text) { deliver(&LinkLease::inform, text); });
    else
        m_connect.setAlertCallback([](const QString&) {});
    // A master gets empty handlers for songs and commands, so it does not act on either. A client
    // receives commands in any case, but song changes only if the profile allows them.
    if (isMaster(profile)) {
        m_connect.setSongLoadCallback([](const QString&) {});
        m_connect.setCommandCallback([](const QString&) {});
        return;
    }
    if (profile.connectChangeSongs)
        m_connect.setSongLoadCallback([this](const QString& text) { deliver(&LinkLease::connectSongLoad, text); });
    else
        m_connect.setSongLoadCallback([](const QString&) {});
    m_connect.setCommandCallback([this](const QString& text) { deliver(&LinkLease::connectCommand, text); });
}

// ---------------------------------------------------------------------------------------

void LinkConnections::setMidiConnected(bool connected)
{
    // Setup, callbacks and refreshes often report a state that is already known; leaving here
    // keeps such repeats from sending statusChanged.
    if (m_midiConnected == connected)
        return;
    m_midiConnected = connected;
    Q_EMIT statusChanged();
}

void LinkConnections::setCantabileStatus(ConnectionStatus status)
{
    if (m_cantabileStatus == status)
        return;
    // Stored before the signal goes out, so that a listener reading the state from its handler
    // gets the new one.
    m_cantabileStatus = status;
    Q_EMIT statusChanged();
}

void LinkConnections::setConnectStatus(ConnectionStatus status)
{
    if (m_connectStatus == status)
        return;
    m_connectStatus = status;
    Q_EMIT statusChanged();
}

} // namespace tavrine
