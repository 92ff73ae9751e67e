// The home screen's links: it takes the links while it shows, opens and closes them, answers
// their buttons, and follows what they bring (a command, a MIDI code or program change, a
// song chosen by a TL Connect master or Cantabile, an alert). The rest of the screen's logic
// is in home_page_logic.cpp.
#include "core/screens/home_page_logic.h"

#include "core/screens/home_view.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"

#include <QPointer>

namespace tavrine {

namespace {

// The first row of `list` that holds the song `songId`, or -1.
qint64 rowOfSong(const Setlist& list, qint64 songId)
{
    // The type is tested as well as the id, so sections and instructions never match. A song that
    // is listed twice is found at its first row.
    for (qint64 row = 0; row < list.items.size(); ++row) {
        if (list.items.at(row).type == ItemType::song && list.items.at(row).songID == songId)
            return row;
    }
    return -1;
}

// The link banners and MIDI alerts sit below the title bar.
constexpr double kLinkBannerOffset = 56;

} // namespace

// The connections belong to the lease object, so a new lease needs all of them made again. With
// this object as the context, they also end when it is destroyed.
void HomePageManager::takeLinks()
{
    m_linkLease = m_links.lease();
    LinkLease* lease = m_linkLease.get();
    connect(lease, &LinkLease::midiProgramChange, this, &HomePageManager::onMidiProgramChange);
    // Notes and controllers share one number space, told apart by the base: note 60 becomes 0x903C
    // and controller 64 becomes 0xB040.
    connect(lease, &LinkLease::midiNoteOn, this, [this](int note) { onMidiCode(0x9000 + note); });
    connect(lease, &LinkLease::midiControlChange, this, [this](int controller) { onMidiCode(0xB000 + controller); });
    connect(lease, &LinkLease::midiAlert, this, &HomePageManager::onMidiAlert);
    connect(lease, &LinkLease::cantabileProgramChange, this, &HomePageManager::onProgramChange);
    connect(lease, &LinkLease::cantabileSongState, this, &HomePageManager::onSongStateChange);
    connect(lease, &LinkLease::cantabileControlChange, this, &HomePageManager::onCantabileControlChange);
    connect(lease, &LinkLease::connectSongLoad, this, &HomePageManager::onNetworkSongLoad);
    // The view is looked up when the signal arrives, not when it is connected, and the text is
    // dropped if there is none.
    connect(lease, &LinkLease::inform, this, [this](const QString& text) {
        if (m_view)
            m_view->showInform(text);
    });
    connect(lease, &LinkLease::midiAlertSetup, this, [this] {
        if (m_view)
            m_view->setupMidiAlerts(kLinkBannerOffset, m_sizes.title, MidiAlertPosition::top);
    });
}

// The profile is taken by value, so the coroutine owns its copy for as long as it is suspended.
// The same holds for closeConnections.
QCoro::Task<> HomePageManager::openConnections(Settings profile) { co_await m_links.openConnections(profile); }

QCoro::Task<> HomePageManager::closeConnections(Settings profile) { co_await m_links.closeConnections(profile); }

void HomePageManager::pressMidi()
{
    m_view->closeMidiAlerts();
    // The button acts on m_drawnProfile, as pressConnect does, whereas the message handlers below
    // read the live settings.
    m_links.pressMidi(m_drawnProfile);
}

void HomePageManager::pressConnect() { m_links.pressConnect(m_drawnProfile); }

void HomePageManager::pressCantabile() { startDetached(m_links.pressCantabile()); }

// Returns whether the command was used. Opening a row returns from inside the switch, so only next
// and previous get to the scrolling at the end, and they count as used even if no row is selected
// afterwards.
bool HomePageManager::receiveCommand(const Command& command)
{
    switch (command.action) {
    case ActionTypes::next:
        m_pedal.next();
        break;
    case ActionTypes::previous:
        m_pedal.previous();
        break;
    case ActionTypes::play:
    case ActionTypes::universal: {
        // A negative row means there is nothing to open, and the command is reported as unused.
        const qint64 row = m_pedal.rowToOpen();
        if (row < 0)
            return false;
        showSong(row);
        return true;
    }
    default:
        return false;
    }
    if (m_view && m_pedal.row() >= 0)
        m_view->scrollToRow(m_pedal.row(), true);
    return true;
}

void HomePageManager::onMidiCode(qint64 code)
{
    // The switch is read for every code, so a changed profile applies from the next message on.
    if (!m_globals.profiles().settings.midiInKeys)
        return;
    if (const std::optional<ActionTypes> action = actionForMidiCode(m_globals.profiles().settings, code))
        receiveCommand({*action, CommandOrigin::midi});
}

void HomePageManager::onMidiProgramChange(int program)
{
    // This switch holds for MIDI only; program changes from Cantabile are connected straight to
    // onProgramChange and pass without it.
    if (!m_globals.profiles().settings.midiInPC)
        return;
    onProgramChange(program);
}

void HomePageManager::onProgramChange(int program)
{
    const qint64 songId = m_globals.getPCInID(program);
    if (songId < 0)
        return;
    openRowForSong(songId);
}

// The current list goes first, so a song at row 3 there and row 40 of all songs opens at row 3 and
// the list stays. Only a song missing from it can switch to all songs, and only if the profile
// allows that.
void HomePageManager::openRowForSong(qint64 songId)
{
    const qint64 row = rowOfSong(m_globals.library().currentList, songId);
    if (row >= 0) {
        showSong(row);
        return;
    }
    const qint64 allRow = rowOfSong(m_globals.library().allSongs, songId);
    if (m_globals.profiles().settings.midiChangeToAllOnPC && allRow >= 0) {
        // The list has to be loaded before showSong, because allRow counts rows of all songs, not
        // of the list shown until now.
        loadAllSongs();
        showSong(allRow);
    }
}

// Tries the text as a song file name in the setlist, then among all songs if the profile allows
// it, and last as a title. A text that matches nowhere changes nothing.
void HomePageManager::onNetworkSongLoad(const QString& text)
{
    const qint64 row = m_globals.findSongFileNameInSetlist(text);
    if (row >= 0) {
        showSong(row);
        return;
    }
    if (m_globals.profiles().settings.midiChangeToAllOnPC) {
        const qint64 allRow = m_globals.findSongFileNameInAll(text);
        if (allRow >= 0) {
            loadAllSongs();
            showSong(allRow);
            return;
        }
    }
    // A master sends the title for setlist entries that are not songs.
    const QList<SetlistItem>& items = m_model.list().items;
    // The title must match exactly, and the first match wins. The loop ends right after showSong,
    // so the reference into the model's list is not used again.
    for (qint64 i = 0; i < items.size(); ++i) {
        if (items.at(i).title == text) {
            showSong(i);
            return;
        }
    }
}

void HomePageManager::onCantabileControlChange(int value)
{
    const QString message = cantabileMessageFor(m_globals.profiles().settings, value);
    // A value with no message shows nothing.
    if (!message.isEmpty())
        m_view->showCantabileMidiAlert(message);
}

void HomePageManager::onSongStateChange(const QString& text)
{
    m_view->showCantabileAlert(text, kLinkBannerOffset, m_sizes.title);
}

void HomePageManager::onMidiAlert(const MidiAlertMessage& message) { m_view->processMidiAlert(message); }

} // namespace tavrine
