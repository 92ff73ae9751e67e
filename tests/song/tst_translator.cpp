/*
 * Feeds song text through PrompterTranslator and checks the laid out song, its timing tables and
 * the reported problems. Most tests go through translate(), which installs a fake picture loader
 * and runs the coroutine to its end; small helpers then flatten the result into short strings, so
 * that a data row can state its expected outcome in one line. Pictures with known heights stand in
 * for text wherever exact positions matter. The tests for overrides and for overlapping loads keep
 * one translator over several calls, because they check the state it holds between them.
 */
#include "core/profile/settings.h"
#include "core/song/color.h"
#include "core/song/laid_out_text.h"
#include "core/song/translator.h"
#include "support/test_main.h"

#include <QCoroSignal>
#include <QtTest>

using namespace tavrine;

namespace {

// Pictures named "<height>.png" exist and are 10 pixels wide; every other name is missing.
QCoro::Task<QImage> fakePicture(QString name, double percent)
{
    // Ignoring the percentage keeps the height equal to the number in the name: "40.png" gives 40
    // pixels. A name without a leading number or with another ending, such as "gone.jpg", gives a
    // null image, which the translator reports as missing. Nothing here suspends, so these loads
    // finish at once.
    Q_UNUSED(percent);
    bool ok = false;
    const int height = name.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok || !name.endsWith(QLatin1String(".png")))
        co_return QImage();
    QImage image(10, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    co_return image;
}

Translation translate(const Settings& settings, const QStringList& lines, PrompterTranslator* given = nullptr)
{
    // The local translator serves callers that need no state between calls. A caller that passes
    // its own keeps its overrides and dark mode source, but its picture loader is replaced here on
    // each call.
    PrompterTranslator local(settings);
    PrompterTranslator& translator = given ? *given : local;
    translator.setPictureLoader(fakePicture);
    return QCoro::waitFor(translator.translate(lines, QStringLiteral("Entry title")));
}

QString describeLine(const PrompterLine& line)
{
    // The picture flag is tested first, then the empty flag, and text is built from blocks only
    // when neither is set. A block with a chord and no text still shows up, as "[G]".
    if (line.isPicture)
        return QStringLiteral("P%1").arg(line.image.height());
    if (line.isEmpty)
        return QStringLiteral("_");
    QString text;
    for (const PrompterBlock& block : line.blocks) {
        if (block.hasChord)
            text += QLatin1Char('[') + block.chord + QLatin1Char(']');
        text += block.text;
    }
    return text;
}

// The body lines, separated by "|"; "_" stands for an empty line, "P<h>" for a picture.
QString body(const Translation& t)
{
    QStringList lines;
    // A line belongs to the body when its top is at or below headerHeight, and header() takes the
    // rest with the opposite test, so no line appears in both. The empty line that closes the
    // header has its top above the limit and is therefore seen by header() as the final "_".
    for (const PrompterLine& line : t.song.lines) {
        if (line.y >= t.song.headerHeight)
            lines << describeLine(line);
    }
    return lines.join(QLatin1Char('|'));
}

QString header(const Translation& t)
{
    QStringList lines;
    for (const PrompterLine& line : t.song.lines) {
        if (line.y < t.song.headerHeight)
            lines << describeLine(line);
    }
    return lines.join(QLatin1Char('|'));
}

// Scroll entries relative to the top of the body: "position@time:speed".
QString scrolls(const Translation& t)
{
    QStringList entries;
    // Positions count from the top of the song, so the header height is subtracted to keep the
    // expected strings free of font metrics. The speed is in pixels per second with three fixed
    // decimals: 200 pixels in 35 seconds reads "5.714".
    for (const ScrollEntry& e : t.song.scrolls)
        entries << QStringLiteral("%1@%2:%3").arg(e.position - t.song.headerHeight).arg(e.time).arg(e.speed, 0, 'f', 3);
    return entries.join(QLatin1Char(' '));
}

QStringList strings(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

} // namespace

// Holds a picture back until the test opens it.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Carries no data; emitting it resumes a loader coroutine that is already waiting. An emission
    // before the wait begins would be lost, as Qt signals are not stored.
    void opened();
};

// Each slot with a matching _data function runs once per row. Rows build a fresh translator
// through translate(), so directives of one song cannot leak into the next.
class TestTranslator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The aspect column tells directives() which part of the translation to flatten for
    // comparison. An aspect it doesn't know leaves the actual string empty, so a new one needs a
    // branch there as well.
    void directives_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << "{title:Song}\nla" << "header" << "Song|_";
        QTest::newRow("t, value trimmed") << "{t: Song }" << "header" << "Song|_";
        QTest::newRow("no title: entry title") << "la" << "header" << "Entry title|_";
        QTest::newRow("subtitle and artist") << "{st:Sub}\n{artist:Me}" << "header" << "Entry title|Sub|by: Me|_";
        QTest::newRow("capo line") << "{capo:2}" << "header" << "Entry title|*** capo on 2 ***|_";
        QTest::newRow("unparsable capo is 0") << "{capo:two}" << "header" << "Entry title|_";
        QTest::newRow("name trimmed and lower-cased") << "{ TITLE :X}" << "header" << "X|_";
        // Without a value the comment directive is not recognised, and the braces stay in the
        // lyric line as typed.
        QTest::newRow("{c:} is lyric text") << "{c:}" << "body" << "{c:}";
        QTest::newRow("comment") << "{c:Hi}" << "body" << "Hi";
        QTest::newRow("section") << "Chorus:" << "body" << "Chorus:";
        QTest::newRow("section with chord as text") << "[G]Go:" << "body" << "[G]Go:";
        QTest::newRow("section with blanks after the colon") << "Verse 1:  " << "body" << "Verse 1:  ";
        QTest::newRow("braces anywhere make a directive") << "Hello {world}\nla" << "body" << "la";
        QTest::newRow("text around a directive is dropped") << "x {c:Hi} y" << "body" << "Hi";
        QTest::newRow("file comment") << "  # not shown\nla" << "body" << "la";
        QTest::newRow("unknown directive ignored") << "{foo:bar}\nla" << "body" << "la";
        QTest::newRow("soc with a value: its label") << "{soc:Chorus}\nla\n{eoc}" << "body" << "Chorus|la";
        QTest::newRow("picture") << "{p:40.png}" << "body" << "P40";
        QTest::newRow("picture name trimmed") << "{picture: 40.png }" << "body" << "P40";
        QTest::newRow("missing picture") << "{p:gone.jpg}" << "body" << "- cant load picture: gone.jpg";
        QTest::newRow("tempo") << "{tempo:120}" << "tempos" << "0:120";
        QTest::newRow("tempo 0 ignored") << "{tempo:0}" << "tempos" << "";
        QTest::newRow("tempo unparsable ignored") << "{tempo:fast}" << "tempos" << "";
        // Tempo entries carry the position where they take effect: the first is at the start of
        // the song and the second below a picture 30 pixels tall, hence 30.
        QTest::newRow("second tempo keeps position")
            << "{tempo:100}\n{p:30.png}\n{tempo:90}" << "tempos" << "0:100 30:90";
        QTest::newRow("pause with seconds") << "{pause:5}" << "pauses" << "0:5";
        // A pause of -1 seconds stands for a stop without an end, while a value that can't be
        // parsed becomes a pause of 0 seconds. The two must stay distinct, since the scroll table
        // counts timed pauses and leaves stops out.
        QTest::newRow("pause without value stops") << "{pause}" << "pauses" << "0:-1";
        QTest::newRow("pause unparsable is 0") << "{pause:x}" << "pauses" << "0:0";
        QTest::newRow("metronome empty is off") << "{metronome}" << "metronome" << "0";
        QTest::newRow("metronome 2") << "{metronome:2}" << "metronome" << "2";
        QTest::newRow("metronome default") << "la" << "metronome" << "1";
        QTest::newRow("duration m:ss") << "{duration:3:25}" << "duration" << "205";
        QTest::newRow("time seconds") << "{time:205}" << "duration" << "205";
        QTest::newRow("duration 3: is 0") << "{duration:3:}" << "duration" << "0";
        // {time} has two uses: a value with a slash is a time signature and leaves the duration at
        // 0, while 3:25 is read as 3 × 60 + 25 = 205 seconds.
        QTest::newRow("time signature is no duration") << "{time: 6/8}" << "duration" << "0";
        QTest::newRow("time of m:ss stays a duration") << "{time: 3:25}" << "duration" << "205";
        QTest::newRow("chorus recall") << "{soc: Refrain}\n[C]la\n{eoc}\nx\n{chorus}" << "body"
                                       << "Refrain|[C]la|x|Refrain|[C]la";
        // The first "la" comes from the section and the second from the recall after {eoc}. The
        // two recalls inside add nothing; the chorus is still being collected there and would
        // otherwise contain itself.
        QTest::newRow("recall inside the chorus is ignored")
            << "{soc}\nla\n{chorus}\n{chorus}\n{eoc}\n{chorus}" << "body" << "la|la";
        // The skipped body holds braces and a line ending in a colon, which would count as a
        // directive and a section heading if they were read. One placeholder line replaces the
        // whole block, and reading goes on after its end directive.
        QTest::newRow("notation body is never read") << "{start_of_ly}\n\\relative { c: d }\nChorus:\n{end_of_ly}\nx"
                                                     << "body" << "(music notation not shown)|x";
        QTest::newRow("transpose") << "{transpose:2}\n[C]x" << "body" << "[D]x";
        // The key decides the spelling and not the pitch: G raised by one step could be G# or Ab,
        // and the key of A minor gives Ab here.
        QTest::newRow("key spells the chords") << "{key: Am}\n{transpose:1}\n[G]x" << "body" << "[Ab]x";
        // A capo raises what the strings sound, so the shapes go down by the same number of steps:
        // D with a capo on 2 is played as C.
        QTest::newRow("capo lowers the chords") << "{capo:2}\n[D]x" << "body" << "[C]x";
        // A chord already spelled is spelled again when the key or the steps change.
        QTest::newRow("a later key respells a chord") << "{transpose:1}\n[F]x\n{key: F#}\n[F]y" << "body"
                                                      << "[Gb]x|[F#]y";
        // The second value replaces the first instead of adding to it: C raised by 2 is D, where a
        // sum of 3 steps would give Eb.
        QTest::newRow("a later transpose respells a chord") << "{transpose:1}\n[C]x\n{transpose:2}\n[C]y"
                                                           << "body" << "[Db]x|[D]y";
    }
    void directives()
    {
        QFETCH(QString, song);
        QFETCH(QString, aspect);
        QFETCH(QString, expected);
        const Translation t = translate(Settings(), lines(song));
        QString actual;
        if (aspect == QLatin1String("header")) {
            actual = header(t);
        } else if (aspect == QLatin1String("body")) {
            actual = body(t);
        } else if (aspect == QLatin1String("tempos")) {
            QStringList list;
            // A tempo that applies from the very start can be stored at position 0, above the
            // header. It is kept as 0, because subtracting the header height would make it
            // negative.
            for (const TempoEntry& e : t.song.tempos)
                list << QStringLiteral("%1:%2").arg(e.position == 0 ? 0 : e.position - t.song.headerHeight).arg(e.tempo);
            actual = list.join(QLatin1Char(' '));
        } else if (aspect == QLatin1String("pauses")) {
            QStringList list;
            for (const PauseEntry& e : t.song.pauses)
                list << QStringLiteral("%1:%2").arg(e.position - t.song.headerHeight).arg(e.seconds);
            actual = list.join(QLatin1Char(' '));
        } else if (aspect == QLatin1String("metronome")) {
            actual = QString::number(t.song.metronome);
        } else if (aspect == QLatin1String("duration")) {
            actual = QString::number(t.songDuration);
        }
        QCOMPARE(actual, expected);
    }

    void customDirectives_data()
    {
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<int>("transposeSet");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("expected");
        // With set 2 on, {ig2} hides the lyric "b" and the plain comment until {io2}, yet the
        // custom comment and the section heading still come through. With set 2 off, both marks
        // have no effect and the custom comment is the one line that disappears.
        const QString ignore = QStringLiteral("a\n{ig2}\nb\n{c:hidden}\n{cc2:custom}\nSection:\n{io2}\nc");
        QTest::newRow("ignore set 2 enabled") << "2" << -1 << ignore << "a|custom|Section:|c";
        // The string is a list of single digits, so "13" enables sets 1 and 3 and leaves set 2
        // off.
        QTest::newRow("ignore set 2 disabled") << "13" << -1 << ignore << "a|b|hidden|Section:|c";
        QTest::newRow("long form ignore") << "3" << -1 << "{ignore3}\nb\n{ignoreoff3}\nc" << "c";
        QTest::newRow("custom comment shown when comments hidden") << "1" << -1 << "{customcomment1:x}" << "x";
        QTest::newRow("custom hide chords") << "4" << -1 << "{chc4}\n[G]a\n{cho4}\n[G]b" << "a|[G]b";
        QTest::newRow("chc must begin the name") << "4" << -1 << "{xchc4}\n[G]a" << "[G]a";
        QTest::newRow("custom picture") << "5" << -1 << "{cp5:20.png}" << "P20";
        QTest::newRow("custom picture of a disabled set") << "4" << -1 << "{cp5:20.png}\nx" << "x";
        // Custom transpose and capo look at one set number and not at the list of enabled sets: 7
        // matches {ct7:2}, so C becomes D, while 6 in the next row leaves it alone.
        QTest::newRow("custom transpose of the set") << "" << 7 << "{ct7:2}\n[C]x" << "[D]x";
        QTest::newRow("custom transpose of another set") << "" << 6 << "{ct7:2}\n[C]x" << "[C]x";
        // Plain and custom capo write the same value and the later line wins. Here the capo ends
        // at 0 and C stays; in the reverse order it ends at 2 and C goes down to Bb.
        QTest::newRow("custom capo after capo wins") << "" << 1 << "{capo:2}\n{ccp1:0}\n[C]x" << "[C]x";
        QTest::newRow("capo after custom capo wins") << "" << 1 << "{ccp1:0}\n{capo:2}\n[C]x" << "[Bb]x";
    }
    void customDirectives()
    {
        QFETCH(QString, enabled);
        QFETCH(int, transposeSet);
        QFETCH(QString, song);
        QFETCH(QString, expected);
        Settings settings;
        settings.showCustomComments = enabled;
        settings.useCustomTranspose = transposeSet;
        // Reads the setting from the row's name: a row with "hidden" in its tag runs with comments
        // hidden. Renaming a row can therefore change what it tests.
        settings.hideComments = QByteArray(QTest::currentDataTag()).contains("hidden");
        QCOMPARE(body(translate(settings, lines(song))), expected);
    }

    void customTextSize()
    {
        Settings settings;
        settings.showCustomComments = QStringLiteral("1");
        settings.textSize = 20;
        const Translation t = translate(settings, lines(QStringLiteral("a\n{cts1:150}\n{textsize:50}\nb")));
        const QList<PrompterLine>& all = t.song.lines;
        // Size directives add no line of their own, so the last two lines are "a" and "b". The
        // line before the directives keeps the full size, as they act on what follows.
        QCOMPARE(all.at(all.size() - 2).blocks.first().textPainter->size(), 20);
        QCOMPARE(all.last().blocks.first().textPainter->size(), 15); // 20 × 50 × 150 / 10000
    }

    void hideChords_data()
    {
        QTest::addColumn<int>("hideChords");
        QTest::addColumn<QString>("expected");
        // In automatic mode the song's own directives switch the chords off and on. The values 0
        // and 1 overrule them both ways: 0 keeps the [D] that {hide_chords} would drop, and 1
        // drops the chords outside that range too.
        QTest::newRow("automatic") << -1 << "[G]a|b|[C]c";
        QTest::newRow("never hide") << 0 << "[G]a|[D]b|[C]c";
        QTest::newRow("always hide") << 1 << "a|b|c";
    }
    void hideChords()
    {
        QFETCH(int, hideChords);
        QFETCH(QString, expected);
        Settings settings;
        settings.hideChords = hideChords;
        const QString song = QStringLiteral("[G]a\n{hide_chords}\n[D]b\n{sc}\n[C]c");
        QCOMPARE(body(translate(settings, lines(song))), expected);
    }

    void blocksAndRuns_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<QStringList>("blocks");
        // Each block: "[chord]" then its runs as text{T} (text colour) or text{H} (highlight).
        QTest::newRow("two chord blocks") << "[G]Hello [C]world" << strings({"[G]Hello {T}", "[C]world{T}"});
        QTest::newRow("text before the first chord")
            << "Hello [C]world" << strings({"Hello {T}", "[C]world{T}"});
        // A chord opens a new block even when no text follows it, so [G] gets a block without runs
        // and the text goes to [C].
        QTest::newRow("chords in a row") << "[G][C]x" << strings({"[G]", "[C]x{T}"});
        QTest::newRow("chord at the end") << "x[G]" << strings({"x{T}", "[G]"});
        // Without a closing bracket the rest of the line is taken as the chord, so "G7" isn't
        // lost.
        QTest::newRow("unclosed chord") << "x[G7" << strings({"x{T}", "[G7]"});
        QTest::newRow("inline highlight") << "a >b< c" << strings({"a {T}b{H} c{T}"});
        QTest::newRow("highlight to the line end") << "a >b c" << strings({"a {T}b c{H}"});
        // The highlight state outlives the block: the chord splits the marked text in two, and
        // both parts keep the highlight colour until "<" ends it.
        QTest::newRow("highlight across a chord") << "a >b [G]c< d" << strings({"a {T}b {H}", "[G]c{H} d{T}"});
        QTest::newRow("closing bracket outside is text") << "a]b" << strings({"a]b{T}"});
        // Inside a highlight section the marks are still removed from the text, but they no longer
        // change the colour, so a single run remains.
        QTest::newRow("highlight section") << "{soh}\na >b< c\n{eoh}" << strings({"a b c{H}"});
        QTest::newRow("blanks only") << "   " << strings({"   {T}"});
    }
    void blocksAndRuns()
    {
        QFETCH(QString, song);
        QFETCH(QStringList, blocks);
        Settings settings;
        // The two colours must differ, because a run is recognised as highlighted by its colour
        // alone and any other colour reads as {T}.
        settings.textColor = QStringLiteral("#111111");
        settings.highlightColor = QStringLiteral("#222222");
        settings.hideChords = 0;
        const Translation t = translate(settings, lines(song));
        const PrompterLine& line = t.song.lines.last();
        QStringList actual;
        for (const PrompterBlock& block : line.blocks) {
            QString text = block.hasChord ? QLatin1Char('[') + block.chord + QLatin1Char(']') : QString();
            if (block.hasText) {
                for (const ColoredText& run : block.textPainter->runs())
                    text += run.text + (run.color == hex2Color(settings.highlightColor) ? QLatin1String("{H}")
                                                                                          : QLatin1String("{T}"));
            }
            actual << text;
        }
        QCOMPARE(actual, blocks);
    }

    void sectionStyles_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("monospace");
        QTest::newRow("plain") << "x" << false << false;
        QTest::newRow("chorus with chorusBold") << "{soc}\nx" << true << false;
        QTest::newRow("tab") << "{sot}\nx" << false << true;
        QTest::newRow("tab closed") << "{sot}\n{eot}\nx" << false << false;
    }
    void sectionStyles()
    {
        QFETCH(QString, song);
        QFETCH(bool, bold);
        QFETCH(bool, monospace);
        Settings settings;
        settings.chorusBold = true;
        // The added chord gives the last line a second block: "x[G]" has its text painter in the
        // first block and its chord painter in the last, so both can be checked on one line.
        const Translation t = translate(settings, lines(song + QStringLiteral("[G]")));
        const PrompterLine& line = t.song.lines.last();
        QCOMPARE(line.blocks.first().textPainter->bold(), bold);
        QCOMPARE(line.blocks.first().textPainter->monospace(), monospace);
        QCOMPARE(line.blocks.last().chordPainter->monospace(), monospace);
        QCOMPARE(line.blocks.last().chordPainter->family(), QString::fromLatin1(monospace ? "RobotoMono" : "Roboto"));
    }

    void emptyLineCleaning_data()
    {
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three empty lines become one") << true << "a\n\n\n\nb" << "a|_|b";
        QTest::newRow("empty lines at the top go") << true << "\n\na" << "a";
        // With chords hidden, the line "[G][C]" has nothing left to show. Cleaning removes it
        // completely rather than leaving one empty line, as it would for a blank source line.
        QTest::newRow("hidden chords only: dropped") << true << "{hc}\na\n[G][C]\nb" << "a|b";
        QTest::newRow("comment is never empty") << true << "{c:x}\n\n{c:y}" << "x|_|y";
        QTest::newRow("blanks are not empty") << true << "a\n  \n  \nb" << "a|  |  |b";
        // Without cleaning, empty lines stay one for one, at the top as well. The last "_" is the
        // "[G]" line, which is empty once its chord is hidden.
        QTest::newRow("cleaning off") << false << "\na\n\n\n{hc}\n[G]" << "_|a|_|_|_";
    }
    void emptyLineCleaning()
    {
        QFETCH(bool, clean);
        QFETCH(QString, song);
        QFETCH(QString, expected);
        Settings settings;
        settings.cleanEmptyLines = clean;
        QCOMPARE(body(translate(settings, lines(song))), expected);
    }

    void scrollTable_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("hasScrollInfo");
        // Pictures give the body exact heights: "{p:100.png}" is 100 pixels tall.
#define TWO_PICTURES "{p:100.png}\n{p:100.png}\n"
        QTest::newRow("case 3: nothing") << TWO_PICTURES << "" << false;
        // Without time marks the whole body runs at one speed: 200 pixels in 40 seconds is 5
        // pixels per second.
        QTest::newRow("case 2: duration") << TWO_PICTURES "{duration:40}" << "0@0:5.000" << true;
        // The timed pause is taken off the duration first: 200 / (40 - 5) = 5.714. The open pause
        // has no length to subtract.
        QTest::newRow("case 2: timed pauses count, stops do not")
            << TWO_PICTURES "{duration:40}\n{pause:5}\n{pause}" << "0@0:5.714" << true;
        // The pauses add up to 30 + 10 = 40 seconds and leave no time for scrolling. The division
        // by zero is avoided by leaving the pauses out, which gives 200 / 40 = 5 again.
        QTest::newRow("case 2: pauses fill the duration")
            << TWO_PICTURES "{duration:40}\n{pause:30}\n{pause:10}" << "0@0:5.000" << true;
        // Each entry covers the stretch up to the next mark, and the duration closes the last one:
        // 100 / 10 = 10, then 100 / (30 - 10) = 5.
        QTest::newRow("case 1: time mark and duration")
            << "{p:100.png}\n{d_time:10}\n{p:100.png}\n{duration:30}" << "0@0:10.000 100@10:5.000" << true;
        // The stretch after the last mark has no end time and so no speed can be worked out for
        // it; its entry is removed and the earlier one stays.
        QTest::newRow("case 1: without duration the last entry goes")
            << "{p:100.png}\n{d_time:10}\n{p:100.png}" << "0@0:10.000" << true;
        // The mark at 50 seconds lies after the duration of 40, which would make the last stretch
        // negative. The duration is then no use as an end, so what remains is 100 / 50 = 2.
        QTest::newRow("case 1: duration not after the last mark")
            << "{p:100.png}\n{d_time:0:50}\n{p:100.png}\n{time:40}" << "0@0:2.000" << true;
        QTest::newRow("case 1: mark at the top of the body is dropped")
            << "{d_time:5}\n{p:100.png}\n{d_time:10}\n{p:100.png}" << "0@0:10.000" << true;
        // Times must grow with the position. The mark of 10 seconds sits below the one of 20 and
        // is dropped, which leaves 100 / 20 = 5 and 100 / (40 - 20) = 5.
        QTest::newRow("case 1: earlier time further down is dropped")
            << "{p:100.png}\n{d_time:20}\n{p:100.png}\n{d_time:10}\n{duration:40}" << "0@0:5.000 100@20:5.000"
            << true;
        QTest::newRow("case 1: equal positions, first in file order wins")
            << "{p:100.png}\n{d_time:10}\n{d_time:20}\n{p:100.png}\n{duration:30}" << "0@0:10.000 100@10:5.000"
            << true;
        // A bar mark is turned into the time at which that bar begins: four full bars of four
        // beats at half a second each come before bar 5, so 4 × 4 × 0.5 = 8 seconds. The speeds
        // are 100 / 8 = 12.5 and 100 / (28 - 8) = 5.
        QTest::newRow("case 1: bars at a tempo")
            << "{tempo:120}\n{bpb:4}\n{p:100.png}\n{bar:5}\n{p:100.png}\n{duration:28}" << "0@0:12.500 100@8:5.000"
            << true;
        // One bar of three beats at 0.6 seconds lasts 1.8 seconds, which is rounded to 2 before
        // the division: 100 / 2 = 50.
        QTest::newRow("case 1: bars with three beats, rounded")
            << "{tempo:100}\n{bpb:3}\n{p:100.png}\n{bar:2}\n{p:100.png}" << "0@0:50.000" << true;
        // A bar mark met before any tempo has no time, and the later one is dropped along with it
        // although a tempo is known by then. The table falls back to the duration: 200 / 20 = 10.
        QTest::newRow("case 1: bar without tempo dropped with later bars")
            << "{p:100.png}\n{bar:3}\n{tempo:120}\n{p:100.png}\n{bar:5}\n{duration:20}" << "0@0:10.000" << true;
        QTest::newRow("case 1: tempo 0 does not reset the tempo of bars")
            << "{tempo:60}\n{bpb:1}\n{p:100.png}\n{tempo:0}\n{bar:11}\n{p:100.png}" << "0@0:10.000" << true;
        QTest::newRow("case 1: pauses not counted")
            << "{p:100.png}\n{d_time:10}\n{pause:5}\n{p:100.png}\n{duration:30}" << "0@0:10.000 100@10:5.000"
            << true;
        QTest::newRow("case 1: only dropped marks leave no table")
            << "{d_time:10}\n{p:100.png}" << "" << false;
    }
    void scrollTable()
    {
        QFETCH(QString, song);
        QFETCH(QString, expected);
        QFETCH(bool, hasScrollInfo);
        const Translation t = translate(Settings(), lines(song));
        QCOMPARE(scrolls(t), expected);
        QCOMPARE(t.song.hasScrollInfo, hasScrollInfo);
        // A stretch of zero seconds would give an infinite speed, and marks in the wrong order a
        // negative one, so each entry is checked apart from the string comparison.
        for (const ScrollEntry& entry : t.song.scrolls)
            QVERIFY(std::isfinite(entry.speed) && entry.speed >= 0);
    }

    void songGeometry()
    {
        Settings settings;
        settings.lineSpacing = 3;
        const Translation t = translate(settings, lines(QStringLiteral("{p:100.png}\n{pause:1}\n{p:50.png}")));
        const PrompterSong& song = t.song;
        QCOMPARE(song.lines.first().y, 5.0);
        // The pause adds no line, so the two pictures are the last two lines. Spacing comes
        // between lines and not after the last: the second picture starts 100 + 3 pixels below the
        // first, and the song ends 50 pixels after that. The pause takes the position where the
        // next line starts.
        const PrompterLine& first = song.lines.at(song.lines.size() - 2);
        const PrompterLine& last = song.lines.last();
        QCOMPARE(first.y, song.headerHeight);
        QCOMPARE(last.y, song.headerHeight + 103);
        QCOMPARE(song.height, last.y + 50);
        QCOMPARE(song.pauses.first().position, song.headerHeight + 103);
    }

    void time2Int_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("readable");
        QTest::newRow("m:ss") << "3:25" << 205 << true;
        QTest::newRow("seconds") << "205" << 205 << true;
        QTest::newRow("blanks") << " 3 : 05 " << 185 << true;
        QTest::newRow("colon last") << "3:" << 0 << false;
        QTest::newRow("colon first") << ":30" << 0 << false;
        // The result can be other than 0 even when the text is not readable: each half counts by
        // itself, so "x:30" gives 30 and "2:xx" gives 120. Callers that need a valid time must
        // look at the flag and not at the value.
        QTest::newRow("unparsable minutes") << "x:30" << 30 << false;
        QTest::newRow("unparsable seconds: minutes alone") << "2:xx" << 120 << false;
        QTest::newRow("text") << "soon" << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("decimal") << "1.5" << 0 << false;
        QTest::newRow("too large") << "99999999999" << 0 << false;
    }
    void time2Int()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QFETCH(bool, readable);
        bool ok = true;
        // The namespace is required, since the slot of the same name hides the free function
        // inside this class.
        QCOMPARE(tavrine::time2Int(text, &ok), seconds);
        QCOMPARE(ok, readable);
    }

    void overridesAndTheme()
    {
        Settings settings;
        settings.textColor = QStringLiteral("#111111");
        settings.dmTextColor = QStringLiteral("#222222");
        PrompterTranslator translator(settings);
        const QStringList song = lines(QStringLiteral("{capo:2}\n[D]x"));
        bool dark = true;
        // The lambda refers to the local variable, so changing it below affects the next
        // translation without installing a new source. The checks tie true to textColor and false
        // to dmTextColor.
        translator.setDarkModeSource([&dark] { return dark; });

        Translation t = translate(settings, song, &translator);
        QCOMPARE(header(t), QStringLiteral("Entry title|*** capo on 2 ***|_"));
        QCOMPARE(body(t), QStringLiteral("[C]x"));
        QCOMPARE(t.song.lines.last().blocks.first().textPainter->runs().first().color, hex2Color(settings.textColor));

        // The capo override replaces the song's capo of 2, so the header loses its capo line and D
        // is raised by one step to Eb. An override of 0 thus means no capo, while -1 leaves the
        // song's own value in force.
        translator.setOverrides(1, 0);
        dark = false;
        t = translate(settings, song, &translator);
        QCOMPARE(header(t), QStringLiteral("Entry title|_"));
        QCOMPARE(body(t), QStringLiteral("[Eb]x"));
        QCOMPARE(t.song.lines.last().blocks.first().textPainter->runs().first().color, hex2Color(settings.dmTextColor));

        translator.clearOverrides();
        QCOMPARE(translator.getAddTranspose(), 0);
        QCOMPARE(translator.getCapoOverride(), -1);
    }

    void divider()
    {
        Settings settings;
        settings.textSize = 22;
        const PrompterTranslator translator(settings);
        // The divider is built straight from the settings without translating a song, which is why
        // a const translator is enough.
        const PrompterLine line = translator.createDivider(QStringLiteral("Break"));
        QVERIFY(line.centered && !line.isEmpty);
        QCOMPARE(line.blocks.first().text, QStringLiteral("Break"));
        QCOMPARE(line.blocks.first().textPainter->size(), 22);
        QVERIFY(line.blocks.first().textPainter->bold());
    }

    void problemsReported_data()
    {
        QTest::addColumn<QString>("song");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("unknown directive") << "a\n{fooo:1}" << 2 << "unknown directive {fooo}";
        QTest::newRow("unparsable number") << "{capo:x}" << 1 << "\"x\" is not a number";
        QTest::newRow("unreadable time") << "{p:9.png}\n{d_time:1:xx}" << 2 << "not a time";
        QTest::newRow("picture") << "{p:gone.png}" << 1 << "picture \"gone.png\" cannot be loaded";
        QTest::newRow("unclosed chorus") << "{soc}\nx" << 0 << "chorus section is not closed";
        QTest::newRow("unclosed tab") << "{sot}" << 0 << "tab section is not closed";
        QTest::newRow("dropped bar") << "{p:9.png}\n{bar:4}" << 2 << "has no {tempo}";
        QTest::newRow("dropped time mark") << "{d_time:5}\n{p:9.png}" << 1 << "time mark 5 s is dropped";
        QTest::newRow("negative duration") << "{p:9.png}\n{duration:-1:00}" << 2 << "negative duration";
        QTest::newRow("pauses fill the duration") << "{p:9.png}\n{time:5}\n{pause:5}" << 0 << "fill the whole duration";
    }
    void problemsReported()
    {
        QFETCH(QString, song);
        QFETCH(int, line);
        QFETCH(QString, fragment);
        const Translation t = translate(Settings(), lines(song));
        // Exactly one problem per song: a single cause must not be reported a second time by a
        // later stage, such as the building of the scroll table.
        QCOMPARE(t.problems.size(), 1);
        QCOMPARE(t.problems.first().line, line);
        QVERIFY2(t.problems.first().message.contains(fragment), qPrintable(t.problems.first().message));
    }

    void cleanSongHasNoProblems()
    {
        const QString song = QStringLiteral(
            "{title:Fine}\n{book:Mine}\n{energy:3}\n{tempo:100}\n{soc}\n[G]la\n{eoc}\n{bar:3}\n{p:10.png}\n{duration:1:00}");
        const Translation t = translate(Settings(), lines(song));
        // The message argument may be evaluated even when the check passes, so the conditional
        // keeps first() from being called on an empty list.
        QVERIFY2(t.problems.isEmpty(), t.problems.isEmpty() ? "" : qPrintable(t.problems.first().message));
    }

    // A picture that arrives late keeps its place in file order, and a second translation
    // that starts meanwhile neither waits for it nor mixes its lines in.
    void picturesKeepFileOrderAcrossLoads()
    {
        Settings settings;
        PrompterTranslator translator(settings);
        Gate gate;
        // The name is taken by value, so the coroutine owns its copy while it is suspended. A
        // request for "slow.png" waits for the gate; other names finish at once, and all pictures
        // are 7 pixels tall.
        translator.setPictureLoader([&gate](QString name, double) -> QCoro::Task<QImage> {
            if (name == QLatin1String("slow.png"))
                co_await qCoro(&gate, &Gate::opened);
            QImage image(10, 7, QImage::Format_ARGB32);
            image.fill(Qt::white);
            co_return image;
        });
        // Runs until it reaches the slow picture and returns there unfinished, with "a" handled
        // and "b" still to come.
        auto first = translator.translate(lines(QStringLiteral("a\n{p:slow.png}\nb")), QStringLiteral("First"));
        QVERIFY(!first.isReady());
        // Changes the shared translator while the first song is suspended. The second translation
        // picks up the new value, so its C comes out as D.
        translator.setOverrides(2, -1);
        const Translation second =
            QCoro::waitFor(translator.translate(lines(QStringLiteral("[C]c\n{p:fast.png}")), QStringLiteral("Second")));
        QCOMPARE(second.song.title, QStringLiteral("Second"));
        QCOMPARE(body(second), QStringLiteral("[D]c|P7"));
        QVERIFY(!first.isReady());
        // Comes after the second song is complete, which proves that it didn't wait for the first.
        // The first then resumes and puts its picture between "a" and "b", with its own title
        // intact.
        Q_EMIT gate.opened();
        const Translation firstDone = QCoro::waitFor(first);
        QCOMPARE(firstDone.song.title, QStringLiteral("First"));
        QCOMPARE(body(firstDone), QStringLiteral("a|P7|b"));
    }
};

TAVRINE_TEST_MAIN(TestTranslator)
#include "tst_translator.moc"
