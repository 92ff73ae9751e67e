// Whole songs through the translator, compared with their expected screen model, made
// on this thread and on the background translator's worker alike.
// Set TAVRINE_UPDATE_GOLDEN=1 to rewrite the expected files after a deliberate change,
// then read the differences before committing them.

#include "core/profile/settings.h"
#include "core/song/background_translator.h"
#include "core/song/fonts.h"
#include "core/song/song_json.h"
#include "core/song/translator.h"
#include "core/util/file_io.h"
#include "core/util/json.h"
#include "support/test_main.h"

#include <QDir>
#include <QPainter>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavrine;

namespace {
// The macro is a string literal, which the compiler joins with "/song" into one path.
const QString kSongDir = QStringLiteral(TAVRINE_TEST_DATA "/song");

// The first place where two JSON values differ, as a path.
QString firstDifference(const Json& a, const Json& b, const QString& path)
{
    // Numbers are handled before the types are compared, because JSON keeps whole and fractional
    // numbers as different types. This way 12 and 12.0 count as equal.
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>() ? QString() : path + QStringLiteral(": ") + fromStd(a.dump()) + QStringLiteral(" vs ") + fromStd(b.dump());
    if (a.type() != b.type())
        return path + QStringLiteral(" (type)");
    // The loop finds keys of `a` that `b` lacks or holds differently. Keys found only in `b` are
    // left to the comparison of the sizes: {x} against {x, y} passes the loop and is reported as
    // extra keys.
    if (a.is_object()) {
        for (const auto& [key, value] : a.items()) {
            if (!b.contains(key))
                return path + QLatin1Char('.') + fromStd(key) + QStringLiteral(" (missing)");
            const QString d = firstDifference(value, b.at(key), path + QLatin1Char('.') + fromStd(key));
            if (!d.isEmpty())
                return d;
        }
        return a.size() == b.size() ? QString() : path + QStringLiteral(" (extra keys)");
    }
    if (a.is_array()) {
        // Checked before the loop, which reads both arrays with the index of the first.
        if (a.size() != b.size())
            return path + QStringLiteral(" (length %1 vs %2)").arg(a.size()).arg(b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const QString d = firstDifference(a.at(i), b.at(i), path + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    return a == b ? QString() : path + QStringLiteral(": ") + fromStd(a.dump()) + QStringLiteral(" vs ") + fromStd(b.dump());
}

QImage painted(const PrompterSong& song, const Settings& settings)
{
    // The image is 10 pixels taller than the song but never above 4000, to limit memory and time.
    // In a longer song, what lies below that is compared through the JSON only.
    const QSize size(900, int(std::min(4000.0, song.height + 10)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PrompterPainter(&song.lines, 0, true, settings).paint(painter, QSizeF(size));
    return image;
}
} // namespace

class TestSongGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected widths are measured in the compiled-in Roboto Mono.
        const FontLoadReport report = loadApplicationFonts();
        // When initTestCase() fails, Qt Test runs none of the songs. That gives one clear reason
        // instead of a wrong width in each of them.
        QVERIFY(report.robotoAvailable);
        QCOMPARE(report.monoFamily, QStringLiteral("Roboto Mono"));
    }

    // Makes one row for each .cho file, so a new song needs no change here. An empty folder is an
    // error, or a wrong path would pass without testing anything.
    void song_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList songs = QDir(kSongDir).entryList({QStringLiteral("*.cho")}, QDir::Files, QDir::Name);
        QVERIFY(!songs.isEmpty());
        for (const QString& song : songs)
            QTest::newRow(qPrintable(song)) << QFileInfo(song).completeBaseName();
    }
    void song()
    {
        QFETCH(QString, name);
        const QString base = kSongDir + QLatin1Char('/') + name;
        Settings settings;
        // The profile is optional: a song without one is translated with the default settings.
        if (QFileInfo::exists(base + QStringLiteral(".profile.json"))) {
            QString error;
            const Json profile = parseJson(readWholeFile(base + QStringLiteral(".profile.json"))->bytes, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            Result<Settings> read = Settings::fromMapFile(profile);
            QVERIFY2(read.ok(), qPrintable(read.error()));
            settings = read.value();
        }
        PrompterTranslator translator(settings);
        translator.setDarkMode(true);
        translator.setPictureLoader(makeFolderPictureLoader(kSongDir, settings.pictureSize));
        const QStringList lines = splitTextLines(readWholeFile(base + QStringLiteral(".cho"))->bytes);
        // translate() is a coroutine; waitFor() runs an event loop until it has finished, so the
        // pictures can be loaded meanwhile.
        const Translation here = QCoro::waitFor(translator.translate(lines, name));
        const Json actual = translationToJson(here);

        // The worker reads pictures at once and shapes with its own fonts; the model it hands
        // back must be the same, and paint the same pixels with this thread's fonts.
        BackgroundTranslator worker;
        TranslationInput input;
        input.lines = lines;
        input.defaultTitle = name;
        input.settings = settings;
        // Only the picture size is copied into the function, so it refers to no local variable of
        // this slot when the worker calls it.
        input.pictures = [pictureSize = settings.pictureSize](const QString& picture, double percent) {
            return readFolderPicture(kSongDir, picture, percent, pictureSize);
        };
        QFuture<Translation> made = worker.start(input);
        // Blocks this thread until the worker is done, after which result() can be read.
        made.waitForFinished();
        const Translation there = made.result();
        // The worker's model is on the left, so in a message "x vs y" the x comes from the worker.
        const QString workerDifference = firstDifference(translationToJson(there), actual, QStringLiteral("$"));
        QVERIFY2(workerDifference.isEmpty(), qPrintable(QStringLiteral("worker: ") + workerDifference));
        // The worker's song is painted only after adopt() has turned it into one for this thread.
        // That may yield nothing, hence the check before it is used.
        std::optional<PrompterSong> adopted = worker.adopt(there);
        QVERIFY(adopted.has_value());
        QCOMPARE(painted(*adopted, settings), painted(here.song, settings));

        const QString expectedPath = base + QStringLiteral(".json");
        // Placed after the comparison with the worker, so expected files are rewritten only when
        // both ways agree. The row is then marked as skipped, not passed, because nothing was
        // compared with the old file.
        if (qEnvironmentVariableIsSet("TAVRINE_UPDATE_GOLDEN")) {
            QVERIFY(writeFileAtomically(expectedPath, dumpIndented(actual, 1) + '\n').ok());
            QSKIP("expected file rewritten");
        }
        QString error;
        const Json expected = parseJson(readWholeFile(expectedPath)->bytes, &error);
        QVERIFY2(error.isEmpty(), qPrintable(expectedPath + QStringLiteral(": ") + error));
        // The new model is on the left here. "(missing)" therefore names a key that the expected
        // file lacks, and "(extra keys)" means that the file has more than the model.
        const QString difference = firstDifference(actual, expected, QStringLiteral("$"));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

TAVRINE_TEST_MAIN(TestSongGolden)
#include "tst_song_golden.moc"
