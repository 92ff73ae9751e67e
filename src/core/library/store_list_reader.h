#pragma once

#include "core/library/records.h"
#include "core/util/result.h"

#include <QList>
#include <QString>

namespace tavrine {

// Reads one store file of the library (a JSON list of records) into `list`; a missing or
// empty file is an empty list. A file that is not a list of valid records leaves `list` empty
// and says what is wrong and where: the file, then the position of the first bad entry.
// Defined for the store's record types: Source, Song, NonSong and Setlist.
template <typename T>
Status loadStoreList(const QString& folder, const QString& fileName, QList<T>& list);

} // namespace tavrine
