#pragma once

#include "core/song/screen_data.h"
#include "core/song/word_shapes.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>

class QPainter;

namespace tavrine {

class ThreadFonts;

// One styled text laid out once on a single line (no width limit, left to right, never
// wrapped). Painting draws the glyph runs kept from the layout and never measures again.
class LaidOutText {
public:
    // Every run in the same size, weight, slant and font; each run with its own colour.
    // With `words`, text that can be is shaped word by word through them (see WordShapes).
    LaidOutText(const QList<ColoredText>& runs, int size, bool bold, bool italic, bool monospace,
                WordShapes* words = nullptr);

    // The height of the laid-out line and its natural width, trailing blanks included.
    double height() const { return m_height; }
    double width() const { return m_width; }
    void draw(QPainter& painter, QPointF topLeft) const;
    // A copy whose glyphs are drawn with this thread's fonts (see ThreadFonts); null when one
    // of its fonts has no twin here.
    std::shared_ptr<const LaidOutText> withFontsOf(ThreadFonts& fonts) const;

    const QList<ColoredText>& runs() const { return m_runs; }
    // "RobotoMono" or "Roboto": the family asked for (see promptFont for what is used).
    QString family() const;
    int size() const { return m_size; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool monospace() const { return m_monospace; }
    const QFont& font() const { return m_font; }

private:
    bool layOutPiece(const QList<ColoredText>& runs, WordShapes* words);
    void appendGlyphs(QGlyphRun glyphs, const QColor& color);

    struct ColoredGlyphs {
        QGlyphRun glyphs;
        QColor color;
    };

    QList<ColoredText> m_runs;
    int m_size;
    bool m_bold;
    bool m_italic;
    bool m_monospace;
    QFont m_font;
    double m_height = 0;
    double m_width = 0;
    QList<ColoredGlyphs> m_glyphs;
};

// Glyphs shaped on a worker thread name the worker's font engines, which that thread goes on
// using for the next song; drawing them elsewhere at the same moment would share an engine's
// glyph caches between two threads. The twin of such a font is the same face at the same
// size opened on the calling thread, whose glyph indices are the same.
class ThreadFonts {
public:
    // The twin on the calling thread of `font`, a face that glyphs were shaped with in
    // `shapedWith`; an invalid raw font when none matches it exactly (face, style and size).
    QRawFont twin(const QRawFont& font, const QFont& shapedWith);

private:
    QHash<QString, QRawFont> m_twins;
};

// Laid-out texts of one translation, each made once: a song repeats its chords, its blank
// lines and often whole lines of a chorus, and shaping the same text again for every
// repeat is most of what laying out a song costs. Shared results are safe to hand out
// because a laid-out text never changes.
class LayoutCache {
public:
    // `words` shapes the texts word by word; a store of the cache's own without it.
    explicit LayoutCache(std::shared_ptr<WordShapes> words = std::make_shared<WordShapes>()) : m_words(std::move(words)) {}

    std::shared_ptr<const LaidOutText> layOut(const QList<ColoredText>& runs, int size, bool bold, bool italic,
                                              bool monospace);

private:
    QHash<QString, std::shared_ptr<const LaidOutText>> m_layouts;
    // Its texts are shaped word by word, each word of the song once.
    std::shared_ptr<WordShapes> m_words;
};

// Laid-out text of one colour (`createTP`).
std::shared_ptr<const LaidOutText> createTP(const QString& text, int size, const QColor& color, bool bold,
                                            bool italic, bool monospace);

} // namespace tavrine
