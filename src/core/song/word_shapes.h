#pragma once

#include "core/song/screen_data.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QTextLayout>
#include <optional>

namespace tavrine {

// Lays out `layout` the way every song text is laid out: one line without a width limit, left
// to right, never wrapped, trailing blanks counted. The line is invalid when Qt gives none.
QTextLine layOutOneLine(QTextLayout& layout);

// Coloured runs laid out on one line from x = 0, as one layout with a format range per run
// lays them out: the glyphs of each run (an empty run for a run without text), all in one
// font, and the line's width and height.
struct ShapedRuns {
    QList<QGlyphRun> glyphs;
    double width = 0;
    double height = 0;
};

// Shapes text word by word and keeps each word it shaped, for the texts of one thread.
//
// Shaping is most of what laying out a song costs (Roboto's kerning and composition lookups
// take about a microsecond a character), and a song says the same words again and again. Qt
// shapes each format range of a layout on its own and nothing joins across a blank but a
// kerning pair (Roboto kerns "T" and a blank either way), so a word with its trailing blanks,
// shaped together with the character after them, has the very glyphs and advances it has in
// the whole run. Only text this holds for is shaped here: characters of left-to-right scripts
// without combining marks, tabs, controls or surrogates, all in one font.
class WordShapes {
public:
    // `style` tells the fonts apart (a caller's number for the font's size, weight, slant and
    // family); nullopt when the runs must be laid out whole.
    std::optional<ShapedRuns> shape(const QList<ColoredText>& runs, const QFont& font, quint64 style);

    // The words kept, for every style.
    qsizetype size() const { return m_count; }

private:
    struct Word {
        // False for a word that shapes otherwise alone (in two fonts, or no line at all):
        // kept so that it is not shaped again only to be refused again.
        bool alone = true;
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        double advance = 0;
        double height = 0;
    };
    using Words = QHash<QString, Word>;

    // The word `text[from, to)` shaped with the character after it in its run; null when it
    // cannot be shaped on its own.
    const Word* word(const QString& text, qsizetype from, qsizetype to, const QFont& font, Words& words);

    QHash<quint64, Words> m_styles;
    qsizetype m_count = 0;
};

} // namespace tavrine
