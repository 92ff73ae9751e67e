#pragma once

#include <QString>

namespace tavrine {

// The semitone of a note name above C (C = 0 … B = 11, German H = 11), or -1 for any other
// text. The comparison is exact: case matters and no blanks are allowed.
int findChordStep(const QString& name);

// The name of the note `interval` semitones above the root of a key, spelled for that key.
// `keyStep` and `interval` must lie in 0…11.
QString spellNote(int keyStep, int interval, bool minor);

// The text to draw for a chord written between brackets: transposed by `steps` semitones,
// spelled for the song's key after transposition, with the note B named H when `german`.
// Several chords separated by blanks keep their spacing; "(…)" keeps its parentheses;
// "*text" is a literal remark; "N.C." (no chord) and degrees (iv, b7, …) are never transposed.
QString cTranspose(const QString& chord, int steps, const QString& key, bool german);

} // namespace tavrine
