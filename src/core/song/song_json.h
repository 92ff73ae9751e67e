#pragma once

#include "core/util/json.h"

namespace tavrine {

class PrompterSong;
struct Translation;

// The screen model as JSON, in a stable key order: what the song-file checker prints and
// what the golden files of the translator hold. Reals are rounded to three decimals;
// colours are "#AARRGGBB".
Json songToJson(const PrompterSong& song);
// The model plus the file's duration, key, capo, transposition, its marks as read and the
// problems found.
Json translationToJson(const Translation& translation);

} // namespace tavrine
