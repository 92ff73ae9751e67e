#include "core/perform/song_page_logic.h"

#include "core/library/memory_database.h"
#include "core/state/global_data_manager.h"
#include "core/util/clock.h"
#include "core/util/display_frame_ticker.h"

#include <QPointer>

namespace tavrine {

SongPageManager::SongPageManager(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                                 TLConnectHelper& connect, Clock& clock, QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_tickerFactory([&clock] { return std::make_unique<DisplayFrameTicker>(clock); }),
      m_loader(globals),
      m_neighbours(m_loader, m_queue, clock,
                   [this](const SetlistItem& item) { return m_loader.keyFor(item, viewSize(), false); }),
      m_scroll(clock),
      m_metronome(clock),
      m_announcer(globals, midi, cantabile, connect),
      m_nudge(m_scroll),
      m_guard(clock)
{
    QObject::connect(&m_nudge, &TempoNudge::speedChanged, this, &SongPageManager::speedChanged);
    QObject::connect(&m_loader, &SongLoader::translationEnded, this, &SongPageManager::translationEnded);
    QObject::connect(&m_neighbours, &NeighbourCache::neighbourPrepared, this, &SongPageManager::neighbourPrepared);
    QObject::connect(&m_scroll, &ScrollEngine::statusChanged, this, &SongPageManager::statusChanged);
    QObject::connect(&m_scroll, &ScrollEngine::playStateChanged, this, &SongPageManager::playStateChanged);
    QObject::connect(&m_scroll, &ScrollEngine::scrollOffsetChanged, this, &SongPageManager::scrollOffsetChanged);
    QObject::connect(&m_scroll, &ScrollEngine::statusShown, this, [this] { updateTitle(); });
    QObject::connect(&m_scroll, &ScrollEngine::metronomeRate, &m_metronome, &MetronomeClock::setRate);
    QObject::connect(&m_metronome, &MetronomeClock::tempoChanged, this, &SongPageManager::metroTempoChanged);
    QObject::connect(&m_metronome, &MetronomeClock::flashChanged, this, &SongPageManager::metroFlashChanged);
    QObject::connect(&m_metronome, &MetronomeClock::clockTextChanged, this, &SongPageManager::clockTextChanged);
}

SongPageManager::~SongPageManager() = default;

void SongPageManager::setFrameTickerFactory(FrameTickerFactory factory)
{
    m_tickerFactory = std::move(factory);
}

// ---------------------------------------------------------------------------------------
// Observable values

void SongPageManager::setTitleText(const QString& text)
{
    if (text == m_titleText)
        return;
    m_titleText = text;
    Q_EMIT titleTextChanged();
}

void SongPageManager::setNextText(const QString& text)
{
    if (text == m_nextText)
        return;
    m_nextText = text;
    Q_EMIT nextTextChanged();
}

void SongPageManager::setSongLoaded(bool loaded)
{
    if (loaded == m_songLoaded)
        return;
    m_songLoaded = loaded;
    Q_EMIT songLoadedChanged();
}

void SongPageManager::setSongReady(bool ready)
{
    m_neighbours.setEntryShown(ready);
    if (ready == m_songReady)
        return;
    m_songReady = ready;
    Q_EMIT songReadyChanged();
}

void SongPageManager::setEntryIndex(qint64 index)
{
    if (index == m_queue.position())
        return;
    m_queue.setPosition(index);
    Q_EMIT entryIndexChanged();
}

void SongPageManager::setViewSize(QSizeF size)
{
    if (size == m_scroll.viewSize())
        return;
    m_scroll.setViewSize(size);
    m_neighbours.drop();
    m_neighbours.schedule();
    Q_EMIT viewSizeChanged();
    Q_EMIT songGeometryChanged();
}

QString SongPageManager::statusText() const
{
    return statusWord(m_scroll.status());
}

void SongPageManager::updateTitle(const QString& title)
{
    m_songTitle = title.isEmpty() ? song().title : title;
    const QString text = m_songTitle + QStringLiteral(" - ") + statusText();
    setTitleText(text);
    if (onTitle)
        onTitle(text);
}

// ---------------------------------------------------------------------------------------
// Page life

void SongPageManager::initSongPage()
{
    m_s = m_globals.profiles().settings;
    m_loader.setSettings(m_s);
    m_scroll.setSettings(m_s);
    m_announcer.setSettings(m_s);
    m_metronome.setTwentyFourHours(m_s.clock24Hrs);
    m_neighbours.open();
    m_nudge.open(m_globals.storeDirectory());
    m_guard.setEnabled(m_s.confirmSongChange);
    clearOverrides();
    m_metronome.setRate(-1);

    std::unique_ptr<FrameTicker> metronomeTicker = m_tickerFactory();
    m_scroll.setTicker(m_tickerFactory());
    m_metronome.start(std::move(metronomeTicker));

    m_scroll.setStatus(ScrollStatus::ready);

    // Kept after use: a page opened again without a new queue opens where the last one did.
    m_searchResults = m_pendingQueue.searchResults;
    m_queue.setList(m_pendingQueue.list);
    setEntryIndex(m_pendingQueue.index);
    m_loader.setDarkMode(m_globals.windowState().darkMode);
    m_pageOpen = true;

    reset();
    // After the reset, whose title line names the song of the last visit: a page whose
    // index lies outside the list keeps saying so.
    m_songTitle = QStringLiteral("no song");
    setTitleText(m_songTitle);
    setNextText(QStringLiteral("no next song"));
    setSongLoaded(false);
    // Not awaited: the page shows its waiting text until the load ends.
    loadSong(m_queue.position());
}

void SongPageManager::disposeSongPage()
{
    m_pageOpen = false;
    onTitle = nullptr;
    m_neighbours.close();
    m_metronome.stop();
    m_scroll.close();
}

void SongPageManager::reset()
{
    m_scroll.reset();
}

// ---------------------------------------------------------------------------------------
// Loading

QCoro::Task<> SongPageManager::loadSong(qint64 index)
{
    const int generation = ++m_loadGeneration;
    QPointer<SongPageManager> self(this);
    const auto stillWanted = [this, self, generation] { return self && generation == m_loadGeneration; };
    setSongReady(false);
    m_scroll.setScrollOffset(-1.0);
    if (!m_queue.contains(index))
        co_return;

    const SetlistItem item = m_queue.at(index);
    m_scroll.setStatus(ScrollStatus::loading);
    updateTitle(item.title);
    setNextText(m_queue.nextText(index));

    const bool announced = co_await m_announcer.announceLoad(item, stillWanted);
    if (!announced || !stillWanted())
        co_return;

    PrompterSong model;
    std::optional<ModelKey> key;
    std::optional<PrompterSong> prepared;
    if (item.type == ItemType::song) {
        key = m_loader.keyFor(item, viewSize(), true);
        prepared = m_neighbours.take(*key);
    }
    if (prepared) {
        // Made ahead under the same key: the very model a translation now would make.
        model = std::move(*prepared);
    } else if (item.type == ItemType::song) {
        std::optional<PrompterSong> made = co_await m_loader.translateForLoad(*key, stillWanted);
        if (!made)
            co_return;
        model = std::move(*made);
    } else {
        model = m_loader.dividerModel(item);
    }

    m_neighbours.keepOutgoing(std::exchange(m_songKey, std::nullopt), m_scroll.takeSong(), index);
    m_scroll.setSong(std::move(model));
    m_songKey = std::move(key);
    Q_EMIT songGeometryChanged();
    const PrompterSong& shown = song();
    m_metronome.setTempo(shown.tempos.isEmpty() ? -1 : shown.tempos.first().tempo * shown.metronome);

    // The new song stands still at its top whatever happened during the load, at the speed
    // it was last nudged to.
    m_scroll.standAtTop();
    m_nudge.show(speedNameOf(item));
    m_guard.forget();
    setSongReady(true);
    m_scroll.setStatus(ScrollStatus::ready);
    updateTitle();
    setSongLoaded(true);
    Q_EMIT songLoadFinished();
    m_neighbours.schedule();
}

// ---------------------------------------------------------------------------------------
// Actions

bool SongPageManager::scrollDown(bool fullPage)
{
    // While a load runs there is nothing on screen to move; a move started now would carry
    // on into the next song once it is shown.
    return m_songReady && m_scroll.scrollDown(fullPage);
}

bool SongPageManager::scrollUp()
{
    return m_songReady && m_scroll.scrollUp();
}

QString SongPageManager::speedNameOf(const SetlistItem& item) const
{
    if (item.type != ItemType::song || !m_globals.store())
        return {};
    const Song song = m_globals.store()->getSong(item.songID);
    if (song.id == -1)
        return {};
    return SongSpeedMemory::songName(m_globals.getSourceName(song.sourceID), song.fileName);
}

QCoro::Task<> SongPageManager::doAction(Command command)
{
    // A song change by hand while the song plays may wait for a second press; the first
    // one is not a move, so nothing is sent for it.
    const bool playing = m_scroll.status() == ScrollStatus::playing || m_scroll.status() == ScrollStatus::waiting;
    if (!m_guard.allows(command, playing)) {
        Q_EMIT notice(QStringLiteral("Press again to change song"));
        co_return;
    }
    // Slaves are told of a move only when this page makes it, so that they stay on the
    // same spot. While a load runs, the song on screen is on its way out: starting it,
    // moving it or resetting it would carry over into the new song, so only list moves go on.
    const ActionBinding& binding = bindingOf(command.action);
    if (binding.midiOut)
        m_announcer.sendActionKey(m_s.*binding.midiOut);
    switch (command.action) {
    case ActionTypes::play:
        if (m_songReady)
            playPauseAction(command.origin);
        break;
    case ActionTypes::up:
        if (scrollUp())
            m_announcer.sendCommand(binding.tlConnect);
        break;
    case ActionTypes::down:
        if (scrollDown(false))
            m_announcer.sendCommand(binding.tlConnect);
        break;
    case ActionTypes::next: co_await nextSong(); break;
    case ActionTypes::previous: co_await previousSong(); break;
    case ActionTypes::restart:
        if (m_songReady) {
            m_announcer.sendCommand(binding.tlConnect);
            reset();
        }
        break;
    case ActionTypes::universal:
        if (m_songReady)
            co_await universalAction();
        break;
    // The nudge is this page's own: slaves keep their speed.
    case ActionTypes::faster:
        if (m_songReady)
            m_nudge.nudge(1);
        break;
    case ActionTypes::slower:
        if (m_songReady)
            m_nudge.nudge(-1);
        break;
    }
}

void SongPageManager::playPauseAction(CommandOrigin origin)
{
    if (!m_scroll.hasScrollInfo() || !m_s.autoScroll) {
        if (scrollDown(true))
            m_announcer.sendCommand(tlConnectPlayWord());
        return;
    }
    switch (m_scroll.status()) {
    case ScrollStatus::ready:
        m_announcer.sendCommand(tlConnectPlayWord());
        if (origin != CommandOrigin::tlConnectPause)
            m_scroll.startFromTop();
        break;
    case ScrollStatus::playing:
        m_announcer.sendCommand(tlConnectPauseWord());
        if (origin != CommandOrigin::tlConnectPlay)
            m_scroll.pauseScroll();
        break;
    case ScrollStatus::paused:
    case ScrollStatus::waiting:
        m_announcer.sendCommand(tlConnectPlayWord());
        if (origin != CommandOrigin::tlConnectPause)
            m_scroll.startScroll();
        break;
    case ScrollStatus::finished:
    case ScrollStatus::loading:
        break;
    }
}

QCoro::Task<> SongPageManager::universalAction()
{
    const ScrollStatus status = m_scroll.status();
    const bool leave = status == ScrollStatus::finished || (status == ScrollStatus::ready && song().isNonSong);
    if (leave) {
        co_await nextSong();
        co_return;
    }
    // Without scroll information (or automatic scrolling) there is nothing to start: a
    // single pedal pages through the song as play does, to "Finished" and then on.
    if (!m_scroll.hasScrollInfo() || !m_s.autoScroll) {
        playPauseAction(CommandOrigin::button);
        co_return;
    }
    switch (status) {
    case ScrollStatus::ready:
        m_announcer.sendCommand(tlConnectPlayWord());
        m_scroll.startFromTop();
        break;
    case ScrollStatus::playing:
        m_announcer.sendCommand(tlConnectPauseWord());
        m_scroll.pauseScroll();
        break;
    case ScrollStatus::paused:
    case ScrollStatus::waiting:
        m_announcer.sendCommand(tlConnectPlayWord());
        m_scroll.startScroll();
        break;
    case ScrollStatus::finished:
    case ScrollStatus::loading:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Moving in the list

QCoro::Task<> SongPageManager::moveTo(qint64 index, bool clearPageOverrides)
{
    QPointer<SongPageManager> self(this);
    reset();
    if (clearPageOverrides)
        clearOverrides();
    setSongLoaded(false);
    m_scroll.setScrollOffset(-1.0);
    setEntryIndex(index);
    const int generation = m_loadGeneration + 1;
    co_await loadSong(index);
    if (!self || generation != m_loadGeneration)
        co_return;
    m_scroll.setScrollOffset(0.0);
}

QCoro::Task<> SongPageManager::nextSong()
{
    if (const std::optional<qint64> next = m_queue.nextIndex())
        co_await moveTo(*next, true);
}

QCoro::Task<> SongPageManager::previousSong()
{
    if (const std::optional<qint64> previous = m_queue.previousIndex())
        co_await moveTo(*previous, true);
}

QCoro::Task<> SongPageManager::goToSong(qint64 index)
{
    if (m_queue.contains(index))
        co_await moveTo(index, true);
}

QCoro::Task<> SongPageManager::reloadSong()
{
    co_await moveTo(m_queue.position(), false);
}

QCoro::Task<> SongPageManager::loadAllSongs()
{
    m_globals.loadAllSongs();
    m_queue.setList(m_globals.library().currentList);
    // Made models are used only where their key still matches; missing neighbours follow.
    m_neighbours.schedule();
    co_return;
}

qint64 SongPageManager::findSonginSetlist(qint64 songId) const
{
    return indexOfSong(m_globals.library().currentList, songId);
}

qint64 SongPageManager::findSonginAll(qint64 songId) const
{
    return indexOfSong(m_globals.library().allSongs, songId);
}

qint64 SongPageManager::findSongTitleInSetlist(const QString& title) const
{
    return m_queue.indexOfTitle(title);
}

QCoro::Task<qint64> SongPageManager::findSongFileNameInSetlist(QString name)
{
    co_return m_globals.findSongFileNameInSetlist(name);
}

QCoro::Task<qint64> SongPageManager::findSongFileNameInAll(QString name)
{
    co_return m_globals.findSongFileNameInAll(name);
}

} // namespace tavrine
