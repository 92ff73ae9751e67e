#include "core/screens/search_page_logic.h"

#include "core/platform/platform_registry.h"
#include "core/platform/platform_services.h"
#include "core/screens/link_connections.h"
#include "core/screens/screen_messages.h"
#include "core/screens/song_page_opener.h"
#include "core/state/global_data_manager.h"

#include <QPointer>

namespace tavrine {

SearchPageManager::SearchPageManager(GlobalDataManager& globals, LinkConnections& links, PlatformRegistry& platform,
                                     QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_links(links),
      m_wakeLock(platform.get<WakeLock>(QString::fromLatin1(platform_names::kWakeLock)))
{
}

int SearchPageManager::resultCount() const { return int(m_model.list().items.size()); }

void SearchPageManager::open()
{
    m_profile = m_globals.profiles().settings;
    m_sizes = homeSizesFor(m_profile.listTextSize, m_globals.windowState().bigScreen);
    m_globals.initSearchlist();
    m_text.clear();
    search();
    Q_EMIT profileChanged();
    takeLinks();
    keepAwake(true);
}

void SearchPageManager::close()
{
    m_linkLease.reset();
    if (m_messages)
        m_messages->closeMidiAlerts();
    keepAwake(false);
}

void SearchPageManager::setSearchText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    search();
}

void SearchPageManager::clear()
{
    m_text.clear();
    search();
}

// Fewer than two characters (as the reader counts them) find nothing rather than every song.
void SearchPageManager::search()
{
    m_globals.updateSearchlist(m_text);
    HomeListModel::Options options;
    options.useColor = m_profile.useColorInList;
    options.useEnergy = m_profile.useEnergyInList;
    m_model.setList(m_globals.library().searchList, options);
    Q_EMIT searchTextChanged();
}

void SearchPageManager::showSong(qint64 row) { startDetached(showSongAndWait(row)); }

QCoro::Task<> SearchPageManager::showSongAndWait(qint64 row)
{
    if (row < 0 || row >= m_globals.library().searchList.items.size() || !m_opener)
        co_return;
    QPointer<SearchPageManager> self(this);
    if (m_messages)
        m_messages->closeMidiAlerts();
    const bool cantabile = m_profile.cantabileNetwork;
    if (cantabile) {
        co_await m_links.stopCantabileListening();
        if (!self)
            co_return;
    }
    // Named rather than a braced temporary in the co_await (see HomePageManager::showSongAndWait).
    SongPageQueue queue{m_globals.library().searchList, row, true};
    co_await m_opener->openSongPage(std::move(queue));
    if (!self)
        co_return;
    // The song page's lease went with it: the links are this screen's again.
    m_links.refreshStatuses(m_profile);
    keepAwake(true);
    if (cantabile)
        co_await m_links.startCantabileListening();
}

// Program changes, MIDI keys and TL Connect songs and commands do nothing here: the lease
// keeps them from the home list behind this screen.
void SearchPageManager::takeLinks()
{
    m_linkLease = m_links.lease();
    LinkLease* lease = m_linkLease.get();
    connect(lease, &LinkLease::midiAlert, this, [this](const MidiAlertMessage& message) {
        if (m_messages)
            m_messages->processMidiAlert(message);
    });
    connect(lease, &LinkLease::cantabileSongState, this, [this](const QString& text) {
        if (m_messages)
            m_messages->showCantabileAlert(text, kLinkBannerOffset, m_sizes.title);
    });
    connect(lease, &LinkLease::cantabileControlChange, this, [this](int value) {
        const QString message = cantabileMessageFor(m_profile, value);
        if (!message.isEmpty() && m_messages)
            m_messages->showCantabileMidiAlert(message);
    });
    connect(lease, &LinkLease::inform, this, [this](const QString& text) {
        if (m_messages)
            m_messages->showInform(text);
    });
    connect(lease, &LinkLease::midiAlertSetup, this, [this] {
        if (m_messages)
            m_messages->setupMidiAlerts(kLinkBannerOffset, m_sizes.title, MidiAlertPosition::top);
    });
    m_links.refreshStatuses(m_profile);
}

// The display stays awake while the screen is shown, as on the song page.
void SearchPageManager::keepAwake(bool on)
{
    if (!m_wakeLock)
        return;
    if (on)
        m_wakeLock->enable();
    else
        m_wakeLock->disable();
}

} // namespace tavrine
