#pragma once

// The prompter screen model of one song: lines of chord/text blocks whose text is laid out
// once when the model is built, the marks that drive scrolling, and the painter that draws
// the visible part of a song for a scroll offset.

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

namespace tavrine {

struct Settings;
class LaidOutText;
class LayoutCache;
class ThreadFonts;
struct PaintedScreen;

struct ColoredText {
    QString text;
    QColor color;
    bool operator==(const ColoredText&) const = default;
};

struct TempoEntry {
    double position = 0;
    int tempo = 0;
    bool operator==(const TempoEntry&) const = default;
};

// seconds = -1: stop until the performer resumes.
struct PauseEntry {
    double position = 0;
    int seconds = -1;
    bool operator==(const PauseEntry&) const = default;
};

// `speed` (pixels per second) holds from `position` up to the next entry.
struct ScrollEntry {
    double position = 0;
    int time = 0;
    double speed = 0;
    bool operator==(const ScrollEntry&) const = default;
};

struct BarsEntry {
    double position = 0;
    int bar = 0;
    int tempo = 0;
    int beatsPerBar = 4;
    bool operator==(const BarsEntry&) const = default;
};

// Opaque grey: the colour of anything whose colour was not given or cannot be read.
inline QColor defaultGrey() { return QColor::fromRgba(0xFF808080u); }

// An optional chord over the text that follows it up to the next chord.
class PrompterBlock {
public:
    // Does nothing for an empty text.
    void setText(const QString& text, int size, bool bold = false, bool italic = false,
                 const QColor& color = defaultGrey());
    // The chord is laid out with one blank after it, so two chords in a row stay apart.
    // With a cache, a text laid out before in it is reused.
    void setChord(const QString& chord, bool bold, const QColor& color, bool monospace, int size,
                  LayoutCache* cache = nullptr);
    // One line of text in several colours, all in one size, weight and font.
    void setTextMultiColor(const QList<ColoredText>& runs, bool bold, bool monospace, int size,
                           LayoutCache* cache = nullptr);
    void updateSize();
    void copy(const PrompterBlock& other) { *this = other; }
    // The chord's top left at (x, y), the text one chord row lower at y + lineChordHeight.
    void paint(QPainter& canvas, double x, double y, double lineChordHeight) const;

    // Shared, never changed after layout: copies of a block share its layouts.
    std::shared_ptr<const LaidOutText> textPainter;
    std::shared_ptr<const LaidOutText> chordPainter;
    QString text;
    QString chord;
    double textHeight = 0;
    double chordHeight = 0;
    double height = 0;
    double width = 0;
    bool hasText = false;
    bool hasChord = false;
};

class PrompterLine {
public:
    void addBlock(const PrompterBlock& block) { blocks.append(block); }
    // Pictures keep their colours in the dark theme and are inverted in the light theme.
    void paint(QPainter& canvas, double x, double y, bool isDark) const;

    // Measures a lyric line from its blocks; an empty line is as tall as a blank at `size`.
    void measureLyrics(int size, LayoutCache* cache = nullptr);
    // A line that holds exactly this block, with its height and width; never empty.
    static PrompterLine singleBlock(const PrompterBlock& block, bool centered = false);
    static PrompterLine picture(const QImage& image);

    double y = 0;
    double height = 0;
    double width = 0;
    double chordHeight = 0;
    bool isEmpty = true;
    bool isPicture = false;
    bool centered = false;
    bool hasChords = false;
    QList<PrompterBlock> blocks;
    QImage image;
    // The picture with inverted colours, made once when the line is built.
    QImage invertedImage;
};

class PrompterSong {
public:
    // Places the lines one under another from y = 5; `height` becomes the y reached after
    // the last line (its bottom plus one spacing).
    void calcPositions(double lineSpacing = 0);
    // How long the song runs by itself, in whole seconds: the time its scroll table takes
    // from the first entry to the end of the song, plus its timed pauses (stops that wait
    // for the performer count nothing). 0 when it does not scroll by itself.
    int runningSeconds() const;
    // Moves every laid-out text to this thread's fonts (see ThreadFonts); false, with the
    // song unchanged, when one of them has no twin here.
    bool adoptFontsOf(ThreadFonts& fonts);

    QString title;
    double height = 0;
    double headerHeight = 0;
    int metronome = 1;
    bool hasScrollInfo = false;
    bool isNonSong = false;
    QList<PrompterLine> lines;
    QList<TempoEntry> tempos;
    QList<ScrollEntry> scrolls;
    QList<PauseEntry> pauses;
    // The tiles of the song's first screen when they were painted ahead (a neighbour made
    // on a worker); shown only under the conditions they were painted for.
    std::shared_ptr<const PaintedScreen> firstScreen;
};

// Draws the lines of a song that intersect a view, for one scroll offset.
class PrompterPainter {
public:
    // `lines` may be null (no song yet) and must outlive the painter.
    PrompterPainter(const QList<PrompterLine>* lines, double scrollOffset, bool isDark, const Settings& settings);

    // Told the size of every paint: the song page's scrolling arithmetic follows the view.
    std::function<void(QSizeF)> viewSizeChanged;
    // Whether a song is ready to show; without it a song is ready as soon as lines are given.
    std::function<bool()> songReady;

    void paint(QPainter& canvas, QSizeF size) const;
    bool shouldRepaint(const PrompterPainter& old) const { return old.m_scrollOffset != m_scrollOffset; }

    // The indices of the lines drawn in a view of `viewHeight`, in drawing order.
    QList<int> visibleLines(double viewHeight) const;
    // Left edge of a line in a view of `viewWidth`.
    double lineX(const PrompterLine& line, double viewWidth) const;
    QColor backgroundColor() const { return m_background; }

private:
    const QList<PrompterLine>* m_lines;
    double m_scrollOffset;
    bool m_isDark;
    QColor m_background;
    double m_sideMargin;
};

} // namespace tavrine
