// The cost of showing a song: reading its file (the floor), translating and laying it out,
// and painting one 1080×1920 frame at a mid-song offset. Compare each with the floor and
// with one 60 Hz frame (16.7 ms); see bench/README.md.

#include "core/profile/settings.h"
#include "core/song/fonts.h"
#include "core/song/ink_bands.h"
#include "core/song/screen_data.h"
#include "core/song/translator.h"
#include "core/util/file_io.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <future>
#include <benchmark/benchmark.h>

using namespace tavrine;

namespace {

// 300 lyric lines with two chords each (600 chords), with section headers, comments,
// chorus and highlight sections and inline highlights among them.
QByteArray generatedSong()
{
    const char* chords[] = {"G", "C", "D", "Em", "Am7", "F#m", "Bb", "Dsus4", "A/C#", "E7"};
    QByteArray text = "{title: Generated}\n{artist: Bench}\n{key: G}\n{tempo: 100}\n{duration: 4:00}\n";
    for (int i = 0; i < 300; ++i) {
        if (i % 20 == 0)
            text += "Verse " + QByteArray::number(i / 20 + 1) + ":\n";
        if (i % 25 == 5)
            text += "{c: remember the stop after this line}\n";
        if (i % 40 == 10)
            text += "{soc}\n";
        if (i % 40 == 18)
            text += "{eoc}\n";
        if (i % 50 == 30)
            text += "{soh}\n";
        if (i % 50 == 34)
            text += "{eoh}\n";
        if (i % 30 == 29)
            text += "{bar: " + QByteArray::number(i + 2) + "}\n";
        text += QByteArray("[") + chords[i % 10] + "]Walking down the road so " + (i % 7 == 0 ? ">early<" : "early") +
                " [" + chords[(i + 3) % 10] + "]in the morning light\n";
    }
    return text;
}

// One line of about `bytes` bytes of inline highlights: ">ab<cd" over and over, a run of
// its own every two characters.
QByteArray hostileLine(int bytes)
{
    QByteArray text = "{title: Hostile}\n";
    text.reserve(bytes + 32);
    while (text.size() < bytes)
        text += ">ab<cd";
    return text + '\n';
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Settings settings;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("song.cho"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(generatedSong());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QStringList readSong(const QString& path) { return splitTextLines(readWholeFile(path)->bytes); }

Translation translateSong(const Fixture& f)
{
    PrompterTranslator translator(f.settings);
    return QCoro::waitFor(translator.translate(readSong(f.path), QStringLiteral("Generated")));
}

void BM_ReadFile(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        QStringList lines = readSong(f.path);
        benchmark::DoNotOptimize(lines);
    }
}

void BM_TranslateAndLayout(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        Translation t = translateSong(f);
        benchmark::DoNotOptimize(t);
    }
    const Translation t = translateSong(f);
    int chords = 0;
    for (const PrompterLine& line : t.song.lines)
        for (const PrompterBlock& block : line.blocks)
            chords += block.hasChord ? 1 : 0;
    state.counters["lines"] = double(t.song.lines.size());
    state.counters["chords"] = chords;
}

void BM_PaintFrame(benchmark::State& state)
{
    const Fixture& f = fixture();
    const Translation t = translateSong(f);
    QImage frame(1080, 1920, QImage::Format_ARGB32_Premultiplied);
    const double offset = t.song.height / 2;
    const PrompterPainter painter(&t.song.lines, offset, true, f.settings);
    for (auto _ : state) {
        QPainter canvas(&frame);
        canvas.setRenderHint(QPainter::TextAntialiasing);
        painter.paint(canvas, QSizeF(1080, 1920));
        canvas.end();
        benchmark::ClobberMemory();
    }
    state.counters["visibleLines"] = double(painter.visibleLines(1920).size());
}

// Finding the bands of ink of one painted tile (1080×512, mid-song), which every tile painted
// for the song view goes through, a cold jump's first screen on the key path.
void BM_FindInk(benchmark::State& state)
{
    const Fixture& f = fixture();
    const Translation t = translateSong(f);
    const QColor background(Qt::black);
    QImage tile(1080, 512, QImage::Format_RGB32);
    tile.fill(background);
    QPainter canvas(&tile);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    PrompterPainter(&t.song.lines, t.song.height / 2, true, f.settings).paint(canvas, QSizeF(1080, 512));
    canvas.end();
    size_t bands = 0;
    for (auto _ : state) {
        const std::vector<QRect> found = inkBands(tile, background, 12);
        bands = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["bands"] = double(bands);
}

// Translation must stay linear in the size of the song, however many coloured runs one line
// holds: compare the time per byte of these rows with BM_TranslateAndLayout's.
void BM_TranslateHighlightLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.cho"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(hostileLine(int(state.range(0))));
    file.close();
    const Settings settings;
    for (auto _ : state) {
        PrompterTranslator translator(settings);
        Translation t = QCoro::waitFor(translator.translate(readSong(path), QStringLiteral("Hostile")));
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_TranslateAndLayoutPerByte(benchmark::State& state)
{
    const Fixture& f = fixture();
    const qint64 bytes = QFileInfo(f.path).size();
    for (auto _ : state) {
        Translation t = translateSong(f);
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

QCoro::Task<> translateInto(PrompterTranslator& translator, const TranslationInput& input, Translation& out)
{
    out = co_await translator.translate(input.lines, input.defaultTitle);
}

// A song whose 300 lyric lines all differ (as most songs' lines do), two chords each:
// `translateNow` as the song page's worker runs it, on this thread (range 0) and on a worker
// thread of its own (range 1) with the same input, one after the other; and (range 2) through
// one translator, as the song page makes a song in place, which keeps the words it shaped
// for the songs before (here the same song again, so every word is known).
void BM_TranslateDistinctLines(benchmark::State& state)
{
    TranslationInput input;
    for (int i = 0; i < 300; ++i)
        input.lines << QStringLiteral("[Am]Some words of line %1 going on and [G]on until the end").arg(i);
    input.defaultTitle = QStringLiteral("Distinct");
    if (state.range(0) == 2) {
        PrompterTranslator translator(input.settings);
        for (auto _ : state) {
            Translation t;
            QCoro::Task<> task = translateInto(translator, input, t);
            if (!task.isReady()) {
                state.SkipWithError("the translation waited");
                return;
            }
            benchmark::DoNotOptimize(t);
        }
        return;
    }
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    worker.setExpiryTimeout(-1);
    const bool onWorker = state.range(0) == 1;
    for (auto _ : state) {
        if (!onWorker) {
            Translation t = translateNow(input);
            benchmark::DoNotOptimize(t);
            continue;
        }
        // Waited for with a promise: QFuture's wait would run a task not yet started here.
        std::promise<Translation> done;
        worker.start([&input, &done] { done.set_value(translateNow(input)); });
        Translation t = done.get_future().get();
        benchmark::DoNotOptimize(t);
    }
}

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateDistinctLines)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateAndLayoutPerByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateHighlightLine)->Arg(4 << 10)->Arg(16 << 10)->Arg(300 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateAndLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindInk)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    loadApplicationFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
