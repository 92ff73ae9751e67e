#include "core/perform/song_page_logic.h"

#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/state/global_data_manager.h"
#include "core/util/clock.h"
#include "core/util/display_frame_ticker.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPointer>
#include <algorithm>

namespace tavrine {

namespace {

constexpr std::chrono::milliseconds kClockInterval{1000};
// How long after a load (or after one neighbour is made) the next neighbour is made: a bit
// more than two 60 Hz frames, so the new song's first frame is on screen before the
// interface thread is busy translating.
constexpr std::chrono::milliseconds kNeighbourDelay{40};

struct StatusLook {
    const char* word;
    QRgb color;
};

StatusLook statusLook(ScrollStatus status)
{
    switch (status) {
    case ScrollStatus::finished:
        return {"Finished", 0xFF7B1FA2u};
    case ScrollStatus::paused:
        return {"Paused", 0xFFD32F2Fu};
    case ScrollStatus::waiting:
        return {"Waiting", 0xFFF57C00u};
    case ScrollStatus::playing:
        return {"Playing", 0xFF388E3Cu};
    case ScrollStatus::ready:
        return {"Ready", 0xFF1976D2u};
    case ScrollStatus::loading:
        break;
    }
    return {"Loading", 0xFF1976D2u};
}

} // namespace

SongPageManager::SongPageManager(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                                 TLConnectHelper& connect, Clock& clock, QObject* parent)
    : QObject(parent),
      m_globals(globals),
      m_midi(midi),
      m_cantabile(cantabile),
      m_connect(connect),
      m_clock(clock),
      m_tickerFactory([&clock] { return std::make_unique<DisplayFrameTicker>(clock); }),
      m_translator(globals.settings),
      m_neighbourTranslator(globals.settings)
{
    // The translator reads the theme at the start of each translation and loads pictures
    // through the global data manager, which knows the content folder.
    m_translator.setDarkModeSource([&globals] { return globals.darkMode; });
    m_translator.setDarkMode(globals.darkMode);
    m_translator.setPictureLoader(
        [&globals](const QString& name, double percent) { return globals.getPicture(name, percent); });
    m_neighbourTranslator.setDarkModeSource([&globals] { return globals.darkMode; });
    m_neighbourTranslator.setDarkMode(globals.darkMode);
    m_neighbourTranslator.setPictureLoader(
        [&globals](const QString& name, double percent) { return globals.getPicture(name, percent); });
    m_neighbourTimer = clock.createTimer();
    QObject::connect(m_neighbourTimer.get(), &Timer::timeout, this, &SongPageManager::prepareNextNeighbour);
}

SongPageManager::~SongPageManager() = default;

void SongPageManager::setFrameTickerFactory(FrameTickerFactory factory)
{
    m_tickerFactory = std::move(factory);
}

// ---------------------------------------------------------------------------------------
// Observable values

void SongPageManager::setStatus(ScrollStatus status)
{
    const QColor color = QColor::fromRgba(statusLook(status).color);
    if (status == m_status && color == m_statusColor)
        return;
    m_status = status;
    m_statusColor = color;
    Q_EMIT statusChanged();
}

void SongPageManager::setMetroFlash(bool on)
{
    if (on == m_metroFlash)
        return;
    m_metroFlash = on;
    Q_EMIT metroFlashChanged();
}

void SongPageManager::setClockText(const QString& text)
{
    if (text == m_clockText)
        return;
    m_clockText = text;
    Q_EMIT clockTextChanged();
}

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

void SongPageManager::setPlayState(bool on)
{
    if (on == m_playState)
        return;
    m_playState = on;
    Q_EMIT playStateChanged();
}

void SongPageManager::setScrollOffset(double offset)
{
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    Q_EMIT scrollOffsetChanged();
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
    if (ready == m_songReady)
        return;
    m_songReady = ready;
    Q_EMIT songReadyChanged();
}

void SongPageManager::setEntryIndex(qint64 index)
{
    if (index == m_entryIndex)
        return;
    m_entryIndex = index;
    Q_EMIT entryIndexChanged();
}

void SongPageManager::setMetroTempoValue(int tempo)
{
    if (tempo == m_metroTempo)
        return;
    m_metroTempo = tempo;
    Q_EMIT metroTempoChanged();
}

void SongPageManager::setViewSize(QSizeF size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    dropNeighbours();
    scheduleNeighbours();
    Q_EMIT viewSizeChanged();
    Q_EMIT songGeometryChanged();
}

QString SongPageManager::statusText() const
{
    return QLatin1String(statusLook(m_status).word);
}

// ---------------------------------------------------------------------------------------
// Page life

void SongPageManager::initSongPage()
{
    m_s = m_globals.settings;
    m_translator.setSettings(m_s);
    m_neighbourTranslator.setSettings(m_s);
    dropNeighbours();
    m_pageOpen = true;
    clearOverrides();
    setMetroTempoValue(-1);

    m_metroTicker = m_tickerFactory();
    connect(m_metroTicker.get(), &FrameTicker::frame, this, &SongPageManager::updateMetronome);
    m_scrollTicker = m_tickerFactory();
    connect(m_scrollTicker.get(), &FrameTicker::frame, this, &SongPageManager::updateSongPosition);
    m_clockTimer = m_clock.createTimer();
    connect(m_clockTimer.get(), &Timer::timeout, this, &SongPageManager::updateClock);
    m_clockTimer->start(kClockInterval);

    setStatus(ScrollStatus::ready);
    m_isPlaying = false;

    if (m_globals.fromSearch) {
        m_setlist = m_globals.searchList;
        setEntryIndex(m_globals.searchIndex);
    } else {
        m_setlist = m_globals.currentList;
        setEntryIndex(m_globals.songIndex);
    }
    m_translator.setDarkMode(m_globals.darkMode);
    m_neighbourTranslator.setDarkMode(m_globals.darkMode);

    reset();
    // After the reset, whose title line names the song of the last visit: a page whose
    // index lies outside the list keeps saying so.
    m_songTitle = QStringLiteral("no song");
    setTitleText(m_songTitle);
    setNextText(QStringLiteral("no next song"));
    setSongLoaded(false);
    // Not awaited: the page shows its waiting text until the load ends.
    loadSong(m_entryIndex);
}

void SongPageManager::disposeSongPage()
{
    onTitle = nullptr;
    m_pageOpen = false;
    dropNeighbours();
    m_neighbourTimer->stop();
    if (m_metroTicker)
        m_metroTicker->stop();
    if (m_scrollTicker)
        m_scrollTicker->stop();
    m_metroTicker.reset();
    m_scrollTicker.reset();
    if (m_clockTimer)
        m_clockTimer->stop();
    m_clockTimer.reset();
    m_isPlaying = false;
}

// ---------------------------------------------------------------------------------------
// Geometry

double SongPageManager::heightWithTail() const
{
    return m_song.height + double(m_s.tailSize) * m_viewSize.height() / 100.0;
}

double SongPageManager::focusOffset() const
{
    return double(m_s.screenFocus) * m_viewSize.height() / 100.0;
}

double SongPageManager::endPosition() const
{
    return heightWithTail() - m_viewSize.height() + focusOffset();
}

int SongPageManager::getTempo(double position) const
{
    int tempo = 0;
    for (const TempoEntry& entry : m_song.tempos) {
        if (entry.position <= position)
            tempo = entry.tempo;
    }
    return tempo;
}

int SongPageManager::getPause(double from, double to) const
{
    int seconds = -2;
    for (const PauseEntry& entry : m_song.pauses) {
        if (from < entry.position && entry.position <= to)
            seconds = entry.seconds;
    }
    return seconds;
}

bool SongPageManager::isMaster() const
{
    return m_s.tavrineConnect && m_s.connectRole == QLatin1String("master");
}

bool SongPageManager::hasScrollInfo() const
{
    return m_song.hasScrollInfo;
}

// ---------------------------------------------------------------------------------------
// Loading

QCoro::Task<> SongPageManager::loadSong(qint64 index)
{
    const int generation = ++m_loadGeneration;
    QPointer<SongPageManager> self(this);
    setSongReady(false);
    setScrollOffset(-1.0);
    if (index < 0 || index >= m_setlist.items.size())
        co_return;

    const SetlistItem item = m_setlist.items.at(index);
    setStatus(ScrollStatus::loading);
    updateTitle(item.title);

    if (index == m_setlist.items.size() - 1)
        setNextText(QStringLiteral("--- end of setlist ---"));
    else
        setNextText(QStringLiteral("- next: ") + m_setlist.items.at(index + 1).title + QStringLiteral(" -"));

    const QString instructionText = QStringLiteral("- ") + item.title + QStringLiteral(" -");
    const QString sectionText = QStringLiteral("--- ") + item.title + QStringLiteral(" ---");
    qint64 program = -1;
    switch (item.type) {
    case ItemType::song:
        program = m_globals.getSongOutPC(item.songID);
        break;
    case ItemType::instruction:
        program = m_globals.getNonSongOutPC(instructionText);
        break;
    case ItemType::section:
        program = m_globals.getNonSongOutPC(sectionText);
        break;
    }

    if (m_s.cantabileNetwork && m_s.cantabileSendPC && program != -1) {
        co_await m_cantabile.loadSong(int(program));
        if (!self || generation != m_loadGeneration)
            co_return;
    }

    if (isMaster()) {
        if (item.type == ItemType::song) {
            const QString fileName = m_globals.getSongFileNameForID(item.songID);
            if (!fileName.isEmpty())
                m_connect.sendSongChange(fileName);
        } else {
            m_connect.sendSongChange(item.title);
        }
    }

    if (m_s.midi && m_s.midiOutPC && program != -1)
        m_midi.sendBankedProgramChange(int(program), m_s.midiAlwaysSendBankSelect);

    PrompterSong model;
    std::optional<ModelKey> key;
    std::optional<PrompterSong> prepared;
    if (item.type == ItemType::song) {
        key = modelKey(item, m_globals.getSongLines(item.songID), m_translator.getAddTranspose(),
                       m_translator.getCapoOverride());
        prepared = takePrepared(*key);
    }
    if (prepared) {
        // Made ahead under the same key: the very model a translation now would make.
        model = std::move(*prepared);
    } else if (item.type == ItemType::song) {
        // One translation at a time: wait for an earlier load's translation to end.
        while (m_translating) {
            co_await qCoro(this, &SongPageManager::translationEnded);
            if (!self || generation != m_loadGeneration)
                co_return;
        }
        m_translating = true;
        QCoro::Task<std::optional<PrompterSong>> making = makeModel(*key, false);
        std::optional<PrompterSong> made = co_await making;
        if (!self || !made)
            co_return;
        model = std::move(*made);
        ++m_translationsRun;
        m_translating = false;
        Q_EMIT translationEnded();
        if (!self || generation != m_loadGeneration)
            co_return;
        model.isNonSong = false;
    } else {
        for (int i = 0; i < 4; ++i)
            model.lines.append(m_translator.createDivider(QStringLiteral(" ")));
        model.lines.append(m_translator.createDivider(item.type == ItemType::section ? sectionText : instructionText));
        model.calcPositions();
        model.title = item.title;
        model.isNonSong = true;
        model.hasScrollInfo = false;
    }

    keepOutgoingSong(index);
    m_song = std::move(model);
    m_songKey = std::move(key);
    Q_EMIT songGeometryChanged();
    if (!m_song.tempos.isEmpty())
        setMetronomeTempo(m_song.tempos.first().tempo * m_song.metronome);
    else
        setMetronomeTempo(-1);

    // The new song stands still at its top whatever happened during the load.
    if (m_scrollTicker)
        m_scrollTicker->stop();
    m_isPlaying = false;
    m_manualMove = false;
    m_position = 0;
    setScrollOffset(0.0);
    setPlayState(false);
    setSongReady(true);
    setStatus(ScrollStatus::ready);
    updateTitle();
    setSongLoaded(true);
    Q_EMIT songLoadFinished();
    scheduleNeighbours();
}

QCoro::Task<std::optional<PrompterSong>> SongPageManager::makeModel(ModelKey key, bool neighbour)
{
    QPointer<SongPageManager> self(this);
    const bool inPlace = !neighbour && key.lines.size() <= m_inPlaceLineLimit;
    if (m_translateInBackground && !inPlace) {
        BackgroundTranslator& worker = neighbour ? m_neighbourWorker : m_loadWorker;
        QFuture<Translation> translating = worker.start(translationInput(key));
        Translation translation = co_await translating;
        if (!self)
            co_return std::nullopt;
        std::optional<PrompterSong> song = worker.adopt(std::move(translation));
        if (song)
            co_return song;
        // A font without a twin on this thread: make it here instead.
    }
    PrompterTranslator& translator = neighbour ? m_neighbourTranslator : m_translator;
    PrompterSong song = co_await translator.stringToPrompter(key.lines, key.title);
    if (!self)
        co_return std::nullopt;
    co_return song;
}

TranslationInput SongPageManager::translationInput(const ModelKey& key) const
{
    TranslationInput input;
    input.lines = key.lines;
    input.defaultTitle = key.title;
    input.settings = key.settings;
    input.lightMode = !key.darkMode;
    input.addTranspose = key.addTranspose;
    input.capoOverride = key.capoOverride;
    // The folder and size as they are now, copied: the worker never reads the live state.
    input.pictures = [folder = m_globals.sourceFolder, size = m_globals.settings.pictureSize](const QString& name,
                                                                                            double percent) {
        return readFolderPicture(folder, name, percent, size);
    };
    return input;
}

// ---------------------------------------------------------------------------------------
// Neighbours made ahead
//
// Shortly after a load has been shown, one neighbour at a time, so that the worker making
// them never holds up a load for long and the machine's other core stays free for painting.

SongPageManager::ModelKey SongPageManager::modelKey(const SetlistItem& item, QStringList lines, int addTranspose,
                                                    int capoOverride) const
{
    ModelKey key;
    key.songId = item.songID;
    key.title = item.title;
    key.lines = std::move(lines);
    key.settings = m_s;
    key.darkMode = m_globals.darkMode;
    key.addTranspose = addTranspose;
    key.capoOverride = capoOverride;
    key.viewSize = m_viewSize;
    return key;
}

std::optional<PrompterSong> SongPageManager::takePrepared(const ModelKey& key)
{
    for (qsizetype i = 0; i < m_prepared.size(); ++i) {
        if (m_prepared.at(i).key == key) {
            PrompterSong song = std::move(m_prepared[i].song);
            m_prepared.removeAt(i);
            return song;
        }
    }
    return std::nullopt;
}

bool SongPageManager::isNeighbourKey(const ModelKey& key, qint64 index) const
{
    for (const qint64 i : {index - 1, index + 1}) {
        if (i < 0 || i >= m_setlist.items.size())
            continue;
        const SetlistItem& item = m_setlist.items.at(i);
        if (item.type == ItemType::song && item.songID == key.songId && item.title == key.title)
            return true;
    }
    return false;
}

void SongPageManager::keepOutgoingSong(qint64 index)
{
    // Only neighbours of the new entry are worth keeping; the song leaving the screen is
    // one after every `next` and `previous`.
    m_prepared.removeIf([&](const PreparedSong& prepared) { return !isNeighbourKey(prepared.key, index); });
    if (m_songKey && isNeighbourKey(*m_songKey, index))
        m_prepared.append({*m_songKey, std::move(m_song)});
    m_songKey.reset();
}

void SongPageManager::dropNeighbours()
{
    m_prepared.clear();
    ++m_neighbourEpoch;
}

std::optional<SongPageManager::ModelKey> SongPageManager::missingNeighbour() const
{
    // The next entry first: `next` is the common move on stage.
    for (const qint64 i : {m_entryIndex + 1, m_entryIndex - 1}) {
        if (i < 0 || i >= m_setlist.items.size() || m_setlist.items.at(i).type != ItemType::song)
            continue;
        const SetlistItem& item = m_setlist.items.at(i);
        // Moves to a neighbour clear the page overrides: it is made without them.
        ModelKey key = modelKey(item, m_globals.getSongLines(item.songID), 0, -1);
        if (std::none_of(m_prepared.cbegin(), m_prepared.cend(),
                         [&](const PreparedSong& prepared) { return prepared.key == key; }))
            return key;
    }
    return std::nullopt;
}

int SongPageManager::preparedNeighbours() const
{
    int count = 0;
    for (const qint64 i : {m_entryIndex - 1, m_entryIndex + 1}) {
        if (i < 0 || i >= m_setlist.items.size() || m_setlist.items.at(i).type != ItemType::song)
            continue;
        const SetlistItem& item = m_setlist.items.at(i);
        const ModelKey key = modelKey(item, m_globals.getSongLines(item.songID), 0, -1);
        count += int(std::any_of(m_prepared.cbegin(), m_prepared.cend(),
                                 [&](const PreparedSong& prepared) { return prepared.key == key; }));
    }
    return count;
}

void SongPageManager::scheduleNeighbours()
{
    if (m_pageOpen && !m_neighbourTimer->isActive())
        m_neighbourTimer->start(kNeighbourDelay, true);
}

void SongPageManager::prepareNextNeighbour()
{
    // A load under way decides the neighbours anew when it ends.
    if (!m_pageOpen || m_preparingNeighbour || !m_songReady)
        return;
    if (std::optional<ModelKey> key = missingNeighbour())
        prepareNeighbour(std::move(*key)); // not awaited: it schedules the other neighbour when it ends
}

QCoro::Task<> SongPageManager::prepareNeighbour(ModelKey key)
{
    QPointer<SongPageManager> self(this);
    const int epoch = m_neighbourEpoch;
    m_preparingNeighbour = true;
    QCoro::Task<std::optional<PrompterSong>> making = makeModel(key, true);
    std::optional<PrompterSong> made = co_await making;
    if (!self || !made)
        co_return;
    PrompterSong model = std::move(*made);
    m_preparingNeighbour = false;
    ++m_translationsRun;
    if (epoch != m_neighbourEpoch)
        co_return;
    model.isNonSong = false;
    // An older model of the same entry is stale now.
    m_prepared.removeIf([&](const PreparedSong& prepared) {
        return prepared.key.songId == key.songId && prepared.key.title == key.title;
    });
    m_prepared.append({std::move(key), std::move(model)});
    Q_EMIT neighbourPrepared();
    scheduleNeighbours();
}

void SongPageManager::updateTitle(const QString& title)
{
    m_songTitle = title.isEmpty() ? m_song.title : title;
    const QString text = m_songTitle + QStringLiteral(" - ") + statusText();
    setTitleText(text);
    if (onTitle)
        onTitle(text);
}

void SongPageManager::setScrollPosition(qint64 nowMs)
{
    const double viewHeight = m_viewSize.height();
    const double withTail = heightWithTail();
    double offset = std::max(0.0, m_position - focusOffset());
    if (offset + viewHeight > withTail)
        offset = std::max(0.0, withTail - viewHeight);
    // `nowMs` was sampled before the screen hears of the new offset: the time it spends
    // showing it belongs to the next advance instead of being lost.
    m_lastUpdateMs = nowMs;
    setScrollOffset(offset);
}

void SongPageManager::reset()
{
    if (m_scrollTicker)
        m_scrollTicker->stop();
    // A page move cut short by the reset must not resume when scrolling starts again.
    m_manualMove = false;
    setStatus(ScrollStatus::ready);
    updateTitle();
    m_position = 0;
    if (!m_song.tempos.isEmpty())
        setMetroTempoValue(m_song.tempos.first().tempo * m_song.metronome);
    setScrollPosition(m_clock.elapsedMs());
    m_isPlaying = false;
    setPlayState(false);
}

// ---------------------------------------------------------------------------------------
// Scrolling

void SongPageManager::finish()
{
    m_position = endPosition();
    m_isPlaying = false;
    m_manualMove = false;
    setStatus(ScrollStatus::finished);
    setPlayState(false);
    updateTitle();
    if (m_scrollTicker)
        m_scrollTicker->stop();
}

bool SongPageManager::waitIsOver(qint64 nowMs) const
{
    return m_status == ScrollStatus::waiting && !m_isPlaying && (nowMs - m_waitStartMs) / 1000 > m_waitSeconds;
}

void SongPageManager::endWait(qint64 nowMs)
{
    m_isPlaying = true;
    setStatus(ScrollStatus::playing);
    setPlayState(true);
    updateTitle();
    m_lastUpdateMs = nowMs;
}

void SongPageManager::endPageMove()
{
    m_manualMove = false;
    // The ticker goes on for automatic scrolling, and for a timed pause, which ends only in a tick.
    if (!m_isPlaying && m_status != ScrollStatus::waiting && m_scrollTicker)
        m_scrollTicker->stop();
}

namespace {
constexpr double kPageMoveFramesPerSecond = 60.0;
}

void SongPageManager::updateSongPosition(double elapsedMs)
{
    // The one time sample of this tick.
    const qint64 nowMs = m_clock.elapsedMs();
    const double p0 = m_position;

    if (m_manualMove) {
        // A page move does not hold up a timed pause: it ends on time, and scrolling goes
        // on from wherever the move ends.
        if (waitIsOver(nowMs))
            endWait(nowMs);
        // scrollSpeed is pixels per frame of a 60 Hz display, applied by elapsed time so that
        // a page takes as long on a 120 Hz display, or after a dropped frame, as on 60 Hz.
        const double step = double(m_s.scrollSpeed) * kPageMoveFramesPerSecond * std::max(0.0, elapsedMs) / 1000.0;
        if (m_moveDirection == 1) {
            const double p = p0 + step;
            if (p >= endPosition()) {
                finish();
            } else if (p >= m_moveTarget) {
                m_position = std::min(m_moveTarget, heightWithTail());
                endPageMove();
            } else {
                m_position = p;
            }
        } else {
            const double p = p0 - step;
            if (p > m_moveTarget) {
                m_position = p;
            } else {
                m_position = std::max(m_moveTarget, m_song.headerHeight);
                endPageMove();
            }
        }
    } else {
        if (!m_isPlaying) {
            if (waitIsOver(nowMs))
                endWait(nowMs);
            return;
        }
        if (m_lastUpdateMs >= 0) {
            double speed = 0;
            for (const ScrollEntry& entry : m_song.scrolls) {
                if (entry.position <= m_position)
                    speed = entry.speed;
            }
            if (speed > 0)
                m_position += speed * double(nowMs - m_lastUpdateMs) / 1000.0;
        }
        const int pause = getPause(p0, m_position);
        if (pause == -1) {
            pauseScroll();
        } else if (pause >= 0) {
            setStatus(ScrollStatus::waiting);
            m_isPlaying = false;
            m_waitStartMs = nowMs;
            m_waitSeconds = pause;
            updateTitle();
            setPlayState(false);
        }
        if (m_position >= endPosition())
            finish();
    }

    setScrollPosition(nowMs);
    // The metronome ticker keeps its phase: only the beat length changes.
    setMetroTempoValue(getTempo(m_position) * m_song.metronome);
}

void SongPageManager::startScroll()
{
    m_lastUpdateMs = m_clock.elapsedMs();
    setStatus(ScrollStatus::playing);
    if (m_scrollTicker && !m_scrollTicker->isActive())
        m_scrollTicker->start();
    m_isPlaying = true;
    setPlayState(true);
    updateTitle();
}

void SongPageManager::pauseScroll()
{
    setStatus(ScrollStatus::paused);
    if (m_scrollTicker)
        m_scrollTicker->stop();
    m_isPlaying = false;
    updateTitle();
    setPlayState(false);
}

bool SongPageManager::scrollDown(bool fullPage)
{
    const double viewHeight = m_viewSize.height();
    // While a load runs there is nothing on screen to move; a move started now would carry
    // on into the next song once it is shown.
    if (viewHeight == 0 || !m_songReady)
        return false;
    const double amount = double(fullPage ? m_s.fullPageAmount : m_s.halfPageAmount);
    const double focus = focusOffset();
    if (m_song.height > focus) {
        if (m_position < focus)
            m_position = focus;
    } else {
        m_position = m_song.height;
    }
    m_moveTarget = std::min(m_position + amount * viewHeight / 100.0, heightWithTail());
    m_moveDirection = 1;
    m_manualMove = true;
    if (m_status == ScrollStatus::ready) {
        if (m_s.startOnDown && m_s.autoScroll && hasScrollInfo()) {
            setStatus(ScrollStatus::playing);
            m_isPlaying = true;
            setPlayState(true);
        } else {
            setStatus(ScrollStatus::paused);
        }
        updateTitle();
    }
    if (m_scrollTicker && !m_scrollTicker->isActive())
        m_scrollTicker->start();
    return true;
}

bool SongPageManager::scrollUp()
{
    const double viewHeight = m_viewSize.height();
    if (viewHeight == 0 || !m_songReady)
        return false;
    const double end = endPosition();
    if (m_position > end)
        m_position = end;
    m_moveTarget = std::max(m_position - double(m_s.halfPageAmount) * viewHeight / 100.0, m_song.headerHeight);
    m_moveDirection = -1;
    m_manualMove = true;
    if (m_status == ScrollStatus::finished) {
        setStatus(ScrollStatus::paused);
        updateTitle();
    }
    if (m_scrollTicker && !m_scrollTicker->isActive())
        m_scrollTicker->start();
    return true;
}

// ---------------------------------------------------------------------------------------
// Metronome and clock

void SongPageManager::setMetronomeTempo(int tempo)
{
    setMetroTempoValue(tempo);
    if (!m_metroTicker)
        return;
    m_metroTicker->stop();
    if (tempo < 1)
        return;
    m_metroElapsedMs = 0;
    m_metroTicker->start();
}

void SongPageManager::updateMetronome(double elapsedMs)
{
    m_metroElapsedMs += elapsedMs;
    // The rate can drop to 0 before the first tempo mark; the indicator then rests.
    if (m_metroTempo < 1) {
        setMetroFlash(false);
        return;
    }
    const qint64 beat = std::max<qint64>(1, 60000 / m_metroTempo);
    const qint64 phase = qint64(m_metroElapsedMs) % (2 * beat);
    setMetroFlash(phase <= beat);
}

void SongPageManager::updateClock()
{
    const QTime time = m_clock.now().time();
    const QString minutes = QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
    int hour = time.hour();
    if (!m_s.clock24Hrs) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    setClockText(QString::number(hour) + QLatin1Char(':') + minutes);
}

// ---------------------------------------------------------------------------------------
// Actions

void SongPageManager::sendCommand(QLatin1StringView command)
{
    if (isMaster())
        m_connect.sendCommand(QString(command));
}

void SongPageManager::sendMidi(qint64 code)
{
    if (!m_s.midi || !m_s.midiOutKeys || code < 0)
        return;
    const int statusByte = int((code >> 8) & 0xFF);
    const int data = int(code & 0xFF);
    if (statusByte == 0x90) {
        m_midi.sendNoteOn(data);
        m_midi.sendNoteOff(data);
    } else if (statusByte == 0xB0) {
        m_midi.sendControlChange(data);
    }
}

QCoro::Task<> SongPageManager::doAction(Command command)
{
    // Slaves are told of a move only when this page makes it, so that they stay on the
    // same spot. While a load runs, the song on screen is on its way out: starting it,
    // moving it or resetting it would carry over into the new song, so only list moves go on.
    const ActionBinding& binding = bindingOf(command.action);
    sendMidi(m_s.*binding.midiOut);
    switch (command.action) {
    case ActionTypes::play:
        if (m_songReady)
            playPauseAction(command.origin);
        break;
    case ActionTypes::up:
        if (scrollUp())
            sendCommand(binding.tlConnect);
        break;
    case ActionTypes::down:
        if (scrollDown(false))
            sendCommand(binding.tlConnect);
        break;
    case ActionTypes::next: co_await nextSong(); break;
    case ActionTypes::previous: co_await previousSong(); break;
    case ActionTypes::restart:
        if (m_songReady) {
            sendCommand(binding.tlConnect);
            reset();
        }
        break;
    case ActionTypes::universal:
        if (m_songReady)
            co_await universalAction();
        break;
    }
}

void SongPageManager::playPauseAction(CommandOrigin origin)
{
    if (!hasScrollInfo() || !m_s.autoScroll) {
        if (scrollDown(true))
            sendCommand(tlConnectPlayWord());
        return;
    }
    switch (m_status) {
    case ScrollStatus::ready:
        sendCommand(tlConnectPlayWord());
        if (origin != CommandOrigin::tlConnectPause) {
            m_position = m_song.headerHeight;
            startScroll();
        }
        break;
    case ScrollStatus::playing:
        sendCommand(tlConnectPauseWord());
        if (origin != CommandOrigin::tlConnectPlay)
            pauseScroll();
        break;
    case ScrollStatus::paused:
    case ScrollStatus::waiting:
        sendCommand(tlConnectPlayWord());
        if (origin != CommandOrigin::tlConnectPause)
            startScroll();
        break;
    case ScrollStatus::finished:
    case ScrollStatus::loading:
        break;
    }
}

QCoro::Task<> SongPageManager::universalAction()
{
    const bool leave = m_status == ScrollStatus::finished || (m_status == ScrollStatus::ready && m_song.isNonSong);
    if (leave) {
        co_await nextSong();
        co_return;
    }
    // Without scroll information (or automatic scrolling) there is nothing to start: a
    // single pedal pages through the song as play does, to "Finished" and then on.
    if (!hasScrollInfo() || !m_s.autoScroll) {
        playPauseAction(CommandOrigin::button);
        co_return;
    }
    switch (m_status) {
    case ScrollStatus::ready:
        m_position = m_song.headerHeight;
        sendCommand(tlConnectPlayWord());
        startScroll();
        break;
    case ScrollStatus::playing:
        sendCommand(tlConnectPauseWord());
        pauseScroll();
        break;
    case ScrollStatus::paused:
    case ScrollStatus::waiting:
        sendCommand(tlConnectPlayWord());
        startScroll();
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
    setScrollOffset(-1.0);
    setEntryIndex(index);
    const int generation = m_loadGeneration + 1;
    co_await loadSong(index);
    if (!self || generation != m_loadGeneration)
        co_return;
    setScrollOffset(0.0);
}

QCoro::Task<> SongPageManager::nextSong()
{
    if (m_entryIndex < m_setlist.items.size() - 1)
        co_await moveTo(m_entryIndex + 1, true);
}

QCoro::Task<> SongPageManager::previousSong()
{
    if (m_entryIndex > 0)
        co_await moveTo(m_entryIndex - 1, true);
}

QCoro::Task<> SongPageManager::goToSong(qint64 index)
{
    if (index >= 0 && index < m_setlist.items.size())
        co_await moveTo(index, true);
}

QCoro::Task<> SongPageManager::reloadSong()
{
    co_await moveTo(m_entryIndex, false);
}

QCoro::Task<> SongPageManager::loadAllSongs()
{
    m_globals.loadAllSongs();
    m_setlist = m_globals.currentList;
    // Made models are used only where their key still matches; missing neighbours follow.
    scheduleNeighbours();
    co_return;
}

qint64 SongPageManager::findSonginSetlist(qint64 songId) const
{
    const QList<SetlistItem>& items = m_globals.currentList.items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).songID == songId)
            return i;
    }
    return -1;
}

qint64 SongPageManager::findSonginAll(qint64 songId) const
{
    const QList<SetlistItem>& items = m_globals.allSongs.items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).songID == songId)
            return i;
    }
    return -1;
}

qint64 SongPageManager::findSongTitleInSetlist(const QString& title) const
{
    for (qsizetype i = 0; i < m_setlist.items.size(); ++i) {
        if (m_setlist.items.at(i).title == title)
            return i;
    }
    return -1;
}

QCoro::Task<qint64> SongPageManager::findSongFileNameInSetlist(QString name)
{
    co_return m_globals.findSongFileNameInSetlist(name);
}

QCoro::Task<qint64> SongPageManager::findSongFileNameInAll(QString name)
{
    co_return m_globals.findSongFileNameInAll(name);
}

// ---------------------------------------------------------------------------------------
// Overrides

void SongPageManager::setOverrides(int addTranspose, int capo)
{
    m_translator.setOverrides(addTranspose, capo);
}

void SongPageManager::clearOverrides()
{
    m_translator.clearOverrides();
}

int SongPageManager::getAddTranspose() const
{
    return m_translator.getAddTranspose();
}

int SongPageManager::getCapoOverride() const
{
    return m_translator.getCapoOverride();
}

} // namespace tavrine
