#include "core/song/translator.h"

#include "core/profile/settings.h"
#include "core/song/chords.h"
#include "core/song/color.h"
#include "core/song/laid_out_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavrine {

namespace {

const QRegularExpression& valueDirective()
{
    static const QRegularExpression re(QStringLiteral("\\{([^:]+):(.+)\\}"));
    return re;
}

const QRegularExpression& bareDirective()
{
    static const QRegularExpression re(QStringLiteral("\\{([^:]+)\\}"));
    return re;
}

const QRegularExpression& sectionHeader()
{
    static const QRegularExpression re(QStringLiteral(".+:\\s*$"));
    return re;
}

enum class Custom { ignoreOn, ignoreOff, hideChords, hideOff, textSize, comment, picture, transpose, capo };

struct CustomPattern {
    Custom kind;
    const char* pattern;
};

// Searched in this order in the lower-cased name; the first found decides.
constexpr std::array<CustomPattern, 9> kCustomPatterns{{
    {Custom::ignoreOn, "(?:ig|ignore)(\\d)"},
    {Custom::ignoreOff, "(?:io|ignoreoff)(\\d)"},
    {Custom::hideChords, "(?:^chc|customhidechords)(\\d)"},
    {Custom::hideOff, "(?:^cho|customhideoff)(\\d)"},
    {Custom::textSize, "(?:^cts|customtextsize)(\\d)"},
    {Custom::comment, "(?:cc|customcomment)(\\d)"},
    {Custom::picture, "(?:^cp|custompicture)(\\d)"},
    {Custom::transpose, "(?:ct|customtranspose)(\\d)"},
    {Custom::capo, "(?:^ccp|customcapo)(\\d)"},
}};

const std::array<QRegularExpression, 9>& customRegexes()
{
    static const std::array<QRegularExpression, 9> regexes = [] {
        std::array<QRegularExpression, 9> list;
        for (size_t i = 0; i < kCustomPatterns.size(); ++i)
            list[i] = QRegularExpression(QLatin1String(kCustomPatterns[i].pattern));
        return list;
    }();
    return regexes;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

std::optional<std::pair<Custom, int>> findCustom(const QString& name);

struct SourcedTimeMark {
    ScrollEntry mark;
    int line = 0;
    int bar = -1; // the bar number when the mark was made from a bar mark
};

struct SourcedBarMark {
    BarsEntry mark;
    int line = 0;
};

// The state of one translation, reset by being made anew for every song.
class TranslationRun {
public:
    TranslationRun(const Settings& settings, bool lightMode, int addTranspose, int capoOverride,
                   PictureLoader loader)
        : s(settings), lightMode(lightMode), addTranspose(addTranspose), capoOverride(capoOverride),
          pictureLoader(std::move(loader))
    {
        for (int n = 0; n < 10; ++n) {
            customCommentOn[size_t(n)] = s.showCustomComments.contains(QChar(u'0' + n));
            customTransposeOn[size_t(n)] = s.useCustomTranspose == n;
        }
    }

    QCoro::Task<Translation> run(QStringList lines, QString defaultTitle);
    // Pictures read at once instead of loaded: nothing in the run waits then.
    void setPictureReader(PictureReader reader) { pictureReader = std::move(reader); }

    PrompterLine createDivider(const QString& text) const
    {
        PrompterBlock block;
        block.setText(text, baseSize(), true, false, color(s.instructionColor, s.dmInstructionColor));
        return PrompterLine::singleBlock(block, true);
    }

private:
    // ---- sizes and colours
    int baseSize() const { return int(s.textSize); }
    int scaledSize() const
    {
        return int(s.textSize * qint64(textSizePercent) * qint64(customTextSizePercent) / 10000);
    }
    QColor color(const QString& dark, const QString& light) const { return hex2Color(lightMode ? light : dark); }
    int capo() const { return capoOverride != -1 ? capoOverride : songCapo; }
    bool chordsShown() const
    {
        return s.hideChords == 0 || (s.hideChords == -1 && !songHideChords && !customHideChords);
    }

    void problem(const QString& message) { result.problems.append({currentLine, message}); }
    // A number of a directive, or `fallback` with a problem noted when it cannot be read.
    int number(const QString& name, const QString& value, int fallback, const QString& effect)
    {
        if (const std::optional<int> n = parseSongNumber(value))
            return *n;
        problem(QStringLiteral("{%1}: %2 is not a number; %3").arg(name, quoted(value), effect));
        return fallback;
    }
    int readTime(const QString& name, const QString& value)
    {
        bool ok = true;
        const int seconds = time2Int(value, &ok);
        if (!ok)
            problem(QStringLiteral("{%1}: %2 is not a time (m:ss or seconds); read as %3 s")
                        .arg(name, quoted(value))
                        .arg(seconds));
        return seconds;
    }

    // ---- lines
    void appendBody(PrompterLine line)
    {
        line.y = nextY;
        nextY += line.height + double(s.lineSpacing);
        bodyLines.append(std::move(line));
    }
    PrompterLine createTitle(const QString& title) const
    {
        PrompterBlock block;
        block.setText(title, baseSize(), true, false, color(s.titleColor, s.dmTitleColor));
        return PrompterLine::singleBlock(block, true);
    }
    PrompterLine createSubtitle(const QString& text) const
    {
        PrompterBlock block;
        block.setText(text, baseSize(), false, false, color(s.titleColor, s.dmTitleColor));
        return PrompterLine::singleBlock(block, true);
    }
    PrompterLine createArtist(const QString& artist) const { return createSubtitle(QStringLiteral("by: ") + artist); }
    PrompterLine createCapo(int n) const
    {
        PrompterBlock block;
        block.setText(QStringLiteral("*** capo on %1 ***").arg(n), baseSize(), false, true,
                      color(s.commentColor, s.dmCommentColor));
        return PrompterLine::singleBlock(block);
    }
    PrompterLine createComment(const QString& text, int custom = -1) const
    {
        const QColor c = custom >= 0 && custom <= 9 ? color(s.ccColor[size_t(custom)], s.dmCcColor[size_t(custom)])
                                                    : color(s.commentColor, s.dmCommentColor);
        PrompterBlock block;
        block.setText(text, scaledSize(), false, true, c);
        return PrompterLine::singleBlock(block);
    }
    PrompterLine createSection(const QString& text) const
    {
        PrompterBlock block;
        block.setText(text, scaledSize(), true, false, color(s.sectionHeaderColor, s.dmSectionHeaderColor));
        return PrompterLine::singleBlock(block);
    }
    PrompterLine convertTextLine(const QString& text) const;

    QCoro::Task<void> processCommand(QString name, QString value);
    QCoro::Task<void> processPicture(QString name);
    void applyCustom(Custom kind, int n, const QString& name, const QString& value);
    void assemble(const QString& defaultTitle);
    void buildScrollTable(PrompterSong& song);

    Settings s;
    bool lightMode;
    int addTranspose;
    int capoOverride;
    PictureLoader pictureLoader;
    PictureReader pictureReader;

    QString songTitle, songSubtitle, songArtist, songKey;
    int songCapo = 0;
    int songTranspose = 0;
    int songDuration = 0;
    int textSizePercent = 100;
    int pictureSizePercent = 100;
    int customTextSizePercent = 100;
    bool inHighlight = false, inChorus = false, inTab = false, ignoring = false;
    int ignoringSet = -1;
    bool customHideChords = false, songHideChords = false;
    int metronome = 1;
    std::array<bool, 10> customCommentOn{};
    std::array<bool, 10> customTransposeOn{};
    int currentTempo = 0;
    int beatsPerBar = 4;
    QList<TempoEntry> tempoMarks;
    QList<PauseEntry> pauseMarks;
    QList<SourcedTimeMark> timeMarks;
    QList<SourcedBarMark> barMarks;
    double nextY = 0;
    QList<PrompterLine> bodyLines;

    int currentLine = 0;
    Translation result;
    // Lyric lines are made in const helpers; the cache only remembers what they made.
    mutable LayoutCache layouts;
};

PrompterLine TranslationRun::convertTextLine(const QString& text) const
{
    const int size = scaledSize();
    const QColor textColor = color(s.textColor, s.dmTextColor);
    const QColor highlightColor = color(s.highlightColor, s.dmHighlightColor);
    const QColor chordColor = color(s.chordColor, s.dmChordColor);
    const bool showChords = chordsShown();
    const int amount = songTranspose + addTranspose - capo();
    const bool bold = inChorus && s.chorusBold;
    // "{key: D}" carries a blank after the colon; the note name is what spells the chords.
    const QString chordKey = songKey.trimmed();

    PrompterLine line;
    PrompterBlock block;
    QString pendingRun;
    QList<ColoredText> runs;
    QString chordText;
    bool inBrackets = false;
    bool atLineStart = true;
    bool inlineHighlight = false;
    bool hadChords = false;

    auto runColor = [&] { return inlineHighlight || inHighlight ? highlightColor : textColor; };
    auto flush = [&](const QColor& c) {
        if (!pendingRun.isEmpty()) {
            runs.append({pendingRun, c});
            pendingRun.clear();
        }
    };
    auto setBlockText = [&] {
        if (!runs.isEmpty()) {
            block.setTextMultiColor(runs, bold, inTab, size, &layouts);
            runs.clear();
        }
    };
    auto setBlockChord = [&] {
        if (showChords)
            block.setChord(cTranspose(chordText, amount, chordKey, s.germanChords), s.chordsBold, chordColor, inTab,
                           size, &layouts);
    };

    for (const QChar c : text) {
        if (inBrackets) {
            if (c == QLatin1Char(']')) {
                setBlockChord();
                inBrackets = false;
            } else {
                chordText += c;
            }
        } else if (c == QLatin1Char('[')) {
            if (!atLineStart) {
                flush(runColor());
                setBlockText();
                line.addBlock(block);
                block = PrompterBlock();
            }
            hadChords = true;
            inBrackets = true;
            atLineStart = false;
            chordText.clear();
        } else if (c == QLatin1Char('>')) {
            if (inHighlight)
                continue;
            if (!inlineHighlight)
                flush(textColor);
            inlineHighlight = true;
        } else if (c == QLatin1Char('<')) {
            if (inHighlight)
                continue;
            if (inlineHighlight)
                flush(highlightColor);
            inlineHighlight = false;
        } else {
            pendingRun += c;
            atLineStart = false;
        }
    }
    if (inBrackets)
        setBlockChord();
    if (!pendingRun.isEmpty() || !runs.isEmpty()) {
        flush(runColor());
        setBlockText();
    }
    if (block.hasChord || block.hasText)
        line.addBlock(block);
    line.hasChords = hadChords;
    line.measureLyrics(size, &layouts);
    return line;
}

std::optional<std::pair<Custom, int>> findCustom(const QString& name)
{
    const auto& regexes = customRegexes();
    for (size_t i = 0; i < kCustomPatterns.size(); ++i) {
        const QRegularExpressionMatch match = regexes[i].match(name);
        if (match.hasMatch())
            return std::make_pair(kCustomPatterns[i].kind, match.captured(1).toInt());
    }
    return std::nullopt;
}

void TranslationRun::applyCustom(Custom kind, int n, const QString& name, const QString& value)
{
    const bool enabled = customCommentOn[size_t(n)];
    const bool transposeSet = customTransposeOn[size_t(n)];
    switch (kind) {
    case Custom::ignoreOn:
        if (enabled) {
            ignoring = true;
            ignoringSet = n;
        }
        break;
    case Custom::ignoreOff:
        if (enabled)
            ignoring = false;
        break;
    case Custom::hideChords:
        if (enabled)
            customHideChords = true;
        break;
    case Custom::hideOff:
        if (enabled)
            customHideChords = false;
        break;
    case Custom::textSize:
        if (enabled)
            customTextSizePercent = number(name, value, 100, QStringLiteral("100 % is used"));
        break;
    case Custom::comment:
        if (enabled)
            appendBody(createComment(value, n));
        break;
    case Custom::picture:
        break; // loaded by processCommand, which can wait for it
    case Custom::transpose:
        if (transposeSet)
            songTranspose = number(name, value, 0, QStringLiteral("no transposition"));
        break;
    case Custom::capo:
        if (transposeSet)
            songCapo = number(name, value, 0, QStringLiteral("no capo"));
        break;
    }
}

QCoro::Task<void> TranslationRun::processCommand(QString rawName, QString value)
{
    const QString name = rawName.trimmed().toLower();
    auto is = [&](const char* a, const char* b = nullptr) {
        return name == QLatin1String(a) || (b && name == QLatin1String(b));
    };

    if (is("title", "t")) {
        songTitle = value;
    } else if (is("subtitle", "st")) {
        songSubtitle = value;
    } else if (is("artist")) {
        songArtist = value;
    } else if (is("key")) {
        songKey = value;
    } else if (is("capo")) {
        songCapo = number(name, value, 0, QStringLiteral("no capo"));
    } else if (is("transpose")) {
        songTranspose = number(name, value, 0, QStringLiteral("no transposition"));
    } else if (is("tempo")) {
        const std::optional<int> n = parseSongNumber(value);
        if (!n)
            problem(QStringLiteral("{tempo}: %1 is not a number; ignored").arg(quoted(value)));
        else if (*n == 0)
            problem(QStringLiteral("{tempo}: 0 is ignored"));
        else {
            tempoMarks.append({nextY, *n});
            currentTempo = *n;
            if (*n < 0)
                problem(QStringLiteral("{tempo}: a negative tempo (%1) makes no sense").arg(*n));
        }
    } else if (is("metronome")) {
        metronome = number(name, value, 0, QStringLiteral("the metronome is off"));
    } else if (is("beats_per_bar", "bpb")) {
        beatsPerBar = number(name, value, 4, QStringLiteral("4 beats per bar are used"));
    } else if (is("duration", "time")) {
        songDuration = readTime(name, value);
        if (songDuration < 0)
            problem(QStringLiteral("{%1}: a negative duration makes no sense; the song does not scroll by it").arg(name));
    } else if (is("textsize")) {
        textSizePercent = number(name, value, 100, QStringLiteral("100 % is used"));
    } else if (is("picturesize")) {
        pictureSizePercent = number(name, value, 100, QStringLiteral("100 % is used"));
    } else if (is("d_time")) {
        timeMarks.append({{nextY, readTime(name, value), 0}, currentLine});
    } else if (is("bar")) {
        barMarks.append({{nextY, number(name, value, 0, QStringLiteral("bar 0 is used")), currentTempo, beatsPerBar},
                         currentLine});
    } else if (is("pause")) {
        if (value.isEmpty())
            pauseMarks.append({nextY, -1});
        else
            pauseMarks.append({nextY, number(name, value, 0, QStringLiteral("a pause of 0 s is used"))});
    } else if (is("start_of_tab", "sot")) {
        inTab = true;
    } else if (is("end_of_tab", "eot")) {
        inTab = false;
    } else if (is("start_of_chorus", "soc")) {
        inChorus = true;
    } else if (is("end_of_chorus", "eoc")) {
        inChorus = false;
    } else if (is("start_of_highlight", "soh")) {
        inHighlight = true;
    } else if (is("end_of_highlight", "eoh")) {
        inHighlight = false;
    } else if (is("comment", "c")) {
        if (!s.hideComments && !ignoring)
            appendBody(createComment(value));
    } else if (is("picture", "p")) {
        co_await processPicture(value);
    } else if (const auto custom = findCustom(name)) {
        if (custom->first != Custom::picture)
            applyCustom(custom->first, custom->second, name, value);
        else if (customCommentOn[size_t(custom->second)])
            co_await processPicture(value);
    } else if (is("hide_chords", "hc")) {
        if (s.hideChords == -1)
            songHideChords = true;
    } else if (is("show_chords", "sc")) {
        if (s.hideChords == -1)
            songHideChords = false;
    } else if (!is("book", "color") && !is("energy")) {
        problem(QStringLiteral("unknown directive {%1} is ignored").arg(rawName.trimmed()));
    }
}

QCoro::Task<void> TranslationRun::processPicture(QString value)
{
    // "{picture: name.png}" carries the blank after the colon; no file name starts or ends
    // with one that the author could mean.
    const QString name = value.trimmed();
    QImage image;
    if (pictureReader)
        image = pictureReader(name, double(pictureSizePercent));
    else if (pictureLoader)
        image = co_await pictureLoader(name, double(pictureSizePercent));
    if (!image.isNull()) {
        appendBody(PrompterLine::picture(image));
    } else {
        problem(QStringLiteral("picture %1 cannot be loaded").arg(quoted(name)));
        appendBody(createComment(QStringLiteral("- cant load picture: ") + name));
    }
}

QCoro::Task<Translation> TranslationRun::run(QStringList lines, QString defaultTitle)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        currentLine = i + 1;
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (const QRegularExpressionMatch m = valueDirective().match(line); m.hasMatch()) {
            co_await processCommand(m.captured(1), m.captured(2));
        } else if (const QRegularExpressionMatch bare = bareDirective().match(line); bare.hasMatch()) {
            co_await processCommand(bare.captured(1), QString());
        } else if (sectionHeader().match(line).hasMatch()) {
            if (!s.hideSections)
                appendBody(createSection(line));
        } else if (!ignoring) {
            PrompterLine lyric = convertTextLine(line);
            const bool drop = s.cleanEmptyLines && lyric.isEmpty &&
                              (bodyLines.isEmpty() || bodyLines.last().isEmpty || lyric.hasChords);
            if (!drop)
                appendBody(std::move(lyric));
        }
    }
    currentLine = 0;
    if (inChorus)
        problem(QStringLiteral("a chorus section is not closed with {end_of_chorus}"));
    if (inHighlight)
        problem(QStringLiteral("a highlight section is not closed with {end_of_highlight}"));
    if (inTab)
        problem(QStringLiteral("a tab section is not closed with {end_of_tab}"));
    if (ignoring)
        problem(QStringLiteral("an ignored stretch of set %1 is not closed with {io%1}").arg(ignoringSet));

    assemble(defaultTitle);
    co_return std::move(result);
}

void TranslationRun::assemble(const QString& defaultTitle)
{
    PrompterSong& song = result.song;
    song.title = songTitle.isEmpty() ? defaultTitle : songTitle;
    song.lines.append(createTitle(song.title));
    if (!songSubtitle.isEmpty())
        song.lines.append(createSubtitle(songSubtitle));
    if (!songArtist.isEmpty())
        song.lines.append(createArtist(songArtist));
    if (capo() != 0)
        song.lines.append(createCapo(capo()));
    song.lines.append(convertTextLine(QString()));
    song.calcPositions(double(s.lineSpacing));
    song.headerHeight = song.height;
    song.metronome = metronome;

    for (PrompterLine& line : bodyLines) {
        line.y += song.headerHeight;
        song.lines.append(std::move(line));
    }
    bodyLines.clear();
    song.height = song.lines.last().y + song.lines.last().height;

    for (PauseEntry& pause : pauseMarks)
        pause.position += song.headerHeight;
    for (TempoEntry& tempo : tempoMarks)
        tempo.position += song.headerHeight;
    for (SourcedTimeMark& time : timeMarks)
        time.mark.position += song.headerHeight;
    for (SourcedBarMark& bar : barMarks)
        bar.mark.position += song.headerHeight;
    if (!tempoMarks.isEmpty())
        tempoMarks.first().position = 0;
    song.pauses = pauseMarks;
    song.tempos = tempoMarks;

    result.songDuration = songDuration;
    result.songKey = songKey;
    result.songCapo = songCapo;
    result.songTranspose = songTranspose;
    for (const SourcedTimeMark& time : timeMarks)
        result.timeMarks.append(time.mark);
    for (const SourcedBarMark& bar : barMarks)
        result.barMarks.append(bar.mark);

    buildScrollTable(song);
}

void TranslationRun::buildScrollTable(PrompterSong& song)
{
    song.scrolls.clear();
    if (!timeMarks.isEmpty() || !barMarks.isEmpty()) {
        QList<SourcedTimeMark> marks = timeMarks;
        int previousBar = 1;
        qint64 elapsed = 0;
        for (int i = 0; i < barMarks.size(); ++i) {
            const SourcedBarMark& bar = barMarks.at(i);
            if (bar.mark.tempo == 0) {
                currentLine = bar.line;
                problem(QStringLiteral("{bar: %1} has no {tempo} before it: this and the %2 later bar marks are dropped")
                            .arg(bar.mark.bar)
                            .arg(barMarks.size() - i - 1));
                break;
            }
            elapsed += qint64(std::round(double(bar.mark.bar - previousBar) * bar.mark.beatsPerBar * 60.0 /
                                         double(bar.mark.tempo)));
            marks.append({{bar.mark.position, int(elapsed), 0}, bar.line, bar.mark.bar});
            previousBar = bar.mark.bar;
        }
        // Marks at one position keep their file order: the first that passes the filter
        // below survives.
        std::stable_sort(marks.begin(), marks.end(), [](const SourcedTimeMark& a, const SourcedTimeMark& b) {
            return a.mark.position < b.mark.position;
        });

        song.scrolls.append({song.headerHeight, 0, 0});
        for (const SourcedTimeMark& mark : marks) {
            const ScrollEntry& last = song.scrolls.last();
            if (mark.mark.time > last.time && mark.mark.position > last.position) {
                song.scrolls.append(mark.mark);
                continue;
            }
            currentLine = mark.line;
            const QString what = mark.bar >= 0 ? QStringLiteral("the bar mark %1 (%2 s)").arg(mark.bar).arg(mark.mark.time)
                                               : QStringLiteral("the time mark %1 s").arg(mark.mark.time);
            problem(QStringLiteral("%1 is dropped: it is not later in time and further down the song than the mark before it (%2 s)")
                        .arg(what)
                        .arg(last.time));
        }
        for (int i = 0; i + 1 < song.scrolls.size(); ++i) {
            ScrollEntry& entry = song.scrolls[i];
            const ScrollEntry& next = song.scrolls.at(i + 1);
            entry.speed = (next.position - entry.position) / double(next.time - entry.time);
        }
        currentLine = 0;
        ScrollEntry& last = song.scrolls.last();
        const double remaining = song.height - last.position;
        if (songDuration > 0 && songDuration > last.time && remaining > 0) {
            last.speed = remaining / double(songDuration - last.time);
        } else {
            if (songDuration > 0 && songDuration <= last.time)
                problem(QStringLiteral("the duration (%1 s) is not after the last time mark (%2 s); the speed before it goes on to the end")
                            .arg(songDuration)
                            .arg(last.time));
            else if (songDuration > 0)
                problem(QStringLiteral("the last time mark (%1 s) stands at the end of the song; the duration is not used")
                            .arg(last.time));
            song.scrolls.removeLast();
        }
        song.hasScrollInfo = true;
    } else if (songDuration > 0) {
        qint64 paused = 0;
        for (const PauseEntry& pause : pauseMarks) {
            if (pause.seconds != -1)
                paused += pause.seconds;
        }
        qint64 moving = qint64(songDuration) - paused;
        if (moving <= 0) {
            problem(QStringLiteral("the timed pauses (%1 s) fill the whole duration (%2 s); the song scrolls as if they took no time")
                        .arg(paused)
                        .arg(songDuration));
            moving = songDuration;
        }
        double speed = (song.height - song.headerHeight) / double(moving);
        if (speed <= 0) {
            problem(QStringLiteral("the song has no body to scroll through"));
            speed = 0;
        }
        song.scrolls.append({song.headerHeight, 0, speed});
        song.hasScrollInfo = true;
    }
    song.hasScrollInfo = song.hasScrollInfo && !song.scrolls.isEmpty();
}

} // namespace

std::optional<int> parseSongNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

int time2Int(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    const qsizetype colon = text.indexOf(QLatin1Char(':'), 1);
    if (colon > 0 && colon + 1 < text.size()) {
        const std::optional<int> minutes = parseSongNumber(text.left(colon));
        const std::optional<int> seconds = parseSongNumber(text.mid(colon + 1));
        if (ok && (!minutes || !seconds))
            *ok = false;
        const qint64 total = qint64(minutes.value_or(0)) * 60 + seconds.value_or(0);
        return int(std::clamp<qint64>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    const std::optional<int> seconds = parseSongNumber(text);
    if (ok && !seconds)
        *ok = false;
    return seconds.value_or(0);
}

PrompterTranslator::PrompterTranslator(const Settings& settings) : m_settings(&settings) {}

void PrompterTranslator::setOverrides(int addTranspose, int capoOverride)
{
    m_addTranspose = addTranspose;
    m_capoOverride = capoOverride;
}

QCoro::Task<PrompterSong> PrompterTranslator::stringToPrompter(QStringList lines, QString defaultTitle)
{
    Translation translation = co_await translate(std::move(lines), std::move(defaultTitle));
    co_return std::move(translation.song);
}

QCoro::Task<Translation> PrompterTranslator::translate(QStringList lines, QString defaultTitle)
{
    if (m_darkModeSource)
        m_lightMode = !m_darkModeSource();
    // Everything the translation needs is copied before the first wait; `this` is not
    // touched again, so the run is safe whatever happens to the translator meanwhile.
    auto run = std::make_unique<TranslationRun>(*m_settings, m_lightMode, m_addTranspose, m_capoOverride,
                                                m_pictureLoader);
    co_return co_await run->run(std::move(lines), std::move(defaultTitle));
}

namespace {

QCoro::Task<> runInto(TranslationRun& run, QStringList lines, QString defaultTitle, Translation& out)
{
    out = co_await run.run(std::move(lines), std::move(defaultTitle));
}

} // namespace

Translation translateNow(const TranslationInput& input)
{
    TranslationRun run(input.settings, input.lightMode, input.addTranspose, input.capoOverride, {});
    run.setPictureReader(input.pictures ? input.pictures : [](const QString&, double) { return QImage(); });
    Translation out;
    QCoro::Task<> task = runInto(run, input.lines, input.defaultTitle, out);
    // With pictures read in place no step of the run suspends: it has ended here.
    Q_ASSERT(task.isReady());
    return out;
}

PrompterLine PrompterTranslator::createDivider(const QString& text) const
{
    return TranslationRun(*m_settings, m_lightMode, m_addTranspose, m_capoOverride, {}).createDivider(text);
}

} // namespace tavrine
