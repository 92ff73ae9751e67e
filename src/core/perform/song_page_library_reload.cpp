#include "core/perform/song_page_logic.h"

#include "core/state/global_data_manager.h"
#include "core/util/clock.h"

#include <QCoroSignal>
#include <QPointer>

#include <algorithm>

namespace tavrine {

QCoro::Task<> SongPageManager::showLibraryAgain(Setlist list)
{
    // A list of another length is not this page's list looked up again.
    if (!m_pageOpen || list.items.size() != m_setlist.items.size())
        co_return;
    m_setlist = std::move(list);
    // Their keys name the songs by the old numbers, and their files may have changed too.
    dropNeighbours();
    scheduleNeighbours();
    // A load under way reads the file as it is now; an entry that is not a song has no file,
    // and a song whose file went keeps what it shows.
    if (!m_songReady || !m_songKey || m_entryIndex < 0 || m_entryIndex >= m_setlist.items.size())
        co_return;
    const SetlistItem item = m_setlist.items.at(m_entryIndex);
    if (item.type != ItemType::song)
        co_return;
    ModelKey key = modelKey(item, m_globals.getSongLines(item.songID), m_translator.getAddTranspose(),
                            m_translator.getCapoOverride());
    ModelKey shown = *m_songKey;
    shown.songId = key.songId;
    if (shown == key) {
        m_songKey = std::move(key);
        co_return;
    }

    QPointer<SongPageManager> self(this);
    const int generation = m_loadGeneration;
    while (m_translating) {
        co_await qCoro(this, &SongPageManager::translationEnded);
        if (!self || generation != m_loadGeneration)
            co_return;
    }
    m_translating = true;
    QCoro::Task<std::optional<PrompterSong>> making = makeModel(key, false);
    std::optional<PrompterSong> made = co_await making;
    if (!self || !made)
        co_return;
    ++m_translationsRun;
    m_translating = false;
    Q_EMIT translationEnded();
    // A list move during the translation shows its own song.
    if (generation != m_loadGeneration || !m_pageOpen)
        co_return;

    m_song = std::move(*made);
    m_song.isNonSong = false;
    m_songKey = std::move(key);
    Q_EMIT songGeometryChanged();
    // The same place, within the new song; a finished song stays at its end. The time of the
    // last advance stays too, so scrolling goes on without a jump.
    const double end = std::max(0.0, endPosition());
    m_position = m_status == ScrollStatus::finished ? end : std::min(m_position, end);
    setScrollPosition(m_lastUpdateMs);
    updateTitle();
    Q_EMIT songRemade();
}

} // namespace tavrine
