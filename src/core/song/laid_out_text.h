#pragma once

#include "core/song/screen_data.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>

class QPainter;

namespace tavrine {

// One styled text laid out once on a single line (no width limit, left to right, never
// wrapped). Painting draws the glyph runs kept from the layout and never measures again.
class LaidOutText {
public:
    // Every run in the same size, weight, slant and font; each run with its own colour.
    LaidOutText(const QList<ColoredText>& runs, int size, bool bold, bool italic, bool monospace);

    // The height of the laid-out line and its natural width, trailing blanks included.
    double height() const { return m_height; }
    double width() const { return m_width; }
    void draw(QPainter& painter, QPointF topLeft) const;

    const QList<ColoredText>& runs() const { return m_runs; }
    // "RobotoMono" or "Roboto": the family asked for (see promptFont for what is used).
    QString family() const;
    int size() const { return m_size; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool monospace() const { return m_monospace; }
    const QFont& font() const { return m_font; }

private:
    bool layOutPiece(const QList<ColoredText>& runs);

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

// Laid-out text of one colour (`createTP`).
std::shared_ptr<const LaidOutText> createTP(const QString& text, int size, const QColor& color, bool bold,
                                            bool italic, bool monospace);

} // namespace tavrine
