#include "core/song/word_shapes.h"

#include <QTextOption>

namespace tavrine {

namespace {

// A word longer than this is laid out with its line: nobody repeats it, and keeping it would
// let one hostile line fill the store.
constexpr qsizetype kLongestWord = 64;
// The store starts again past this many words (a few hundred bytes each).
constexpr qsizetype kMostWords = 8192;

// Whether `c` is shaped alike alone and in its line: left to right, a script that shapes each
// word apart, neither a combining mark (which would join the blank before it) nor a tab,
// control, format character or half of a surrogate pair.
bool shapesOnItsOwn(QChar c)
{
    if (c == QLatin1Char(' '))
        return true;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
        return false;
    default:
        break;
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

} // namespace

QTextLine layOutOneLine(QTextLayout& layout)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // No width limit: the line is as long as its text.
        line.setLineWidth(1.0e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return line;
}

std::optional<ShapedRuns> WordShapes::shape(const QList<ColoredText>& runs, const QFont& font, quint64 style)
{
    if (m_count > kMostWords) {
        m_styles.clear();
        m_count = 0;
    }
    Words& words = m_styles[style];
    ShapedRuns shaped;
    shaped.height = -1;
    QRawFont lineFont;
    for (const ColoredText& run : runs) {
        const QString& text = run.text;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = from;
            while (to < text.size() && text[to] != QLatin1Char(' '))
                ++to;
            while (to < text.size() && text[to] == QLatin1Char(' '))
                ++to;
            const Word* found = word(text, from, to, font, words);
            if (!found)
                return std::nullopt;
            // Another height or font means a fallback font: the line's ascent is the largest
            // of its fonts', which no word alone knows.
            if (shaped.height >= 0 && found->height != shaped.height)
                return std::nullopt;
            shaped.height = found->height;
            if (!found->glyphs.isEmpty()) {
                if (lineFont.isValid() && found->font != lineFont)
                    return std::nullopt;
                lineFont = found->font;
            }
            glyphs += found->glyphs;
            for (const QPointF& position : found->positions)
                positions.append(QPointF(position.x() + shaped.width, position.y()));
            shaped.width += found->advance;
            from = to;
        }
        QGlyphRun glyphRun;
        if (!glyphs.isEmpty()) {
            glyphRun.setRawFont(lineFont);
            glyphRun.setGlyphIndexes(glyphs);
            glyphRun.setPositions(positions);
        }
        shaped.glyphs.append(glyphRun);
    }
    // Nothing to shape: an empty line takes its height from the layout.
    if (shaped.height < 0)
        return std::nullopt;
    return shaped;
}

const WordShapes::Word* WordShapes::word(const QString& text, qsizetype from, qsizetype to, const QFont& font,
                                         Words& words)
{
    const qsizetype length = to - from;
    if (length > kLongestWord)
        return nullptr;
    // The character after the word's blanks joins the key: a kerning pair with it changes the
    // advance of the last blank.
    const qsizetype keyLength = to < text.size() ? length + 1 : length;
    const QString key = text.mid(from, keyLength);
    if (const auto known = words.constFind(key); known != words.cend())
        return known->alone ? &*known : nullptr;
    for (const QChar c : key) {
        if (!shapesOnItsOwn(c))
            return nullptr;
    }
    QTextLayout layout(key, font);
    const QTextLine line = layOutOneLine(layout);
    const QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns(0, int(length)) : QList<QGlyphRun>();
    Word shaped;
    ++m_count;
    if (!line.isValid() || runs.size() > 1) {
        shaped.alone = false;
        words.insert(key, std::move(shaped));
        return nullptr;
    }
    if (!runs.isEmpty()) {
        shaped.font = runs.first().rawFont();
        shaped.glyphs = runs.first().glyphIndexes();
        shaped.positions = runs.first().positions();
    }
    shaped.advance = line.cursorToX(int(length));
    shaped.height = line.height();
    return &*words.insert(key, std::move(shaped));
}

} // namespace tavrine
