#pragma once

#include "core/library/records.h"

#include <QHash>
#include <QString>

namespace tavrine {

class MemoryDatabaseHelper;
struct LibraryContent;

// Finds the songs of lists made from one library again in the library of a later import,
// which numbers its songs anew: each song entry is known by its song's file name.
class SongLookup {
public:
    // `before` is the library the lists were made from; `after` the store as it is now,
    // whose current source the lists belong to.
    SongLookup(const LibraryContent& before, const MemoryDatabaseHelper& after);

    // `list` with every song entry pointing at the same file's song of the new library, with
    // its title, artist, colour and energy; an entry whose file is no longer there becomes
    // the instruction "missing: <name>". Sections, instructions and the order stay.
    Setlist lookUpAgain(const Setlist& list) const;

private:
    QHash<qint64, QString> m_fileNameById;
    QHash<QString, Song> m_songByFileName;
};

} // namespace tavrine
