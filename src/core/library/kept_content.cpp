#include "core/library/kept_content.h"

#include <QHash>

#include <algorithm>

namespace tavrine {

namespace {

template <typename Record>
qint64 largestId(const QList<Record>& records)
{
    qint64 largest = 0;
    for (const Record& record : records)
        largest = std::max(largest, record.id);
    return largest;
}

// Copies the lists of the source, each with a new id that its entries follow; song entries
// point at the songs' new ids (none when the song is not kept, which a store never holds).
void keepLists(const QList<Setlist>& last, qint64 sourceId, const QHash<qint64, qint64>& songIds, QList<Setlist>& into)
{
    qint64 nextId = largestId(into);
    for (const Setlist& list : last) {
        if (list.sourceID != sourceId)
            continue;
        Setlist kept = list;
        kept.id = ++nextId;
        for (SetlistItem& item : kept.items) {
            item.setlistID = kept.id;
            if (item.type == ItemType::song)
                item.songID = songIds.value(item.songID, -1);
        }
        into.append(kept);
    }
}

} // namespace

void keepSourceContent(const LibraryContent& last, qint64 sourceId, LibraryContent& into)
{
    QHash<qint64, qint64> songIds;
    qint64 nextSongId = largestId(into.songs);
    for (const Song& song : last.songs) {
        if (song.sourceID != sourceId)
            continue;
        Song kept = song;
        kept.id = ++nextSongId;
        songIds.insert(song.id, kept.id);
        into.songs.append(kept);
    }
    qint64 nextNonSongId = largestId(into.nonSongs);
    for (const NonSong& nonSong : last.nonSongs) {
        if (nonSong.sourceID != sourceId)
            continue;
        NonSong kept = nonSong;
        kept.id = ++nextNonSongId;
        into.nonSongs.append(kept);
    }
    keepLists(last.setlists, sourceId, songIds, into.setlists);
    keepLists(last.books, sourceId, songIds, into.books);
}

} // namespace tavrine
