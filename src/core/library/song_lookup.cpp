/*
 * Carries song entries from an old library's ids to a new one's in two hash steps, id to file name
 * and file name to song, using tables the constructor fills once with copies.
 */
#include "core/library/song_lookup.h"

#include "core/library/memory_database.h"
#include "core/library/user_setlists.h"

namespace tavrine {

namespace {
QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: "a.b.txt" gives "a.b", while ".txt" stays whole.
    return dot > 0 ? fileName.left(dot) : fileName;
}
} // namespace

SongLookup::SongLookup(const LibraryContent& before, const MemoryDatabaseHelper& after)
{
    for (const Song& song : before.songs)
        m_fileNameById.insert(song.id, song.fileName);
    const qint64 source = after.getCurrentSourceID();
    for (const Song& song : after.content().songs) {
        // The first of equal names, as the import's own lookups take it.
        if (song.sourceID == source && !m_songByFileName.contains(song.fileName))
            m_songByFileName.insert(song.fileName, song);
    }
}

Setlist SongLookup::lookUpAgain(const Setlist& list) const
{
    Setlist again = list.copyWithoutItems();
    again.items.reserve(list.items.size());
    for (SetlistItem item : list.items) {
        const auto fileName = m_fileNameById.constFind(item.songID);
        // A song entry whose id the old library did not hold passes through unchanged, old songID
        // included.
        if (item.type == ItemType::song && fileName != m_fileNameById.cend()) {
            const auto song = m_songByFileName.constFind(*fileName);
            if (song == m_songByFileName.cend()) {
                // Only type, songID, title and subtitle change here; the entry keeps its colour
                // and energy.
                item.type = ItemType::instruction;
                item.songID = -1;
                item.title = missingSongTitle(withoutExtension(*fileName));
                item.subtitle.clear();
            } else {
                item.songID = song->id;
                item.title = song->title;
                item.subtitle = song->artist;
                item.color = song->color;
                item.energy = song->energy;
            }
        }
        // Appending directly, not through addItem, keeps the given order whatever the seqNo
        // values.
        again.items.append(std::move(item));
    }
    return again;
}

} // namespace tavrine
