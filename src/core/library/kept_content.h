#pragma once

#include "core/library/memory_database.h"

namespace tavrine {

// Appends to `into` what `last` holds of the source `sourceId`: its songs, MIDI-only entries,
// setlists and books, numbered after the largest ids in `into`, with the entries of its
// setlists and books pointing at the songs' new ids. An import that cannot read a source's
// folder keeps that source's library of the last import this way.
void keepSourceContent(const LibraryContent& last, qint64 sourceId, LibraryContent& into);

} // namespace tavrine
