/*
 * Builds and draws the prompter's model of a song. Styled text is shaped into positioned glyph
 * runs, blocks pair a chord with its text, lines measure their blocks, and the song stacks the
 * lines vertically. A painter then picks the lines that meet the view and draws them from the
 * stored glyphs. Sizes flow upwards, so blocks must be set before a line is measured, and lines
 * measured before the song is positioned; running time in turn relies on the song height found
 * there. Laid-out texts are shared between blocks and replaced, not altered, when a song moves to
 * another thread's fonts.
 */
#include "core/song/screen_data.h"

#include "core/profile/settings.h"
#include "core/song/color.h"
#include "core/song/fonts.h"
#include "core/song/laid_out_text.h"
#include "core/song/word_shapes.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrine {

// ---- LaidOutText

namespace {

// QTextLine::glyphRuns(from, length) walks every item of its line, so asking it once per
// coloured run costs the number of runs times the length of the line: a line of hostile
// highlights (">ab<cd" thousands of times) would freeze the song page. A line with more runs
// is laid out in pieces of this many runs, each placed where the one before it ends, which
// keeps the cost linear; shaping across the seams of such a line is the only thing lost.
constexpr qsizetype kRunsPerLayout = 32;

} // namespace

LaidOutText::LaidOutText(const QList<ColoredText>& runs, int size, bool bold, bool italic, bool monospace,
                         WordShapes* words)
    : m_runs(runs), m_size(size), m_bold(bold), m_italic(italic), m_monospace(monospace),
      m_font(promptFont(monospace, size, bold, italic))
{
    // The second condition lets an empty list through once, so it still goes through layout. 70
    // runs become pieces of 32, 32 and 6; if one fails, the pieces before it stay.
    for (qsizetype first = 0; first < runs.size() || first == 0; first += kRunsPerLayout) {
        if (!layOutPiece(runs.mid(first, kRunsPerLayout), words))
            return;
    }
}

// Lays out `runs` on one line after the pieces before it; false when Qt gives no line.
bool LaidOutText::layOutPiece(const QList<ColoredText>& runs, WordShapes* words)
{
    // The size sits above three flag bits, so different styles give different numbers: size 20,
    // bold and monospace is 160 + 4 + 1 = 165.
    const quint64 style = quint64(m_size) << 3 | quint64(m_bold) << 2 | quint64(m_italic) << 1 | quint64(m_monospace);
    // Word shaping is tried first; without a store, or when it declines these runs, the whole
    // piece goes through QTextLayout below.
    if (std::optional<ShapedRuns> shaped = words ? words->shape(runs, m_font, style) : std::nullopt) {
        for (qsizetype i = 0; i < runs.size(); ++i)
            appendGlyphs(shaped->glyphs.at(i), runs.at(i).color);
        m_height = std::max(m_height, shaped->height);
        // Widened only after the glyphs are appended, because appendGlyphs shifts them by the
        // width reached so far.
        m_width += shaped->width;
        return true;
    }

    QString whole;
    QList<QTextLayout::FormatRange> formats;
    for (const ColoredText& run : runs) {
        QTextLayout::FormatRange range;
        // Ranges count UTF-16 units in the joined string: runs "ab" and "cde" start at 0 and 2,
        // with lengths 2 and 3.
        range.start = int(whole.size());
        range.length = int(run.text.size());
        range.format.setForeground(run.color);
        formats.append(range);
        whole += run.text;
    }
    QTextLayout layout(whole, m_font);
    layout.setFormats(formats);
    const QTextLine line = layOutOneLine(layout);
    if (!line.isValid())
        return false;
    // Keep the glyphs of each coloured run with its colour: painting then only places them.
    for (const QTextLayout::FormatRange& range : formats) {
        if (range.length == 0)
            continue;
        const QColor color = range.format.foreground().color();
        for (const QGlyphRun& glyphs : line.glyphRuns(range.start, range.length))
            appendGlyphs(glyphs, color);
    }
    m_height = std::max(m_height, line.height());
    m_width += line.horizontalAdvance();
    return true;
}

// Keeps `glyphs`, laid out from x = 0, placed after the pieces laid out so far.
void LaidOutText::appendGlyphs(QGlyphRun glyphs, const QColor& color)
{
    if (glyphs.isEmpty())
        return;
    // With 120 pixels laid out already, a glyph at x = 5 of this piece moves to 125. The first
    // piece needs no shift.
    if (m_width != 0) {
        QList<QPointF> positions = glyphs.positions();
        for (QPointF& position : positions)
            position.rx() += m_width;
        glyphs.setPositions(positions);
    }
    m_glyphs.append({glyphs, color});
}

QString LaidOutText::family() const
{
    return m_monospace ? QLatin1String(kMonoFamily) : QLatin1String(kProseFamily);
}

// The glyph positions are relative to the whole line, so each run is drawn from the same point.
// The painter's pen is left in the last run's colour.
void LaidOutText::draw(QPainter& painter, QPointF topLeft) const
{
    for (const ColoredGlyphs& run : m_glyphs) {
        painter.setPen(run.color);
        painter.drawGlyphRun(topLeft, run.glyphs);
    }
}

// Only the copy's glyph runs get new fonts; the positions, sizes and this object stay as they
// were. A copy switched halfway is dropped when a twin is missing.
std::shared_ptr<const LaidOutText> LaidOutText::withFontsOf(ThreadFonts& fonts) const
{
    auto copy = std::make_shared<LaidOutText>(*this);
    for (ColoredGlyphs& run : copy->m_glyphs) {
        const QRawFont twin = fonts.twin(run.glyphs.rawFont(), m_font);
        if (!twin.isValid())
            return nullptr;
        run.glyphs.setRawFont(twin);
    }
    return copy;
}

// ---- ThreadFonts

QRawFont ThreadFonts::twin(const QRawFont& font, const QFont& shapedWith)
{
    if (!font.isValid())
        return {};
    // The face is part of the key because one requested font can yield several, through fallbacks
    // for characters it lacks.
    const QString key = shapedWith.key() + QLatin1Char('\x1f') + font.familyName() + QLatin1Char('\x1f') +
                        font.styleName();
    if (const auto found = m_twins.constFind(key); found != m_twins.cend())
        return *found;
    // The font the text was shaped with, narrowed to the face that gave these glyphs (the
    // font itself, or a fallback for characters it lacks), keeps every rendering setting.
    QFont wanted = shapedWith;
    wanted.setFamilies({font.familyName()});
    QRawFont twin = QRawFont::fromFont(wanted);
    // Glyph indices mean the same only in the same face at the same size.
    const bool same = twin.isValid() && twin.familyName() == font.familyName() &&
                      twin.styleName() == font.styleName() && twin.pixelSize() == font.pixelSize();
    if (!same)
        twin = QRawFont();
    // A failed match is stored as an invalid font as well, so the next request for it returns at
    // once without opening the face again.
    m_twins.insert(key, twin);
    return twin;
}

// ---- LayoutCache

std::shared_ptr<const LaidOutText> LayoutCache::layOut(const QList<ColoredText>& runs, int size, bool bold,
                                                       bool italic, bool monospace)
{
    // The key spells out everything that affects the result: size 24, bold and monospace starts
    // "24b-m", followed by each run's colour and text. The same words in another colour are
    // therefore a separate entry.
    QString key = QString::number(size) + QLatin1Char(bold ? 'b' : '-') + QLatin1Char(italic ? 'i' : '-') +
                  QLatin1Char(monospace ? 'm' : '-');
    for (const ColoredText& run : runs)
        key += QLatin1Char('\x1f') + QString::number(run.color.rgba64(), 16) + QLatin1Char(':') + run.text;
    // A reference into the hash, null on first use and filled in place. It stays valid because
    // constructing the text does not touch m_layouts.
    std::shared_ptr<const LaidOutText>& layout = m_layouts[key];
    if (!layout)
        layout = std::make_shared<const LaidOutText>(runs, size, bold, italic, monospace, m_words.get());
    return layout;
}

std::shared_ptr<const LaidOutText> createTP(const QString& text, int size, const QColor& color, bool bold,
                                            bool italic, bool monospace)
{
    return std::make_shared<const LaidOutText>(QList<ColoredText>{{text, color}}, size, bold, italic, monospace);
}

// ---- PrompterBlock

void PrompterBlock::setText(const QString& newText, int size, bool bold, bool italic, const QColor& color)
{
    // Returning early keeps whatever text the block had; an empty string does not clear it.
    if (newText.isEmpty())
        return;
    hasText = true;
    text = newText;
    textPainter = createTP(newText, size, color, bold, italic, false);
    updateSize();
}

void PrompterBlock::setChord(const QString& newChord, bool bold, const QColor& color, bool monospace, int size,
                            LayoutCache* cache)
{
    if (newChord.isEmpty())
        return;
    hasChord = true;
    chord = newChord;
    // The blank goes only into the layout, and so into the block's width; `chord` keeps the bare
    // name.
    const QList<ColoredText> runs{{newChord + QLatin1Char(' '), color}};
    chordPainter = cache ? cache->layOut(runs, size, bold, false, monospace)
                         : std::make_shared<const LaidOutText>(runs, size, bold, false, monospace);
    updateSize();
}

void PrompterBlock::setTextMultiColor(const QList<ColoredText>& runs, bool bold, bool monospace, int size,
                                     LayoutCache* cache)
{
    if (runs.isEmpty() || (runs.size() == 1 && runs.first().text.isEmpty()))
        return;
    hasText = true;
    text.clear();
    for (const ColoredText& run : runs)
        text += run.text;
    textPainter = cache ? cache->layOut(runs, size, bold, false, monospace)
                        : std::make_shared<const LaidOutText>(runs, size, bold, false, monospace);
    updateSize();
}

// Heights are rounded up and added, while the width is the larger of the two and stays fractional.
// Text of 23.4 under a chord of 18.2 gives 24 + 19 = 43. The setters call this after replacing a
// layout.
void PrompterBlock::updateSize()
{
    textHeight = chordHeight = height = width = 0;
    if (hasText && textPainter) {
        textHeight = std::ceil(textPainter->height());
        height = textHeight;
        width = textPainter->width();
    }
    if (hasChord && chordPainter) {
        chordHeight = std::ceil(chordPainter->height());
        height += chordHeight;
        width = std::max(width, chordPainter->width());
    }
}

// lineChordHeight is the line's tallest chord, not this block's own, so texts share one top edge
// even where a block has no chord.
void PrompterBlock::paint(QPainter& canvas, double x, double y, double lineChordHeight) const
{
    if (hasChord && chordPainter)
        chordPainter->draw(canvas, QPointF(x, y));
    if (hasText && textPainter)
        textPainter->draw(canvas, QPointF(x, y + lineChordHeight));
}

// ---- PrompterLine

void PrompterLine::paint(QPainter& canvas, double x, double yPos, bool isDark) const
{
    if (isPicture) {
        canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        canvas.drawImage(QPointF(x, yPos), isDark ? image : invertedImage);
        return;
    }
    double left = x;
    for (const PrompterBlock& block : blocks) {
        block.paint(canvas, left, yPos, chordHeight);
        left += block.width;
    }
}

// Chord and text heights are maximised separately: a block with chord 19 and text 24 beside one
// with text 26 makes a line of 19 + 26 = 45. The widths are summed, matching how paint advances.
// Blocks must already have their sizes.
void PrompterLine::measureLyrics(int size, LayoutCache* cache)
{
    chordHeight = 0;
    width = 0;
    isEmpty = true;
    double textHeight = 0;
    for (const PrompterBlock& block : blocks) {
        if (block.hasChord)
            chordHeight = std::max(chordHeight, block.chordHeight);
        if (block.hasText)
            textHeight = std::max(textHeight, block.textHeight);
        if (block.hasText || block.hasChord)
            isEmpty = false;
        width += block.width;
    }
    // The blank serves only as a measure and is not added to the blocks, so the line keeps width 0
    // and draws nothing.
    if (isEmpty) {
        PrompterBlock blank;
        blank.setTextMultiColor({{QStringLiteral(" "), defaultGrey()}}, false, false, size, cache);
        textHeight = blank.textHeight;
    }
    height = chordHeight + textHeight;
}

// The sizes are copied from the block as it is now; changing the block later does not resize the
// line.
PrompterLine PrompterLine::singleBlock(const PrompterBlock& block, bool centered)
{
    PrompterLine line;
    line.addBlock(block);
    line.height = block.height;
    line.width = block.width;
    line.isEmpty = false;
    line.centered = centered;
    return line;
}

PrompterLine PrompterLine::picture(const QImage& image)
{
    PrompterLine line;
    line.isPicture = true;
    line.isEmpty = false;
    line.image = image;
    // Inverting works on pixel values: in a palette image (what PNG optimisers write) those
    // are colour indices, and flipping them garbles the picture. In 32 bits they are colours.
    line.invertedImage = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Flips the colour channels only and leaves alpha alone, so transparent parts stay
    // transparent.
    line.invertedImage.invertPixels();
    line.height = image.height();
    line.width = image.width();
    return line;
}

// ---- PrompterSong

void PrompterSong::calcPositions(double lineSpacing)
{
    // Heights 40 and 30 with a spacing of 10 put the lines at 5 and 55 and make the song 95 high.
    // Call again after any line's height changes.
    double y = 5;
    for (PrompterLine& line : lines) {
        line.y = y;
        y += line.height + lineSpacing;
    }
    height = y;
}

bool PrompterSong::adoptFontsOf(ThreadFonts& fonts)
{
    // Texts shared between blocks (the cache's repeats) are moved once and stay shared.
    QHash<const LaidOutText*, std::shared_ptr<const LaidOutText>> moved;
    auto move = [&](const std::shared_ptr<const LaidOutText>& text) -> std::shared_ptr<const LaidOutText> {
        if (!text)
            return text;
        // Keyed by the old text's address, which cannot be reused meanwhile: `lines` holds the old
        // texts until the swap at the end.
        std::shared_ptr<const LaidOutText>& twin = moved[text.get()];
        if (!twin)
            twin = text->withFontsOf(fonts);
        return twin;
    };
    // Work happens on a copy, so returning false halfway leaves the song as it was.
    QList<PrompterLine> adopted = lines;
    for (PrompterLine& line : adopted) {
        for (PrompterBlock& block : line.blocks) {
            block.textPainter = move(block.textPainter);
            block.chordPainter = move(block.chordPainter);
            if ((block.hasText && !block.textPainter) || (block.hasChord && !block.chordPainter))
                return false;
        }
    }
    lines = std::move(adopted);
    return true;
}

// Needs `height` from calcPositions, since the last speed runs up to it. Speed 20 from 5 and speed
// 50 from 405 in a song 905 high take 400 / 20 + 500 / 50 = 30 seconds; a pause of 8 makes 38.
int PrompterSong::runningSeconds() const
{
    if (!hasScrollInfo)
        return 0;
    double seconds = 0;
    for (qsizetype i = 0; i < scrolls.size(); ++i) {
        // Each speed holds up to the next entry; the last one to the end of the song.
        const ScrollEntry& entry = scrolls.at(i);
        const double until = i + 1 < scrolls.size() ? scrolls.at(i + 1).position : height;
        // Skips entries that are out of order or beyond the end, and keeps a zero speed out of the
        // division.
        if (until > entry.position && entry.speed > 0)
            seconds += (until - entry.position) / entry.speed;
    }
    for (const PauseEntry& pause : pauses) {
        if (pause.seconds > 0)
            seconds += pause.seconds;
    }
    // Capped before the conversion, because a tiny speed can give a total that does not fit an
    // int.
    if (seconds >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(std::lround(seconds));
}

// ---- PrompterPainter

PrompterPainter::PrompterPainter(const QList<PrompterLine>* lines, double scrollOffset, bool isDark,
                                 const Settings& settings)
    : m_lines(lines), m_scrollOffset(scrollOffset), m_isDark(isDark),
      m_background(hex2Color(isDark ? settings.backgroundColor : settings.dmBackgroundColor)),
      m_sideMargin(double(settings.sideMargin))
{
}

// A 300 wide line in an 800 wide view starts at 250. A centred line wider than the view gets a
// negative x and is cut equally on both sides.
double PrompterPainter::lineX(const PrompterLine& line, double viewWidth) const
{
    return line.centered ? (viewWidth - line.width) / 2 : m_sideMargin;
}

// Tests each line rather than assuming they are sorted by y. A line whose bottom just touches the
// view's top still counts, while one starting exactly at viewHeight does not. A negative offset
// shows no lines.
QList<int> PrompterPainter::visibleLines(double viewHeight) const
{
    QList<int> visible;
    if (!m_lines || m_scrollOffset < 0 || (songReady && !songReady()))
        return visible;
    for (int i = 0; i < m_lines->size(); ++i) {
        const PrompterLine& line = m_lines->at(i);
        const double top = line.y - m_scrollOffset;
        if (top + line.height >= 0 && top < viewHeight)
            visible.append(i);
    }
    return visible;
}

void PrompterPainter::paint(QPainter& canvas, QSizeF size) const
{
    if (viewSizeChanged)
        viewSizeChanged(size);
    const QRectF view(QPointF(0, 0), size);
    // Filled before the lines are looked up, so a song that is not ready shows plain background.
    canvas.fillRect(view, m_background);
    canvas.save();
    // Lines cut by the view's edge are drawn whole, and the clip keeps them inside it. The save
    // and restore around it also undo the pens and render hints the lines set.
    canvas.setClipRect(view);
    for (const int index : visibleLines(size.height())) {
        const PrompterLine& line = m_lines->at(index);
        line.paint(canvas, lineX(line, size.width()), line.y - m_scrollOffset, m_isDark);
    }
    canvas.restore();
}

} // namespace tavrine
