/*
 * Steers a performance from outside the song itself: opening takes a snapshot of the profile,
 * derives the bar sizes from it, leases the links and the keys, and sets up the window, the wake
 * lock and the engine. While the leases are held, link events are checked against that snapshot
 * and end in one of two ways, an action passed through receiveCommand to the engine or a jump in
 * its song list. Closing undoes the opening and returns the engine's entry. Messages, window and
 * wake lock are optional pointers, tested before use. Engine calls that wait run detached, so
 * handlers return at once.
 */
#include "core/screens/song_page_controls.h"

#include "core/platform/platform_registry.h"
#include "core/platform/platform_services.h"
#include "core/screens/link_connections.h"
#include "core/screens/screen_messages.h"
#include "core/state/global_data_manager.h"

#include <QPointer>
#include <algorithm>

namespace tavrine {

namespace {

// Columns Small, Medium, Large, Huge of the header table and Small, Medium, Large of the footer.
struct HeaderColumn {
    double height, text, dot, button, bannerOffset;
};
// In the first three rows the banner offset equals the bar height; the last row keeps 48 although
// its bar is 260 high.
constexpr HeaderColumn kHeader[] = {{48, 18, 40, 24, 48}, {72, 26, 64, 36, 72}, {100, 34, 88, 48, 100}, {260, 26, 250, 48, 48}};
struct FooterColumn {
    double height, text;
};
constexpr FooterColumn kFooter[] = {{30, 16}, {50, 22}, {80, 32}};

// A profile's size key (1-based) as an index into a table of `count` columns.
size_t column(qint64 key, size_t count) { return size_t(std::clamp<qint64>(key, 1, qint64(count))) - 1; }

} // namespace

SongPageSizes songPageSizesFor(const Settings& profile)
{
    const HeaderColumn& header = kHeader[column(profile.headerSize, std::size(kHeader))];
    const FooterColumn& footer = kFooter[column(profile.footerSize, std::size(kFooter))];
    // The button bar has two sizes, used as a factor: key 1 gives 60 and 36, key 2 or higher gives
    // 120 and 72.
    const double buttonScale = double(column(profile.buttonBarSize, 2) + 1);
    // The values follow the member order of SongPageSizes, with the footer pair before the banner
    // offset. All are doubles, so a swapped pair would still compile.
    return {header.height, header.text,   header.dot,        header.button,      footer.height,
            footer.text,   header.bannerOffset, 60 * buttonScale, 36 * buttonScale};
}

SongPageControls::SongPageControls(GlobalDataManager& globals, SongPageManager& engine, LinkConnections& links,
                                   InputRouter& input, PlatformRegistry& platform, QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_engine(engine),
      m_links(links),
      m_input(input),
      m_window(platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager))),
      m_wakeLock(platform.get<WakeLock>(QString::fromLatin1(platform_names::kWakeLock)))
{
    // m_messages is read when a notice arrives, so setMessages may be called after construction.
    connect(&m_engine, &SongPageManager::notice, this, [this](const QString& text) {
        if (m_messages)
            m_messages->showInform(text);
    });
}

// Defined here because the header only forward-declares LinkLease, and its unique_ptr needs the
// full type to delete it.
SongPageControls::~SongPageControls() = default;

void SongPageControls::open()
{
    // A copy: the handlers and sizes below keep using these values until the next open.
    m_profile = m_globals.profiles().settings;
    // Must precede takeLinks, which may set up the MIDI alerts with the banner offset from
    // m_sizes.
    m_sizes = songPageSizesFor(m_profile);
    Q_EMIT profileChanged();
    takeLinks();
    m_inputLease = m_input.lease(this);
    // The profile says whether the song fills the screen; the window goes back to the state
    // it was found in (maximised or not) when the page closes.
    m_leaveFullScreen = m_window && m_profile.fullScreen && !m_window->isFullScreen();
    // Read before the switch to full screen, while the window still has the state to go back to.
    m_restoreMaximized = m_leaveFullScreen && m_window->isMaximized();
    if (m_leaveFullScreen)
        m_window->setFullScreen(true);
    if (m_wakeLock)
        m_wakeLock->enable();
    m_engine.initSongPage();
}

qint64 SongPageControls::close()
{
    // The leases go first, so no link event or key reaches the engine while it is being shut down.
    m_linkLease.reset();
    m_inputLease.reset();
    if (m_messages)
        m_messages->closeMidiAlerts();
    // Read before disposeSongPage ends the engine's session.
    const qint64 entry = m_engine.entryIndex();
    m_engine.disposeSongPage();
    // Only a window that open switched is changed back; one that was already full screen stays so.
    if (m_leaveFullScreen && m_window) {
        if (m_restoreMaximized)
            m_window->setMaximized(true);
        else
            m_window->setFullScreen(false);
    }
    // Cleared so that a second close leaves the window alone.
    m_leaveFullScreen = false;
    m_restoreMaximized = false;
    if (m_wakeLock)
        m_wakeLock->disable();
    return entry;
}

void SongPageControls::takeLinks()
{
    m_linkLease = m_links.lease();
    // The lease is the sender of every connection below, so resetting it in close also ends them.
    LinkLease* lease = m_linkLease.get();
    connect(lease, &LinkLease::midiProgramChange, this, [this](int program) {
        if (m_profile.midiInPC)
            onProgramChange(program);
    });
    // Notes and controllers share one number space, with the MIDI status in the high byte: note 60
    // becomes 0x903C, controller 64 becomes 0xB040.
    connect(lease, &LinkLease::midiNoteOn, this, [this](int note) { onMidiCode(0x9000 + note); });
    connect(lease, &LinkLease::midiControlChange, this, [this](int controller) { onMidiCode(0xB000 + controller); });
    connect(lease, &LinkLease::midiAlert, this, &SongPageControls::onMidiAlert);
    connect(lease, &LinkLease::cantabileProgramChange, this, [this](int program) {
        if (m_profile.cantabileChangeSongs)
            onProgramChange(program);
    });
    connect(lease, &LinkLease::cantabileSongState, this, &SongPageControls::onCantabileSongState);
    connect(lease, &LinkLease::cantabileControlChange, this, &SongPageControls::onCantabileControlChange);
    connect(lease, &LinkLease::connectSongLoad, this, &SongPageControls::onConnectSongChange);
    connect(lease, &LinkLease::connectCommand, this, &SongPageControls::onConnectCommand);
    connect(lease, &LinkLease::inform, this, [this](const QString& text) {
        if (m_messages)
            m_messages->showInform(text);
    });
    connect(lease, &LinkLease::midiAlertSetup, this, &SongPageControls::setupMidiAlerts);
    // Comes after the connects, so a signal sent during the refresh finds its handler.
    m_links.refreshStatuses(m_profile);
    const bool alertsWanted = (m_profile.cantabileNetwork) || (m_profile.midi && m_profile.midiInAlerts);
    if (alertsWanted)
        setupMidiAlerts();
}

// The song page sets the alerts' offset and size; their edge stays as the home screen set it.
void SongPageControls::setupMidiAlerts()
{
    if (m_messages)
        m_messages->setupMidiAlerts(m_sizes.linkBannerOffset, double(m_profile.textSize), std::nullopt);
}

bool SongPageControls::receiveCommand(const Command& command)
{
    // Returns before the action has finished; true means only that the command was taken.
    startDetached(m_engine.doAction(command));
    return true;
}

void SongPageControls::act(int action, bool gesture)
{
    // Checked before the cast because the number comes from QML. The test relies on play being the
    // first and slower the last of the allowed actions.
    if (action < int(ActionTypes::play) || action > int(ActionTypes::slower))
        return;
    receiveCommand({ActionTypes(action), gesture ? CommandOrigin::gesture : CommandOrigin::button});
}

void SongPageControls::pressMidi()
{
    if (m_messages)
        m_messages->closeMidiAlerts();
    m_links.pressMidi(m_profile);
}

void SongPageControls::pressConnect() { m_links.pressConnect(m_profile); }

void SongPageControls::pressCantabile() { startDetached(m_links.pressCantabile()); }

// ---------------------------------------------------------------------------------------
// Link events

void SongPageControls::onMidiCode(qint64 code)
{
    if (!m_profile.midiInKeys)
        return;
    if (const std::optional<ActionTypes> action = actionForMidiCode(m_profile, code))
        receiveCommand({*action, CommandOrigin::midi});
}

void SongPageControls::onProgramChange(int program) { startDetached(goToProgram(program)); }

// Looks for the program's song in the current list first, and turns to the list of all songs only
// if the profile permits it.
QCoro::Task<> SongPageControls::goToProgram(int program)
{
    if (m_engine.playsSearchResults())
        co_return;
    const qint64 songId = m_globals.getPCInID(program);
    if (songId < 0)
        co_return;
    const qint64 index = m_engine.findSonginSetlist(songId);
    if (index >= 0) {
        co_await m_engine.goToSong(index);
        co_return;
    }
    if (!m_profile.midiChangeToAllOnPC)
        co_return;
    const qint64 allIndex = m_engine.findSonginAll(songId);
    if (allIndex < 0)
        co_return;
    // The page can be destroyed while the songs load, so the guard is tested before any member is
    // touched again.
    QPointer<SongPageControls> self(this);
    co_await m_engine.loadAllSongs();
    if (self)
        co_await m_engine.goToSong(allIndex);
}

// A master's commands, each as far as the profile lets the master steer this page.
void SongPageControls::onConnectCommand(const QString& word)
{
    const std::optional<Command> command = commandForTlConnectWord(word);
    if (!command)
        return;
    // Actions without a case are refused, so a newly recognised word does nothing until it is
    // given a profile switch here.
    const bool allowed = [&] {
        switch (command->action) {
        case ActionTypes::play: return m_profile.connectPlayPause;
        case ActionTypes::up:
        case ActionTypes::down: return m_profile.connectUpDown;
        case ActionTypes::restart: return m_profile.connectReset;
        default: return false;
        }
    }();
    if (allowed)
        receiveCommand(*command);
}

void SongPageControls::onConnectSongChange(const QString& name) { startDetached(goToSongFile(name)); }

// The name is taken by value because the coroutine outlives the signal's argument; a reference
// could dangle after the first wait.
QCoro::Task<> SongPageControls::goToSongFile(QString name)
{
    if (m_engine.playsSearchResults() || !m_profile.connectChangeSongs)
        co_return;
    QPointer<SongPageControls> self(this);
    const qint64 index = co_await m_engine.findSongFileNameInSetlist(name);
    if (!self)
        co_return;
    if (index >= 0) {
        co_await m_engine.goToSong(index);
        co_return;
    }
    // Stays -1 unless a song from the full list was loaded, so it then blocks no title match
    // below.
    qint64 loadedIndex = -1;
    if (m_profile.midiChangeToAllOnPC) {
        const qint64 allIndex = co_await m_engine.findSongFileNameInAll(name);
        if (!self)
            co_return;
        if (allIndex >= 0) {
            co_await m_engine.loadAllSongs();
            if (!self)
                co_return;
            co_await m_engine.goToSong(allIndex);
            if (!self)
                co_return;
            loadedIndex = allIndex;
        }
    }
    // Whether or not the list changed, the name is also an entry title: a master sends the
    // title of setlist entries that are not songs. The song just loaded is not loaded twice.
    const qint64 titleIndex = m_engine.findSongTitleInSetlist(name);
    // If the file was loaded at 12, a title match at 12 is skipped, while one at 5 still causes a
    // second jump.
    if (titleIndex >= 0 && titleIndex != loadedIndex)
        co_await m_engine.goToSong(titleIndex);
}

void SongPageControls::onCantabileControlChange(int value)
{
    // With the switch on, values up to 7 are used up here even when no action belongs to them;
    // other values can only become a message.
    if (m_profile.cantabileUseCC && value <= 7) {
        if (const std::optional<ActionTypes> action = actionForCantabileValue(value))
            receiveCommand({*action, CommandOrigin::cantabile});
        return;
    }
    const QString message = cantabileMessageFor(m_profile, value);
    if (!message.isEmpty() && m_messages)
        m_messages->showCantabileMidiAlert(message);
}

void SongPageControls::onCantabileSongState(const QString& text)
{
    if (m_messages)
        m_messages->showCantabileAlert(text, m_sizes.linkBannerOffset, double(m_profile.textSize));
}

void SongPageControls::onMidiAlert(const MidiAlertMessage& message)
{
    if (m_messages)
        m_messages->processMidiAlert(message);
}

} // namespace tavrine
