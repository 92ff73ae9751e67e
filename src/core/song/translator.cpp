/*
 * Turns the lines of a song file into screen lines, scroll marks, metadata and a list of problems.
 * translate and translateNow each set up a TranslationRun, whose run() sends directives through
 * processDirective to processCommand and lyrics through convertTextLine. Directives change the
 * state (key, transposition, highlight, ignoring) that later lines are converted with, so lines
 * are handled strictly in file order, even across a wait for a picture. Body lines and marks are
 * placed relative to the body; assemble() comes last, builds the header and moves them below it.
 */
#include "core/song/translator.h"

#include "core/profile/settings.h"
#include "core/song/chords.h"
#include "core/song/directive_vocabulary.h"
#include "core/song/translation_run.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tavrine {

namespace {

// Matches a line ending in a colon, blanks after it allowed, with at least one character before:
// "Verse 1:" matches, ":" and "Note: softly" do not.
const QRegularExpression& sectionHeader()
{
    static const QRegularExpression re(QStringLiteral(".+:\\s*$"));
    return re;
}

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

// Entry i is compiled from kCustomPatterns[i], and findCustom reads both by the same index, so the
// two arrays must keep the same size and order.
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

// Gives the kind and set number of a numbered directive. The number is a single digit, 0 to 9,
// which callers use as an array index. The ^ matters: "ccp1" contains "cp1", and without it the
// picture entry, which stands earlier, would take that name from the capo entry.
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

} // namespace

QString TranslationRun::transposed(const QString& chord, int steps, const QString& key) const
{
    // The spelling depends on the chord, the steps and the key; the German setting is the
    // same for the whole run.
    const QString memo = QString::number(steps) + QLatin1Char('\x1f') + key + QLatin1Char('\x1f') + chord;
    if (const auto known = transposedChords.constFind(memo); known != transposedChords.cend())
        return *known;
    return *transposedChords.insert(memo, cTranspose(chord, steps, key, s.germanChords));
}

// Splits a lyric line into blocks, each a chord with the text up to the next chord: "Hel[Am]lo"
// gives "Hel" without a chord, then Am over "lo". Text gathers in pendingRun, moves to runs once
// its colour is settled, and to the block when the block ends. An empty line yields no blocks.
PrompterLine TranslationRun::convertTextLine(const QString& text) const
{
    const int size = scaledSize();
    const QColor& textColor = lyricColors.text;
    const QColor& highlightColor = lyricColors.highlight;
    const QColor& chordColor = lyricColors.chord;
    const bool showChords = chordsShown();
    // The capo raises the strings, so the chord shapes go down by as much: a transposition of 3
    // with capo 2 spells the chords 1 step up.
    const int amount = songTranspose + addTranspose - capo();
    const bool bold = inChorus && s.chorusBold;
    // "{key: D}" carries a blank after the colon; the note name is what spells the chords.
    const QString chordKey = songKey.trimmed();

    PrompterLine line;
    PrompterBlock block;
    QString pendingRun;
    pendingRun.reserve(text.size());
    QList<ColoredText> runs;
    QString chordText;
    bool inBrackets = false;
    bool atLineStart = true;
    bool inlineHighlight = false;
    bool hadChords = false;

    auto runColor = [&] { return inlineHighlight || inHighlight ? highlightColor : textColor; };
    // Takes the colour as an argument because > and < switch the highlight right after the call:
    // text already read must keep the colour it was read under.
    auto flush = [&](const QColor& c) {
        if (!pendingRun.isEmpty()) {
            runs.append({pendingRun, c});
            pendingRun.clear();
        }
    };
    auto setBlockText = [&] {
        if (!runs.isEmpty()) {
            block.setTextMultiColor(runs, bold, monospace(), size, &layouts);
            runs.clear();
        }
    };
    auto setBlockChord = [&] {
        if (showChords)
            block.setChord(transposed(chordText, amount, chordKey), s.chordsBold, chordColor, monospace(),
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
            // At the start of the line the fresh block takes the chord itself; later, the block
            // before this chord is complete and is added first. "[C][G]" thus gets no empty block
            // in front.
            if (!atLineStart) {
                flush(runColor());
                setBlockText();
                line.addBlock(block);
                block = PrompterBlock();
            }
            // Set even when chords are hidden, because run() asks whether an empty line held
            // chords.
            hadChords = true;
            inBrackets = true;
            atLineStart = false;
            chordText.clear();
        } else if (c == QLatin1Char('>')) {
            // Within a highlight section the inline marks change nothing, but they are still left
            // out of the text. Between brackets they belong to the chord and never get here.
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
    // A bracket left open takes the rest of the line as its chord.
    if (inBrackets)
        setBlockChord();
    // pendingRun alone does not tell: in ">love<" the closing mark has already moved the text to
    // runs, and only this call hands it to the block.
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

// Carries out a numbered directive for set n, which must be 0 to 9. customTransposeOn decides for
// transpose and capo, customCommentOn for the other kinds; a set that is off leaves the directive
// without effect and without a message.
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
        // One flag serves all sets: with set 2 on, {io2} also ends a stretch that {ig1} began.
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

// Taken by value, as in processCommand: a coroutine keeps such parameters in its own frame, so the
// directive outlasts a wait for a picture.
QCoro::Task<void> TranslationRun::processDirective(Directive directive)
{
    if (selectorApplies(directive, selectors)) {
        co_await processCommand(std::move(directive));
        co_return;
    }
    // Meant for another instrument or singer: an environment's body goes with it.
    if (const std::optional<EnvironmentEdge> edge = environmentEdge(directive.name); edge && edge->start)
        environments.skipBodyOf(edge->environment);
    noteIgnoredOnStage(directive);
}

// The first matching branch wins, and processChordProDirective is asked only after the names
// tested here. Marks store nextY, a position within the body that assemble() shifts later. The
// references to name and value stay valid across each co_await, as the directive lies in the
// coroutine frame.
QCoro::Task<void> TranslationRun::processCommand(Directive directive)
{
    const QString& name = directive.name;
    const QString& value = directive.value;
    auto is = [&](const char* a, const char* b = nullptr) {
        return name == QLatin1String(a) || (b && name == QLatin1String(b));
    };
    // After "{new_song}" the header belongs to the first song; the next ones show in the body.
    const bool laterSong = result.songCount > 1;

    if (is("title", "t")) {
        if (laterSong)
            appendBody(createTitle(value));
        else
            songTitle = value;
    } else if (is("subtitle", "st")) {
        if (laterSong)
            appendBody(createSubtitle(value));
        else
            songSubtitle = value;
    } else if (is("artist")) {
        if (laterSong)
            appendBody(createArtist(value));
        else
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
    } else if (const std::optional<int> beats = is("time") ? timeSignatureBeats(value) : std::nullopt) {
        beatsPerBar = *beats; // "{time: 3/4}" is a time signature, not a duration
    } else if (is("duration", "time")) {
        // A {time} arrives here only when its value gave no beats in the branch above, so that
        // branch has to stay first.
        songDuration = readTime(name, value);
        if (songDuration < 0)
            problem(QStringLiteral("{%1}: a negative duration makes no sense; the song does not scroll by it").arg(name));
    } else if (is("textsize")) {
        // "120%" is how other programs write a relative size.
        const QString percent = value.endsWith(QLatin1Char('%')) ? value.chopped(1) : value;
        textSizePercent = number(name, percent, 100, QStringLiteral("100 % is used"));
    } else if (is("picturesize")) {
        pictureSizePercent = number(name, value, 100, QStringLiteral("100 % is used"));
    } else if (is("d_time")) {
        timeMarks.append({{nextY, readTime(name, value), 0}, currentLine});
    } else if (is("bar")) {
        // The mark copies the tempo and beats in force here; a {tempo} further down the file no
        // longer changes it.
        barMarks.append({{nextY, number(name, value, 0, QStringLiteral("bar 0 is used")), currentTempo, beatsPerBar},
                         currentLine});
    } else if (is("pause")) {
        // -1 records that no length was given, as distinct from a written 0.
        if (value.isEmpty())
            pauseMarks.append({nextY, -1});
        else
            pauseMarks.append({nextY, number(name, value, 0, QStringLiteral("a pause of 0 s is used"))});
    } else if (is("start_of_tab", "sot") || is("end_of_tab", "eot") || is("start_of_chorus", "soc") ||
               is("end_of_chorus", "eoc")) {
        // Dereferenced without a test: environmentEdge has to know each name listed in the
        // condition above.
        const EnvironmentEdge edge = *environmentEdge(name);
        processEnvironment(edge.start, edge.environment, directive);
    } else if (is("start_of_highlight", "soh")) {
        inHighlight = true;
    } else if (is("end_of_highlight", "eoh")) {
        inHighlight = false;
    } else if (is("comment", "c")) {
        if (!s.hideComments && !ignoring)
            appendBody(createComment(value));
    } else if (is("picture", "p")) {
        co_await processPicture(value);
    } else if (is("image")) {
        co_await processPicture(imageName(directive));
    } else if (const auto custom = findCustom(name)) {
        if (custom->first != Custom::picture)
            applyCustom(custom->first, custom->second, name, value);
        else if (customCommentOn[size_t(custom->second)])
            co_await processPicture(value);
    } else if (is("hide_chords", "hc")) {
        // At -1 the profile leaves the choice to the song; with another value {hide_chords} and
        // {show_chords} have no effect.
        if (s.hideChords == -1)
            songHideChords = true;
    } else if (is("show_chords", "sc")) {
        if (s.hideChords == -1)
            songHideChords = false;
    } else if (is("meta")) {
        // "{meta: composer Someone}" is "{composer: Someone}".
        Directive inner = readDirective(value, QString());
        // An inner name that stands for a directive goes through the whole chain again, as if
        // written alone. Otherwise the pair is kept as metadata, unless the {meta} is empty.
        if (standsForDirective(inner.name) && inner.selector.isEmpty())
            co_await processCommand(std::move(inner));
        else if (!value.isEmpty())
            result.meta.append({inner.name, inner.value});
    } else if (!processChordProDirective(directive) && !is("book", "color") && !is("energy")) {
        problem(QStringLiteral("unknown directive {%1} is ignored").arg(directive.written));
    }
}

// Adds a picture to the body. A reader takes precedence and answers at once; the loader may
// suspend the run, but as the callers await this method, no later line overtakes the picture. With
// neither set, the image stays null and counts as failed. The failure is shown as a comment line
// even when the profile hides comments.
QCoro::Task<void> TranslationRun::processPicture(QString name)
{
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

// Takes each line as the first that fits: part of a skipped body, a # remark, a directive, a
// section header or lyrics. Directives are carried out while ignoring too, or the one that ends
// the stretch would never be read. An object serves one song only, since result is moved out at
// the end.
QCoro::Task<Translation> TranslationRun::run(QStringList lines, QString defaultTitle)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        currentLine = i + 1;
        if (environments.skipping()) {
            // Notation, or a body for another selector: only its end directive is read, so
            // braces and colons in abc or lilypond text are never taken for anything.
            environments.endsSkippedBody(findDirective(line));
            continue;
        }
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (std::optional<Directive> directive = findDirective(line)) {
            co_await processDirective(std::move(*directive));
        } else if (sectionHeader().match(line).hasMatch()) {
            if (!s.hideSections)
                appendBody(createSection(line));
        } else if (!ignoring) {
            PrompterLine lyric = convertTextLine(line);
            // With cleanEmptyLines an empty line goes when it would open the body, follows another
            // empty line, or held chords. Three blank lines between verses thus shrink to one.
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
    if (inGrid)
        problem(QStringLiteral("a grid section is not closed with {end_of_grid}"));
    if (environments.skipping())
        problem(QStringLiteral("a {start_of_%1} section is not closed with {end_of_%1}: the rest of the song is not shown")
                    .arg(environments.skippedEnvironment()));
    if (ignoring)
        problem(QStringLiteral("an ignored stretch of set %1 is not closed with {io%1}").arg(ignoringSet));

    assemble(defaultTitle);
    co_return std::move(result);
}

// Runs after the last line because {title} or {capo} may stand anywhere in the file. Body lines
// and marks move down by the header's height: with a header 200 high, a line and a pause at 50
// both end up at 250 and stay together.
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
    // Must come before the body is added, as the height read next has to be the header's alone.
    song.calcPositions(double(s.lineSpacing));
    song.headerHeight = song.height;
    song.metronome = metronome;

    for (PrompterLine& line : bodyLines) {
        line.y += song.headerHeight;
        song.lines.append(std::move(line));
    }
    bodyLines.clear();
    // The title and the blank line are there even when the body is empty, so last() has a line to
    // return.
    song.height = song.lines.last().y + song.lines.last().height;

    for (PauseEntry& pause : pauseMarks)
        pause.position += song.headerHeight;
    for (TempoEntry& tempo : tempoMarks)
        tempo.position += song.headerHeight;
    for (SourcedTimeMark& time : timeMarks)
        time.mark.position += song.headerHeight;
    for (SourcedBarMark& bar : barMarks)
        bar.mark.position += song.headerHeight;
    // The first tempo holds from the top of the song, wherever it was written. This has to follow
    // the shift above, which would move it off 0 again.
    if (!tempoMarks.isEmpty())
        tempoMarks.first().position = 0;
    song.pauses = pauseMarks;
    song.tempos = tempoMarks;

    result.songDuration = songDuration;
    result.songKey = songKey;
    result.songCapo = songCapo;
    result.songTranspose = songTranspose;
    // Copied without their source lines, and before buildScrollTable, so that the result has the
    // marks as read.
    for (const SourcedTimeMark& time : timeMarks)
        result.timeMarks.append(time.mark);
    for (const SourcedBarMark& bar : barMarks)
        result.barMarks.append(bar.mark);

    buildScrollTable(song);
}

// Reads "+5" and " -3 ", while "", "-", "1.5" and "12 bpm" give nullopt.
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
    // Read as 64 bits so that the range can be tested before narrowing: 3000000000 parses but
    // exceeds an int. A number too long even for 64 bits clears ok.
    const qlonglong value = t.toLongLong(&ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

// Reads "3:30" as 3 * 60 + 30 = 210 and "45" as 45. A part that cannot be read counts as 0 and
// clears ok, so "x:30" gives 30. Seconds may pass 59: "1:90" is 150.
int time2Int(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    // Searched from index 1, so that ":30", like "3:", falls through to the plain number below,
    // which rejects it.
    const qsizetype colon = text.indexOf(QLatin1Char(':'), 1);
    if (colon > 0 && colon + 1 < text.size()) {
        const std::optional<int> minutes = parseSongNumber(text.left(colon));
        const std::optional<int> seconds = parseSongNumber(text.mid(colon + 1));
        if (ok && (!minutes || !seconds))
            *ok = false;
        // Summed in 64 bits and then clamped, since many minutes times 60 would overflow an int.
        const qint64 total = qint64(minutes.value_or(0)) * 60 + seconds.value_or(0);
        return int(std::clamp<qint64>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    const std::optional<int> seconds = parseSongNumber(text);
    if (ok && !seconds)
        *ok = false;
    return seconds.value_or(0);
}

// Only a pointer to the settings is kept: they must outlive the translator or be replaced through
// setSettings.
PrompterTranslator::PrompterTranslator(const Settings& settings)
    : m_settings(&settings), m_words(std::make_shared<WordShapes>())
{
}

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
    // A source, when set, wins over an earlier setDarkMode; its answer stays in m_lightMode, which
    // createDivider uses too.
    if (m_darkModeSource)
        m_lightMode = !m_darkModeSource();
    // Everything the translation needs is copied before the first wait; `this` is not
    // touched again, so the run is safe whatever happens to the translator meanwhile.
    auto run = std::make_unique<TranslationRun>(*m_settings, m_lightMode, m_addTranspose, m_capoOverride,
                                                m_pictureLoader);
    run->setWordShapes(m_words);
    co_return co_await run->run(std::move(lines), std::move(defaultTitle));
}

namespace {

QCoro::Task<> runInto(TranslationRun& run, QStringList lines, QString defaultTitle, Translation& out)
{
    out = co_await run.run(std::move(lines), std::move(defaultTitle));
}

} // namespace

// QCoro starts a task at once, so when nothing suspends, runInto has filled out before it returns.
Translation translateNow(const TranslationInput& input)
{
    TranslationRun run(input.settings, input.lightMode, input.addTranspose, input.capoOverride, {});
    // A reader is set in either case, so processPicture never takes its waiting branch. The
    // substitute returns a null image, which is reported as a picture that cannot be loaded.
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
