/*
 * Checks how a song becomes something to draw, from the smallest piece up: coloured runs are laid
 * out, blocks hold a chord and a text, lines collect blocks, a song places its lines, and a
 * painter draws them at a scroll offset. Layout checks compare sizes with those of a reference
 * text, while painting checks draw into an image off the screen and read pixels back. Qt Test
 * calls a slot ending in _data first, to fill the table for the slot of the same name. The painter
 * gets a pointer to the list of lines, so each list has to outlive the painter that uses it.
 */
#include "core/profile/settings.h"
#include "core/song/color.h"
#include "core/song/fonts.h"
#include "core/song/laid_out_text.h"
#include "core/song/picture_loader.h"
#include "core/song/screen_data.h"
#include "core/song/word_shapes.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QPainter>
#include <QtTest>

using namespace tavrine;

namespace {

// Gives a line of known geometry without any font: 10 pixels wide, `height` tall, one flat colour.
// The position is set by hand because no song is there to run calcPositions().
PrompterLine pictureLine(double y, int height, QRgb color)
{
    QImage image(10, height, QImage::Format_ARGB32);
    image.fill(color);
    PrompterLine line = PrompterLine::picture(image);
    line.y = y;
    return line;
}

// The image starts transparent, so any colour read from it later was put there by the painter.
// `lines` is only borrowed for the duration of the call.
QImage paintView(const QList<PrompterLine>* lines, double offset, bool dark, const Settings& settings, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PrompterPainter(lines, offset, dark, settings).paint(painter, QSizeF(size));
    return image;
}

// `text` drawn on black, one pixel in from the top left.
QImage drawn(const LaidOutText& text)
{
    // Sizes are rounded up and get two extra pixels, one for the margin on each side. A text 30.4
    // wide gives an image of 31 + 2 = 33 pixels.
    QImage image(int(std::ceil(text.width())) + 2, int(std::ceil(text.height())) + 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    text.draw(painter, QPointF(1, 1));
    return image;
}

} // namespace

class TestScreenModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The accepted forms are six or eight hexadecimal digits, with or without "#". Six digits
    // become opaque, with eight the first pair is the alpha. The other inputs here give the grey
    // 0xFF808080 instead of an error.
    void hex2Color_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("argb");
        QTest::newRow("hash, six digits") << "#1E88E5" << 0xFF1E88E5u;
        QTest::newRow("eight digits, opaque") << "FF1E88E5" << 0xFF1E88E5u;
        QTest::newRow("alpha from the text") << "801E88E5" << 0x801E88E5u;
        QTest::newRow("hash, eight digits") << "#801e88e5" << 0x801E88E5u;
        QTest::newRow("lower case") << "#ffc107" << 0xFFFFC107u;
        QTest::newRow("empty") << "" << 0xFF808080u;
        QTest::newRow("hash only") << "#" << 0xFF808080u;
        QTest::newRow("not hexadecimal") << "#GG0000" << 0xFF808080u;
        QTest::newRow("colour name") << "red" << 0xFF808080u;
        // Nine digits do not fit in 32 bits. Cutting off the top digit would leave FF1E88E5, a
        // valid colour, so the length has to be checked as well as the digits.
        QTest::newRow("too long") << "#1FF1E88E5" << 0xFF808080u;
        // A general number parser may accept a leading sign, so this row makes sure that only
        // digits count.
        QTest::newRow("sign") << "-1E88E5" << 0xFF808080u;
        QTest::newRow("blank inside") << "#1E 88E5" << 0xFF808080u;
    }
    void hex2Color()
    {
        QFETCH(QString, text);
        QFETCH(uint, argb);
        // The namespace is written out because inside the class the plain name means this test
        // slot, not the function under test.
        QCOMPARE(tavrine::hex2Color(text).rgba(), QRgb(argb));
    }

    // A chord with no text under it is laid out with a blank behind it, so that the chord of the
    // next block does not touch it. The block's width is that of "Am ", not of "Am".
    void chordOnlyBlockIsChordPlusBlank()
    {
        PrompterBlock block;
        block.setChord(QStringLiteral("Am"), true, Qt::red, false, 20);
        const auto withBlank = createTP(QStringLiteral("Am "), 20, Qt::red, true, false, false);
        const auto without = createTP(QStringLiteral("Am"), 20, Qt::red, true, false, false);
        QVERIFY(block.hasChord && !block.hasText);
        QCOMPARE(block.width, withBlank->width());
        QVERIFY(block.width > without->width());
        // The block's height is rounded up to a whole pixel, while its width above is taken as
        // measured.
        QCOMPARE(block.height, std::ceil(withBlank->height()));
        QCOMPARE(block.chordHeight, block.height);
    }

    // Empty input must not create a painter or set a flag. For the coloured variant the list
    // itself is not empty, it holds one run with no characters, so a check of the list's length
    // alone would not be enough.
    void emptyTextLeavesBlockAlone()
    {
        PrompterBlock block;
        block.setText(QString(), 20);
        block.setChord(QString(), true, Qt::red, false, 20);
        block.setTextMultiColor({{QString(), Qt::red}}, false, false, 20);
        QVERIFY(!block.hasText && !block.hasChord);
        QCOMPARE(block.width, 0.0);
        QVERIFY(!block.textPainter && !block.chordPainter);
    }

    // Blocks stand side by side by their widths. If the blank at the end of "Hello " were not
    // counted, the next word would be drawn right up against this one.
    void trailingBlanksCountInWidth()
    {
        PrompterBlock plain;
        plain.setText(QStringLiteral("Hello"), 20);
        PrompterBlock trailing;
        trailing.setText(QStringLiteral("Hello "), 20);
        QVERIFY(trailing.width > plain.width);
    }

    void multiColorRunsKeepTheirColours()
    {
        PrompterBlock block;
        // The blank belongs to the first run. Joining the runs must neither trim it nor add
        // another, hence "a b" below.
        const QList<ColoredText> runs{{QStringLiteral("a "), Qt::white}, {QStringLiteral("b"), Qt::green}};
        block.setTextMultiColor(runs, true, false, 20);
        QCOMPARE(block.text, QStringLiteral("a b"));
        QCOMPARE(block.textPainter->runs(), runs);
        QVERIFY(block.textPainter->bold());
    }

    // A line of thousands of coloured runs (hostile inline highlights) is laid out in pieces;
    // it still measures and paints like the same text in one run, each run in its colour.
    void manyRunsPaintLikeOneRun()
    {
        QList<ColoredText> runs;
        QString whole;
        for (int i = 0; i < 2000; ++i) {
            runs.append({QStringLiteral("ab"), i % 2 ? QColor(Qt::green) : QColor(Qt::white)});
            whole += QStringLiteral("ab");
        }
        const LaidOutText many(runs, 20, false, false, true);
        const auto one = createTP(whole, 20, Qt::white, false, false, true);
        // The height must agree exactly. The width may differ by less than half a pixel over the
        // whole line of 4000 characters, so errors at the seams between pieces must not add up.
        QCOMPARE(many.height(), one->height());
        QVERIFY2(std::abs(many.width() - one->width()) < 0.5, qPrintable(QStringLiteral("%1 against %2").arg(many.width()).arg(one->width())));

        // The last runs sit at the end of the line: green and white glyphs under the last 5 %.
        QImage image(int(std::ceil(many.width())) + 2, int(std::ceil(many.height())) + 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        many.draw(painter, QPointF(0, 0));
        painter.end();
        int green = 0, white = 0;
        // The last 5 % of 2000 runs is about 100 runs, some 50 of each colour. Pieces placed
        // wrongly or left out at the end would leave this strip black.
        for (int x = int(many.width() * 0.95); x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                // A green pixel has hardly any red, a white one has both. The gap between 80 and
                // 150 leaves out the half-lit edges of smoothed glyphs, which could be counted
                // wrongly.
                green += c.green() > 150 && c.red() < 80 ? 1 : 0;
                white += c.green() > 150 && c.red() > 150 ? 1 : 0;
            }
        }
        QVERIFY(green > 0);
        QVERIFY(white > 0);
    }

    // The text of a block without a chord stands on the line's text row, under the chord
    // row that another block of the line brings.
    void textRowIsSharedAcrossBlocks()
    {
        // The first block brings no chord, so its own height covers the text only. It has to learn
        // from the line how far down its text belongs.
        PrompterBlock first;
        first.setText(QStringLiteral("xx "), 30, false, false, Qt::white);
        PrompterBlock second;
        second.setChord(QStringLiteral("G"), true, Qt::red, false, 30);
        second.setText(QStringLiteral("yy"), 30, false, false, Qt::white);
        PrompterLine line;
        line.addBlock(first);
        line.addBlock(second);
        // Has to run after the last block is added, because the heights of the rows depend on all
        // the blocks of the line.
        line.measureLyrics(30);
        QCOMPARE(line.chordHeight, second.chordHeight);
        // The line is as tall as the chord row plus the text row, although only the second block
        // has both.
        QCOMPARE(line.height, second.chordHeight + second.textHeight);
        QCOMPARE(line.width, first.width + second.width);
        QVERIFY(!line.isEmpty);

        line.y = 0;
        const QList<PrompterLine> lines{line};
        Settings settings;
        const QImage image = paintView(&lines, 0, true, settings, QSize(400, int(line.height) + 4));
        // Nothing of the first block in the chord row; its text below it.
        auto rowHasWhite = [&](int top, int bottom, int left, int right) {
            // Red and green are tested together so that the red chord does not count: it has red
            // above 128 but no green. Only the white lyrics satisfy both.
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    if (qRed(image.pixel(x, y)) > 128 && qGreen(image.pixel(x, y)) > 128)
                        return true;
            return false;
        };
        const int chordRow = int(line.chordHeight);
        // The search covers only the width of the first block, so nothing of the second block's
        // text can satisfy it.
        QVERIFY(!rowHasWhite(0, chordRow, 0, int(first.width)));
        QVERIFY(rowHasWhite(chordRow, int(line.height), 0, int(first.width)));
    }

    // A song lays out each distinct chord and text once; what differs in colour, size, weight
    // or font is laid out apart.
    void layoutCacheReusesOnlyTheSameText()
    {
        LayoutCache cache;
        // The defaults stand for one base text, so each check below changes a single property and
        // shows that this property alone is enough to get a separate layout.
        const auto layOut = [&cache](const QString& text, QColor color, int size = 30, bool bold = false,
                                     bool monospace = false) {
            return cache.layOut({{text, color}}, size, bold, false, monospace);
        };
        const auto am = layOut(QStringLiteral("Am "), Qt::red);
        // The pointers are compared, not the contents: the cache must hand out the very same
        // object. Because `am` stays alive through the checks, its address cannot be reused by
        // another layout.
        QCOMPARE(layOut(QStringLiteral("Am "), Qt::red).get(), am.get());
        QVERIFY(layOut(QStringLiteral("Am "), Qt::blue).get() != am.get());
        QVERIFY(layOut(QStringLiteral("Am "), Qt::red, 31).get() != am.get());
        QVERIFY(layOut(QStringLiteral("Am "), Qt::red, 30, true).get() != am.get());
        QVERIFY(layOut(QStringLiteral("Am "), Qt::red, 30, false, true).get() != am.get());
        // The blank at the end is part of the text. Sharing one layout between "Am" and "Am "
        // would give one of them the wrong width.
        QVERIFY(layOut(QStringLiteral("Am"), Qt::red).get() != am.get());
        // Runs that join into the same text in other pieces or colours are other texts.
        const auto whole = cache.layOut({{QStringLiteral("ab"), Qt::white}}, 30, false, false, false);
        QVERIFY(cache.layOut({{QStringLiteral("a"), Qt::white}, {QStringLiteral("b"), Qt::white}}, 30, false, false, false)
                    .get() != whole.get());
        QVERIFY(cache.layOut({{QStringLiteral("a"), Qt::white}, {QStringLiteral("b"), Qt::red}}, 30, false, false, false)
                    .get() != whole.get());

        // Blocks made through the cache measure as those made without it.
        PrompterBlock cached;
        // Two chords of the same look may share one layout, so going through the cache must not
        // change any measure of the block.
        cached.setChord(QStringLiteral("Am"), true, Qt::red, false, 30, &cache);
        PrompterBlock plain;
        plain.setChord(QStringLiteral("Am"), true, Qt::red, false, 30);
        QCOMPARE(cached.width, plain.width);
        QCOMPARE(cached.height, plain.height);
    }

    // The rows are chosen by what happens at a blank, where words are cut. Where neighbours
    // influence each other across it, the pieces must still land where the whole line puts them;
    // where that cannot work, the text must not be cut at all.
    void wordByWordShapingMatchesTheWholeLine_data()
    {
        QTest::addColumn<QStringList>("texts"); // a run each, white and green in turn
        QTest::addColumn<bool>("monospace");
        QTest::addColumn<int>("byWords"); // 1: shaped word by word, 0: whole, -1: either
        QTest::newRow("a lyric") << QStringList{"Some words of line 12 going on and "} << false << 1;
        // Roboto kerns "T" and a blank either way.
        QTest::newRow("kerned across blanks")
            << QStringList{"AVATAR To Wa Ty Yo LT P. F, V. Te \"Quote\" l'avion x T"} << false << 1;
        QTest::newRow("accents, dashes, Greek, Cyrillic")
            << QStringList{QStringLiteral("Ünder Öl façade naïve – dash — Ελλάδα Москва")} << false << 1;
        QTest::newRow("a colour starting at a blank") << QStringList{"x ", "T and ", "To"} << false << 1;
        // The colour changes in the middle of "Water" and of "To". A word is shaped across the
        // change, or the kerning between "T" and "o" would be lost.
        QTest::newRow("a colour inside a word") << QStringList{"Wa", "ter T", "o"} << false << 1;
        QTest::newRow("blanks alone and around") << QStringList{"   lead", "  ", "trail   "} << false << 1;
        QTest::newRow("a tab section") << QStringList{"e|---3---| T To"} << true << 1;
        // The width of a tab depends on where in the line it starts, so a word after it has no
        // fixed distance from the one before.
        QTest::newRow("a tab character") << QStringList{"a\tT b"} << false << 0;
        // In mixed directions the order on the screen differs from the order in the text, so
        // placing words one after another from the left would be wrong.
        QTest::newRow("right to left") << QStringList{QStringLiteral("abc שלום T")} << false << 0;
        // The accent U+0301 combines with the character before it, here a blank. Cutting at the
        // blank would tear the two apart.
        QTest::newRow("a mark after a blank") << QStringList{QStringLiteral("a \u0301T")} << false << 0;
        // One word of 100 characters must leave the store of words empty, which keeps unusual long
        // words from filling it.
        QTest::newRow("a word too long to keep") << QStringList{QString(100, QLatin1Char('T'))} << false << 0;
        // Whether the main font has this character depends on the fonts of the machine, so the row
        // checks the result but not the way it was reached.
        QTest::newRow("another font for a character") << QStringList{QStringLiteral("Tone \u2603 T")} << false << -1;
    }

    // Text shaped a word at a time, from new and from known words, draws and measures as the
    // whole line laid out at once does; text that would shape otherwise is laid out whole.
    void wordByWordShapingMatchesTheWholeLine()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, monospace);
        QFETCH(int, byWords);
        QList<ColoredText> runs;
        for (qsizetype i = 0; i < texts.size(); ++i)
            runs.append({texts[i], i % 2 ? QColor(Qt::green) : QColor(Qt::white)});
        for (const int size : {28, 61}) {
            for (const bool bold : {false, true}) {
                // A new store for each size and weight, so that it is surely empty before `fresh`
                // and its count afterwards tells whether this text was cut into words.
                WordShapes words;
                const LaidOutText whole(runs, size, bold, false, monospace);
                const LaidOutText fresh(runs, size, bold, false, monospace, &words);
                if (byWords >= 0)
                    QCOMPARE(words.size() > 0, byWords == 1);
                // Laid out a second time from the same store, which `fresh` has filled by now.
                // Both ways must give the same result, or a line would look different the second
                // time its words occur.
                const LaidOutText known(runs, size, bold, false, monospace, &words);
                for (const LaidOutText* shaped : {&fresh, &known}) {
                    // Compared without a tolerance, unlike the line of many runs above: words are
                    // expected to stand exactly where the whole line has them.
                    QCOMPARE(shaped->width(), whole.width());
                    QCOMPARE(shaped->height(), whole.height());
                    QCOMPARE(drawn(*shaped), drawn(whole));
                }
            }
        }
    }

    // A line without blocks still takes up room, as much as the text row of a single blank at the
    // same size. It remains marked as empty after measuring.
    void emptyLineIsABlankTall()
    {
        PrompterLine line;
        line.measureLyrics(24);
        PrompterBlock blank;
        blank.setText(QStringLiteral(" "), 24);
        QVERIFY(line.isEmpty);
        QCOMPARE(line.height, blank.textHeight);
        QVERIFY(line.height > 0);
    }

    // Each line starts where the one before ends plus the gap of 2, the first at 5: 5 + 10 + 2 =
    // 17, 17 + 20 + 2 = 39. The song ends at 39 + 30 + 2 = 71, so the gap after the last line is
    // part of its height.
    void calcPositions()
    {
        PrompterSong song;
        for (const int h : {10, 20, 30}) {
            PrompterLine line;
            line.height = h;
            song.lines.append(line);
        }
        song.calcPositions(2);
        QCOMPARE(song.lines.at(0).y, 5.0);
        QCOMPARE(song.lines.at(1).y, 17.0);
        QCOMPARE(song.lines.at(2).y, 39.0);
        QCOMPARE(song.height, 71.0);
    }

    // A line is listed when its bottom is at or below the offset and its top is above offset + 25.
    // The two ends differ: touching the upper edge counts, touching the lower one does not.
    void visibility_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QList<int>>("visible");
        // Lines: [0,10) [10,20) [20,30) [30,40) …; view 25 high.
        QTest::newRow("top") << 0.0 << QList<int>{0, 1, 2};
        QTest::newRow("bottom exactly at the view top") << 10.0 << QList<int>{0, 1, 2, 3};
        QTest::newRow("bottom one above the view") << 11.0 << QList<int>{1, 2, 3};
        QTest::newRow("top exactly at the view bottom is not drawn") << 5.0 << QList<int>{0, 1, 2};
        QTest::newRow("past the end") << 500.0 << QList<int>{};
        QTest::newRow("negative offset: nothing") << -1.0 << QList<int>{};
    }
    void visibility()
    {
        QFETCH(double, offset);
        QFETCH(QList<int>, visible);
        QList<PrompterLine> lines;
        for (int i = 0; i < 10; ++i)
            lines.append(pictureLine(i * 10, 10, 0xFFFFFFFF));
        Settings settings;
        const PrompterPainter painter(&lines, offset, true, settings);
        QCOMPARE(painter.visibleLines(25), visible);
    }

    void notReadyPaintsOnlyBackground()
    {
        QList<PrompterLine> lines{pictureLine(0, 10, 0xFFFFFFFF)};
        Settings settings;
        settings.backgroundColor = QStringLiteral("#102030");
        PrompterPainter painter(&lines, 0, true, settings);
        // The painter asks this function when it paints. As long as the answer is false it fills
        // the background and leaves the lines alone.
        painter.songReady = [] { return false; };
        QSizeF seen;
        // The size of the view is reported even while the song is not ready, so whoever prepares
        // the song can already learn it from here.
        painter.viewSizeChanged = [&](QSizeF size) { seen = size; };
        QImage image(20, 20, QImage::Format_ARGB32);
        QPainter canvas(&image);
        painter.paint(canvas, QSizeF(20, 20));
        canvas.end();
        QCOMPARE(image.pixel(2, 2), 0xFF102030u);
        QCOMPARE(seen, QSizeF(20, 20));
    }

    void themeColoursAndPictureInversion_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("picture");
        QTest::newRow("dark: picture as it is") << true << 0xFF000010u << 0xFF204060u;
        // Inverting takes each channel from 255 and keeps the alpha: 20, 40, 60 become DF, BF, 9F
        // in hexadecimal.
        QTest::newRow("light: picture inverted") << false << 0xFFFFFFF0u << 0xFFDFBF9Fu;
    }
    void themeColoursAndPictureInversion()
    {
        QFETCH(bool, dark);
        QFETCH(uint, background);
        QFETCH(uint, picture);
        Settings settings;
        // The dark theme takes `backgroundColor` and the light one `dmBackgroundColor`, whatever
        // the names suggest. The expected backgrounds in the table rest on this.
        settings.backgroundColor = QStringLiteral("#000010");
        settings.dmBackgroundColor = QStringLiteral("#FFFFF0");
        settings.sideMargin = 7;
        QList<PrompterLine> lines{pictureLine(100, 10, 0xFF204060u)};
        // Offset 95: the picture's top is 5 pixels below the view's top, 7 from its left.
        const QImage image = paintView(&lines, 95, dark, settings, QSize(40, 40));
        // The picture covers x 7 to 16 and y 5 to 14. The four points lie above it, in the side
        // margin next to it, inside it and below it, so a shift of a few pixels shows up.
        QCOMPARE(image.pixel(1, 1), QRgb(background));
        QCOMPARE(image.pixel(6, 7), QRgb(background));
        QCOMPARE(image.pixel(8, 7), QRgb(picture));
        QCOMPARE(image.pixel(8, 16), QRgb(background));
    }

    // The light theme shows every picture with inverted colours, whatever its pixel format:
    // palette images (what PNG optimisers write), one-bit, grey, 16-bit, 64-bit and
    // premultiplied ones all end as the negative of the same colours.
    void pictureInversionInvertsColours_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("palette (indexed 8)") << int(QImage::Format_Indexed8);
        QTest::newRow("one bit") << int(QImage::Format_Mono);
        QTest::newRow("one bit, LSB first") << int(QImage::Format_MonoLSB);
        QTest::newRow("grey 8") << int(QImage::Format_Grayscale8);
        QTest::newRow("grey 16") << int(QImage::Format_Grayscale16);
        QTest::newRow("alpha 8") << int(QImage::Format_Alpha8);
        QTest::newRow("RGB 16") << int(QImage::Format_RGB16);
        QTest::newRow("RGB 888") << int(QImage::Format_RGB888);
        QTest::newRow("RGB 32") << int(QImage::Format_RGB32);
        QTest::newRow("ARGB 32") << int(QImage::Format_ARGB32);
        QTest::newRow("ARGB 32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGBA 8888") << int(QImage::Format_RGBA8888);
        QTest::newRow("RGBA 64") << int(QImage::Format_RGBA64);
        // An invalid format stands for no image at all. The loops below then run zero times, and
        // what remains is that both images of the line are empty.
        QTest::newRow("null image") << int(QImage::Format_Invalid);
    }
    void pictureInversionInvertsColours()
    {
        QFETCH(int, format);
        QImage colours(4, 2, QImage::Format_ARGB32);
        // Pure channels, white, black, a mixed colour, one half transparent and one fully
        // transparent pixel: the last two show whether the alpha survives.
        const QRgb samples[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                0xFF000000u, 0xFF804020u, 0x80FF8000u, 0x00000000u};
        for (int i = 0; i < 8; ++i)
            colours.setPixel(i % 4, i / 4, samples[i]);
        // Formats with fewer colours change the samples here. The expected values are therefore
        // computed from the converted image, not from the samples.
        const QImage image = format == QImage::Format_Invalid ? QImage() : colours.convertToFormat(QImage::Format(format));
        const PrompterLine line = PrompterLine::picture(image);
        QCOMPARE(line.image, image);
        QCOMPARE(line.invertedImage.size(), image.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb shown = image.pixelColor(x, y).rgba(); // not premultiplied
                // Worked on the half transparent sample: 80FF8000 becomes 80007FFF. The alpha is
                // left alone, since inverting it too would make clear pixels solid.
                const QRgb expected = qRgba(255 - qRed(shown), 255 - qGreen(shown), 255 - qBlue(shown), qAlpha(shown));
                const QRgb actual = line.invertedImage.pixel(x, y);
                // Premultiplied pixels round by one either way when they are unpremultiplied.
                const bool near = std::abs(qRed(actual) - qRed(expected)) <= 1 && std::abs(qGreen(actual) - qGreen(expected)) <= 1
                                  && std::abs(qBlue(actual) - qBlue(expected)) <= 1 && qAlpha(actual) == qAlpha(expected);
                QVERIFY2(near, qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                              .arg(x)
                                              .arg(y)
                                              .arg(actual, 8, 16, QLatin1Char('0'))
                                              .arg(expected, 8, 16, QLatin1Char('0'))));
            }
        }
    }

    // A palette PNG of the content folder at the default picture size reaches the screen
    // model still in its palette form: the light theme shows its negative all the same.
    void palettePngFromThePicturesFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Pictures")));
        QImage palette(3, 1, QImage::Format_Indexed8);
        palette.setColorTable({0xFF102030u, 0xFFFF0000u, 0xFFFFFFFFu});
        // In an indexed image setPixel() takes a position in the colour table, not a colour, so
        // the three pixels get entries 0, 1 and 2.
        for (int x = 0; x < 3; ++x)
            palette.setPixel(x, 0, uint(x));
        QVERIFY(palette.save(folder.filePath(QStringLiteral("Pictures/logo.png")), "PNG"));

        const Settings settings; // picture size 100
        const QImage loaded = QCoro::waitFor(
            loadFolderPicture(folder.path(), QStringLiteral("logo.png"), 100, settings.pictureSize));
        // Loading at full size must not convert the picture. If it did, the checks below would
        // pass without ever inverting a palette image.
        QCOMPARE(loaded.format(), QImage::Format_Indexed8);
        const PrompterLine line = PrompterLine::picture(loaded);
        QCOMPARE(line.invertedImage.pixel(0, 0), 0xFFEFDFCFu);
        QCOMPARE(line.invertedImage.pixel(1, 0), 0xFF00FFFFu);
        QCOMPARE(line.invertedImage.pixel(2, 0), 0xFF000000u);
    }

    // An entry of the table reads as position, second and pixels per second. The time is the
    // second of the last entry plus the rest of the way at its speed: from 50 to 250 at 2 makes
    // 100. Timed pauses are added on top.
    void runningSeconds_data()
    {
        QTest::addColumn<bool>("scrolls"); // hasScrollInfo
        QTest::addColumn<QList<ScrollEntry>>("table");
        QTest::addColumn<QList<PauseEntry>>("pauses");
        QTest::addColumn<int>("seconds");
        const QList<PauseEntry> none;
        // The song is 250 pixels tall in every row.
        QTest::newRow("one speed to the end") << true << QList<ScrollEntry>{{50, 0, 2}} << none << 100;
        // 100 seconds of scrolling plus pauses of 5, 0 and 3 make 108.
        QTest::newRow("timed pauses count") << true << QList<ScrollEntry>{{50, 0, 2}}
                                            << QList<PauseEntry>{{60, 5}, {70, 0}, {80, 3}} << 108;
        // A length of -1 means waiting for no known time, so it must not be added; otherwise the
        // result would be 99.
        QTest::newRow("stops count nothing") << true << QList<ScrollEntry>{{50, 0, 2}} << QList<PauseEntry>{{60, -1}} << 100;
        // Marks at 0 s and 30 s; the last speed goes on to the end: 30 + 125 / 2.5.
        QTest::newRow("time marks") << true << QList<ScrollEntry>{{50, 0, 2.5}, {125, 30, 2.5}} << none << 80;
        // The last 125 pixels at 1.25 take 100 seconds, after the 30 up to the mark.
        QTest::newRow("slower after a mark") << true << QList<ScrollEntry>{{50, 0, 2.5}, {125, 30, 1.25}} << none << 130;
        // 200 pixels at 3 take 66.67 seconds, which is rounded and not cut off.
        QTest::newRow("rounded to a second") << true << QList<ScrollEntry>{{50, 0, 3}} << none << 67;
        // Speed 0 would mean a division by zero; the result is 0 instead.
        QTest::newRow("standing still") << true << QList<ScrollEntry>{{50, 0, 0}} << none << 0;
        // Without scroll information the pause of 5 seconds does not count either.
        QTest::newRow("no scroll information") << false << QList<ScrollEntry>{{50, 0, 2}} << QList<PauseEntry>{{60, 5}} << 0;
        QTest::newRow("empty table") << true << QList<ScrollEntry>() << none << 0;
    }
    void runningSeconds()
    {
        QFETCH(bool, scrolls);
        QFETCH(QList<ScrollEntry>, table);
        QFETCH(QList<PauseEntry>, pauses);
        QFETCH(int, seconds);
        PrompterSong song;
        song.height = 250;
        song.headerHeight = 50;
        song.hasScrollInfo = scrolls;
        song.scrolls = table;
        song.pauses = pauses;
        QCOMPARE(song.runningSeconds(), seconds);
    }

    void centredLinesSitInTheMiddle()
    {
        Settings settings;
        settings.sideMargin = 12;
        PrompterLine line = pictureLine(0, 10, 0xFFFFFFFF);
        // No list of lines is needed here, because lineX() works from the line it is given.
        const PrompterPainter painter(nullptr, 0, true, settings);
        QCOMPARE(painter.lineX(line, 100), 12.0);
        line.centered = true;
        // (100 - 10) / 2 = 45. The side margin of 12 only shifts lines that are not centred.
        QCOMPARE(painter.lineX(line, 100), 45.0);
    }

    // `same` differs from `a` in the theme alone and still asks for no repaint. Only the offset is
    // compared, so a change of theme cannot rely on this answer to reach the screen.
    void shouldRepaintOnlyOnOffsetChange()
    {
        Settings settings;
        const PrompterPainter a(nullptr, 10, true, settings);
        const PrompterPainter same(nullptr, 10, false, settings);
        const PrompterPainter moved(nullptr, 11, true, settings);
        QVERIFY(!same.shouldRepaint(a));
        QVERIFY(moved.shouldRepaint(a));
    }

    // Tab sections must never fall back to a proportional font.
    void monospaceFontIsFixedPitch()
    {
        // Has to come first, so that the compiled-in font is known before promptFont() is asked
        // for it.
        loadApplicationFonts();
        const QFontInfo info(promptFont(true, 20, false, false));
        QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
        // "i" and "M" are about the narrowest and the widest letters, so in a proportional font
        // the two widths would be far apart.
        const auto narrow = createTP(QStringLiteral("iiii"), 20, Qt::white, false, false, true);
        const auto wide = createTP(QStringLiteral("MMMM"), 20, Qt::white, false, false, true);
        QCOMPARE(narrow->width(), wide->width());
    }

    void missingFontFilesAreReported()
    {
        const FontLoadReport report = loadApplicationFonts(QStringLiteral("/nonexistent-font-folder"));
        // None of the five files exists in this folder. Each has to be reported with its full
        // path, and loading must go on after the first failure.
        QCOMPARE(report.missingFiles.size(), 5);
        QVERIFY(report.missingFiles.contains(QStringLiteral("/nonexistent-font-folder/TlIcons.ttf")));
        QVERIFY(report.loadedFiles.isEmpty());
        // Even with nothing loaded a family name is given, so callers can always build a font from
        // the report.
        QVERIFY(!report.monoFamily.isEmpty());
    }
};

TAVRINE_TEST_MAIN(TestScreenModel)
#include "tst_screen_model.moc"
