#pragma once

// The directive names that songs written for other ChordPro programs use, beyond the ones
// this program has always had its own meaning for.

#include <QString>
#include <optional>

namespace tavrine {

// "start_of_X"/"end_of_X" and their short forms ("sov", "eob", "sog", …).
struct EnvironmentEdge {
    bool start = true;
    QString environment; // "chorus", "verse", "tab", "grid", "abc", or any other name
};

// The environment a name opens or closes; nothing for any other name.
std::optional<EnvironmentEdge> environmentEdge(const QString& name);

// Music notation (abc, lilypond, svg) and text blocks: their bodies are never shown as lyrics.
bool isNotationEnvironment(const QString& environment);

// Layout directives of printed songbooks (pages, columns, chord diagrams, fonts, sizes and
// colours): read and left without effect on a scrolling screen.
bool isIgnoredOnStage(const QString& name);

// Names that only describe the song (composer, album, …): kept, never shown.
bool isMetaName(const QString& name);

// The names that "{meta: name value}" may give for "{name: value}": the meta names and the
// song's own header values (title, artist, key, tempo, …).
bool standsForDirective(const QString& name);

// The beats per bar of a time signature ("3/4", "6/8"); nothing for any other text.
std::optional<int> timeSignatureBeats(const QString& value);

} // namespace tavrine
