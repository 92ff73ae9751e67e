/*
 * Transposes chord texts by semitone arithmetic and table lookup. cTranspose splits a text into
 * single chords, hands back the ones that must stay as written, and breaks the rest into root,
 * quality, suffix and bass. transposeNote turns a note into its interval above the old key's root,
 * and spellNote reads the name at that interval from the new key's row, so a note keeps its place
 * in the key. The functions share only constant tables and patterns that are built on first use.
 */
#include "core/song/chords.h"

#include <QRegularExpression>
#include <array>

namespace tavrine {

namespace {

// Names that sound the same share a step, so "C#" and "Db" both give 1 and the spelling of the
// input plays no part in the result.
struct NoteStep {
    const char* name;
    int step;
};

// Looked up in this order; the first exact match gives the step.
constexpr std::array<NoteStep, 23> kNoteSteps{{
    {"C", 0},  {"C#", 1}, {"Db", 1},  {"D", 2},   {"D#", 3}, {"Eb", 3},  {"E", 4},  {"E#", 5},
    {"Fb", 4}, {"F", 5},  {"F#", 6},  {"Gb", 6},  {"G", 7},  {"G#", 8},  {"Ab", 8}, {"A", 9},
    {"A#", 10}, {"Bb", 10}, {"B", 11}, {"B#", 0}, {"Cb", 11}, {"H", 11}, {"H#", 0},
}};

using SpellingRow = std::array<const char*, 12>;

// The row is the semitone of the key's root, the column the interval above it: row 3 (Eb), column
// 7 gives "Bb".
constexpr std::array<SpellingRow, 12> kMajorSpelling{{
    {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},
    {"Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B", "C"},
    {"D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B", "C", "C#"},
    {"Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B", "C", "Db", "D"},
    {"E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#"},
    {"F", "F#", "G", "Ab", "A", "Bb", "B", "C", "Db", "D", "Eb", "E"},
    {"F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#", "E", "F"},
    {"G", "G#", "A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#"},
    {"Ab", "A", "Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G"},
    {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"},
    {"Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A"},
    {"B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#"},
}};

// Same layout as the major table. Rows 1, 3 and 8 start from C#, D# and G# here, where the major
// rows start from Db, Eb and Ab.
constexpr std::array<SpellingRow, 12> kMinorSpelling{{
    {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},
    {"C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "C"},
    {"D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B", "C", "C#"},
    {"D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D"},
    {"E", "F", "F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#"},
    {"F", "Gb", "G", "Ab", "A", "Bb", "B", "C", "Db", "D", "Eb", "E"},
    {"F#", "G", "G#", "A", "A#", "B", "C", "C#", "D", "D#", "E", "F"},
    {"G", "Ab", "A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#"},
    {"G#", "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G"},
    {"A", "Bb", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"},
    {"Bb", "B", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A"},
    {"B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#"},
}};

// The remainder of a negative number is negative in C++, so 12 is added and reduced again: -5
// gives 7.
int mod12(int value) { return ((value % 12) + 12) % 12; }

const QRegularExpression& severalChords()
{
    static const QRegularExpression re(QStringLiteral("[^ ]+( +[^ ]+)+"));
    return re;
}

const QRegularExpression& parenthesised()
{
    static const QRegularExpression re(QStringLiteral("^\\([^\\)]*\\)$"));
    return re;
}

// "N.C." (no chord) and its shorter spellings: a silence, never a C chord to transpose.
const QRegularExpression& noChord()
{
    static const QRegularExpression re(QStringLiteral("^N\\.?C\\.?$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Tests just the start of the text, so a degree with a suffix, such as "bVII7", counts as one.
const QRegularExpression& romanDegree()
{
    static const QRegularExpression re(QStringLiteral("^(#|b)?[iIvV]+"));
    return re;
}

const QRegularExpression& numberDegree()
{
    static const QRegularExpression re(QStringLiteral("^(#|b)?[1-7]"));
    return re;
}

// The captures are letter, accidental, quality, suffix and bass: "F#m7/C#" gives "F", "#", "m",
// "7" and "C#".
const QRegularExpression& chordPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "([A-H])(#|b)?(maj|M|m|min|\\+|-|dim|aug|0|5|h|5\\+)?([0-9a-z#^\\+-]*)?(?:/([A-H](?:#|b)?))?"));
    return re;
}

QString transposeNote(const QString& note, int keyStep, int newKeyStep, bool minor, bool german)
{
    // D in the key of G is 2 - 7 = -5, wrapped to 7; moved to the key of A, row 9, column 7 gives
    // "E".
    const int interval = mod12(findChordStep(note) - keyStep);
    QString result = spellNote(newKeyStep, interval, minor);
    if (german && result == QLatin1String("B"))
        result = QStringLiteral("H");
    return result;
}

// With no transposition only the name of the note B changes between English and German.
QString adaptB(const QString& text, bool german)
{
    // With `german`, "Bm/B" becomes "Hm/H" while "Bb" keeps its name; otherwise every leading H
    // turns into B.
    const QChar from = german ? QLatin1Char('B') : QLatin1Char('H');
    const QChar to = german ? QLatin1Char('H') : QLatin1Char('B');
    auto startsWithNote = [&](const QString& part) {
        return part.startsWith(from) && !(german && part.startsWith(QLatin1String("Bb")));
    };
    QString result = text;
    if (startsWithNote(result))
        result[0] = to;
    const qsizetype slash = result.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return result;
    const QString bass = result.mid(slash + 1).trimmed();
    if (!startsWithNote(bass))
        return result;
    return result.left(slash + 1) + to + bass.mid(1);
}

} // namespace

int findChordStep(const QString& name)
{
    for (const NoteStep& note : kNoteSteps) {
        if (name == QLatin1String(note.name))
            return note.step;
    }
    return -1;
}

QString spellNote(int keyStep, int interval, bool minor)
{
    const auto& table = minor ? kMinorSpelling : kMajorSpelling;
    // Wrapping comes before the cast, because a negative int cast to size_t would index far
    // outside the table.
    return QLatin1String(table[size_t(mod12(keyStep))][size_t(mod12(interval))]);
}

QString cTranspose(const QString& chord, int steps, const QString& key, bool german)
{
    // Each group goes through the whole function again. A group holds no space, so the recursion
    // cannot enter this branch a second time.
    if (severalChords().match(chord).hasMatch()) {
        QString result;
        QString group;
        for (const QChar c : chord) {
            if (c == QLatin1Char(' ')) {
                if (!group.isEmpty()) {
                    result += cTranspose(group, steps, key, german);
                    group.clear();
                }
                result += c;
            } else {
                group += c;
            }
        }
        if (!group.isEmpty())
            result += cTranspose(group, steps, key, german);
        return result;
    }

    const QString text = chord.trimmed();
    // The inner text is handled like any other chord, so "(N.C.)" comes back unchanged.
    if (parenthesised().match(text).hasMatch())
        return QLatin1Char('(') + cTranspose(text.mid(1, text.size() - 2), steps, key, german) + QLatin1Char(')');

    const QString songKey = key.isEmpty() ? QStringLiteral("C") : key;

    if (text.startsWith(QLatin1Char('*')))
        return text.mid(1).trimmed();

    // This has to precede the chord pattern, which is not anchored and would find the "C" inside
    // "N.C.".
    if (noChord().match(text).hasMatch() || romanDegree().match(text).hasMatch() ||
        numberDegree().match(text).hasMatch())
        return text;

    // The tables are skipped here because they would respell chords that do not move: "Db" in C
    // major would come back as "C#".
    if (steps == 0)
        return adaptB(text, german);

    // The trailing "m" or "-" is cut off before the lookup, so "F#m" gives step 6 and the minor
    // table. An unknown root falls back to A for minor and to C for major.
    bool minor = false;
    int keyStep = 0;
    if (songKey.endsWith(QLatin1Char('m')) || songKey.endsWith(QLatin1Char('-'))) {
        minor = true;
        keyStep = findChordStep(songKey.left(songKey.size() - 1));
        if (keyStep < 0)
            keyStep = 9;
    } else {
        keyStep = findChordStep(songKey);
        if (keyStep < 0)
            keyStep = 0;
    }
    // `steps` may be negative or larger than an octave; the sum is wrapped to a table row.
    const int newKeyStep = mod12(steps + keyStep);

    const QRegularExpressionMatch match = chordPattern().match(text);
    if (!match.hasMatch())
        return text;

    // "F#m7/C#" in D, two steps up: the intervals 4 and 11 are read from the E row, giving
    // "G#m7/D#". Quality and suffix are copied as they stand.
    QString result = transposeNote(match.captured(1) + match.captured(2), keyStep, newKeyStep, minor, german);
    result += match.captured(3);
    result += match.captured(4);
    const QString bass = match.captured(5);
    if (!bass.isEmpty())
        result += QLatin1Char('/') + transposeNote(bass, keyStep, newKeyStep, minor, german);
    return result;
}

} // namespace tavrine
