#include "core/perform/song_page_logic.h"

#include "core/state/global_data_manager.h"
#include "core/util/clock.h"

#include <QPointer>


namespace tavrine {

QCoro::Task<> SongPageManager::showLibraryAgain(Setlist list)
{
    // A list of another length is not this page's list looked up again.
    if (!m_pageOpen || list.items.size() != m_queue.size())
        co_return;
    m_queue.setList(std::move(list));
    // Their keys name the songs by the old numbers, and their files may have changed too.
    m_neighbours.drop();
    m_neighbours.schedule();
    // A load under way reads the file as it is now; an entry that is not a song has no file,
    // and a song whose file went keeps what it shows.
    if (!m_songReady || !m_songKey || !m_queue.contains(m_queue.position()))
        co_return;
    const SetlistItem item = m_queue.at(m_queue.position());
    if (item.type != ItemType::song)
        co_return;
    ModelKey key = m_loader.keyFor(item, viewSize(), true);
    ModelKey shown = *m_songKey;
    shown.songId = key.songId;
    if (shown == key) {
        m_songKey = std::move(key);
        co_return;
    }

    QPointer<SongPageManager> self(this);
    const int generation = m_loadGeneration;
    // A list move during the translation shows its own song.
    const auto stillWanted = [this, self, generation] {
        return self && generation == m_loadGeneration && m_pageOpen;
    };
    std::optional<PrompterSong> made = co_await m_loader.translateForLoad(key, stillWanted);
    if (!made || !stillWanted())
        co_return;

    m_songKey = std::move(key);
    m_scroll.replaceSong(std::move(*made));
    Q_EMIT songGeometryChanged();
    updateTitle();
    Q_EMIT songRemade();
}

} // namespace tavrine
