// The files compiled into the program: the fonts that every program of the project loads
// from ":/fonts" and the application icon.

#include "core/song/fonts.h"
#include "core/util/resources.h"
#include "support/test_main.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImageReader>
#include <QPainterPath>
#include <QRawFont>
#include <QtTest>

using namespace tavrine;

namespace {
// The value(0) call turns an empty result into glyph index 0, which in a font file means "no such
// character". A return of 0 therefore tells the caller that nothing can be drawn, and it must
// check for that before measuring.
quint32 glyphIndex(const QRawFont& font, char32_t codePoint)
{
    return font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1)).value(0);
}
} // namespace

class TestResources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compiledInFontsLoad()
    {
        const FontLoadReport report = loadApplicationFonts();
        // The names of the missing files are joined into the failure message, so a broken build
        // shows which font was left out.
        QVERIFY2(report.missingFiles.isEmpty(), qPrintable(report.missingFiles.join(QLatin1Char(' '))));
        // Lists are compared element by element, so the order of loading counts too: the four text
        // styles first, the icon font last.
        QCOMPARE(report.loadedFiles,
                 QStringList({QStringLiteral(":/fonts/RobotoMono-Regular.ttf"), QStringLiteral(":/fonts/RobotoMono-Bold.ttf"),
                              QStringLiteral(":/fonts/RobotoMono-Italic.ttf"),
                              QStringLiteral(":/fonts/RobotoMono-BoldItalic.ttf"), QStringLiteral(":/fonts/TlIcons.ttf")}));
        QCOMPARE(report.monoFamily, QStringLiteral("Roboto Mono"));
        QVERIFY(report.iconsAvailable);
        QVERIFY(QFontDatabase::families().contains(QLatin1String(kIconFamily)));
    }

    void robotoMonoStyles_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("regular") << false << false;
        QTest::newRow("bold") << true << false;
        QTest::newRow("italic") << false << true;
        QTest::newRow("bold italic") << true << true;
    }
    void robotoMonoStyles()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        loadApplicationFonts();
        // QFontInfo describes the font that was really matched, not the one asked for, so a silent
        // fallback to another family or style fails below.
        const QFontInfo info(promptFont(true, 20, bold, italic));
        // The files name two foundries (GOOG upright, pyrs italic): Qt adds them to the family
        // name, "Roboto Mono [GOOG]".
        QVERIFY2(info.family().startsWith(QStringLiteral("Roboto Mono")), qPrintable(info.family()));
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.italic(), italic);
    }

    // Each status glyph is its own picture; code points outside the eight have none.
    void iconGlyphs_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("drawn");
        for (uint code = 0xE800; code <= 0xE807; ++code)
            QTest::addRow("U+%04X", code) << code << true;
        QTest::newRow("U+E7FF, before the range") << 0xE7FFu << false;
        QTest::newRow("U+E808, after the range") << 0xE808u << false;
        QTest::newRow("letter A") << uint('A') << false;
    }
    void iconGlyphs()
    {
        QFETCH(uint, codePoint);
        QFETCH(bool, drawn);
        // The size of 48 pixels is the scale for the box limits further down: 24 is half of it and
        // 12 a quarter.
        QRawFont font(QStringLiteral(":/fonts/TlIcons.ttf"), 48);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), QLatin1String(kIconFamily));
        QCOMPARE(font.supportsCharacter(char32_t(codePoint)), drawn);
        // Rows without a glyph end here, since there is no outline to measure or compare.
        if (!drawn)
            return;
        const quint32 index = glyphIndex(font, codePoint);
        QVERIFY(index != 0);
        const QRectF box = font.boundingRect(index);
        // A blank or tiny glyph would pass the index check, so the box must be over 24 wide and 12
        // high.
        QVERIFY2(box.width() > 24 && box.height() > 12, qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
        // No two code points share an outline: the states must look different.
        const QPainterPath outline = font.pathForGlyph(index);
        for (uint other = 0xE800; other <= 0xE807; ++other) {
            if (other == codePoint)
                continue;
            QVERIFY2(font.pathForGlyph(glyphIndex(font, other)) != outline, qPrintable(QString::number(other, 16)));
        }
    }

    void applicationIconRenders_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("16") << 16;
        QTest::newRow("256") << 256;
    }
    void applicationIconRenders()
    {
        QFETCH(int, size);
        // No fonts are loaded in this slot, so it calls initResources() itself before it opens a
        // ":/" path.
        initResources();
        QImageReader reader(QStringLiteral(":/icons/tavrine.svg"));
        // The size has to be set before read(), which renders the picture at that size.
        reader.setScaledSize(QSize(size, size));
        const QImage icon = reader.read();
        QVERIFY2(!icon.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(icon.size(), QSize(size, size));
        // A rounded tile: transparent corners, an opaque middle.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        // For the two rows the middle is pixel 8 of 16 and pixel 128 of 256.
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
};

TAVRINE_TEST_MAIN(TestResources)
#include "tst_resources.moc"
