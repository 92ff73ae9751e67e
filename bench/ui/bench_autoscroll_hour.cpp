// Resident memory over an hour of autoscroll through a setlist on the real song page: the
// whole program in-process (AppFixture: the QML shell in a 1080×1920 offscreen window on the
// software renderer), a setlist of 24 generated songs of 300 lines and 600 chords, each
// timed to four minutes. Time is simulated: a manual clock and hand-driven frame tickers
// (as the engine's tests drive it) step 60 frames per simulated second, and the real window
// renders every kPaintEvery-th of them (the song view's scene; the view paints each tile as
// it comes near the view), so whatever painting keeps is in the figure. When a song ends,
// `next` and play are pressed (the buttons' path), as a performer does.
//
// Counters (MB): rss_start at the end of a warm-up (three songs played to their ends),
// rss_end at the end of the first song that ends after the simulated hour (songs: the songs
// played after the warm-up, simulated_s: their time), growth = end − start (goal < 1), rss_max
// the highest reading at a song's end. Every reading is taken at the end of a song, when the
// song view has painted all its tiles; they go to stderr. trim_each_song:0 reads resident
// memory as it is; with trim_each_song:1 each reading follows a malloc_trim (the allocator's
// free pages given back), so they show what the program itself holds.
//
// The harness runs the event loop by processEvents, outside exec(): it delivers the objects
// given to deleteLater itself, as the program's event loop does.
// Run: build/bench/ui/bench_autoscroll_hour (QT_QPA_PLATFORM=offscreen is set inside).
#include "chorded_song.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/song_page_controls.h"
#include "support/manual_clock.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrine;

namespace {

constexpr int kEntries = 24;
constexpr int kWarmupSongs = 3;
constexpr int kFramesPerSecond = 60;
// One real frame rendered per this many simulated frames (twice per simulated second).
constexpr int kPaintEvery = 30;

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return double(line.mid(6).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    }
    return -1;
}

struct Stage {
    test::AppFixture app;
    SongPageManager* engine = nullptr;
    SongPageControls* controls = nullptr;
    qint64 frame = 0; // simulated frames so far
    int painted = 0;
    bool ready = false;

    Stage()
    {
        QList<SetlistItem> items;
        for (int i = 1; i <= kEntries; ++i) {
            const QString title = QStringLiteral("Song %1").arg(i);
            app.library.addSong({title, bench::chordedSong(title)});
            SetlistItem item;
            item.title = title;
            items << item;
        }
        app.library.addSetlist(QStringLiteral("Hour"), items);
        app.library.profile.initialView = QStringLiteral("setlist:Hour");
        app.platform.screen->size = QSize(1080, 1920);
        if (!app.startOnManualClock(QSize(1080, 1920)))
            return;
        engine = app.app().engineObject();
        controls = app.app().songControlsObject();
        // Tickers the bench drives: taken when the song page opens.
        engine->setFrameTickerFactory([] { return std::make_unique<test::ManualFrameTicker>(); });
        if (!QTest::qWaitFor([this] { return !app.items(QStringLiteral("listRow")).isEmpty(); }, 10000))
            return;
        test::AppFixture::click(app.items(QStringLiteral("listRow")).first());
        ready = waitForEntry(0);
    }

    // One simulated frame: the clock moves on by this frame's share of the second, the
    // tickers tick; every kPaintEvery-th frame the window renders.
    void step()
    {
        const qint64 ms = (frame + 1) * 1000 / kFramesPerSecond - frame * 1000 / kFramesPerSecond;
        ++frame;
        app.manualClock()->advance(ms);
        for (FrameTicker* ticker : {engine->scrollTicker(), engine->metroTicker()}) {
            if (ticker)
                static_cast<test::ManualFrameTicker*>(ticker)->tick(double(ms));
        }
        if (frame % kPaintEvery == 0) {
            QCoreApplication::processEvents();
            // Objects given to deleteLater go as they would in the program's event loop
            // (processEvents outside exec() leaves them; QTest::qWait delivers them too).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QImage shown = app.window().grabWindow();
            benchmark::DoNotOptimize(shown.constBits());
            ++painted;
        }
    }

    // Steps frames until the entry is loaded and on screen (a load may wait on the clock).
    bool waitForEntry(qint64 index)
    {
        QElapsedTimer limit;
        limit.start();
        while (!(engine->entryIndex() == index && engine->songReady())) {
            if (limit.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            step();
        }
        return true;
    }

    // Play, then frames until `seconds` of simulated time passed or the song finished.
    void play(double seconds)
    {
        if (!engine->isPlaying())
            controls->act(int(ActionTypes::play));
        const qint64 until = frame + qint64(seconds * kFramesPerSecond);
        while (frame < until && engine->status() != ScrollStatus::finished)
            step();
    }

    // `next` (back to the first entry at the end of the list), on screen.
    bool nextSong()
    {
        const qint64 target = (engine->entryIndex() + 1) % kEntries;
        if (target == 0)
            (void)engine->goToSong(0);
        else
            controls->act(int(ActionTypes::next));
        return waitForEntry(target);
    }
};

void BM_AutoscrollHour(benchmark::State& state)
{
    const double simulatedSeconds = double(state.range(0)) * 60.0;
    const bool trimEachSong = state.range(1) == 1;
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the song page did not open");
        return;
    }
    // Every reading is taken at the end of a song, when the view has painted all its tiles,
    // so that all of them compare like with like. The readings of the trimmed row follow a
    // malloc_trim: the allocator's free pages given back, what is left is what the program
    // holds.
    const auto reading = [trimEachSong] {
        if (trimEachSong)
            malloc_trim(0);
        return residentMegabytes();
    };
    // Warm-up: kWarmupSongs songs to their ends (the allocator reaches the size it keeps
    // for a song's tiles after two or three of them).
    for (int song = 0; song < kWarmupSongs; ++song) {
        if (song > 0 && !stage.nextSong()) {
            state.SkipWithError("a song of the warm-up did not load");
            return;
        }
        stage.play(1e9);
    }
    const double rssStart = reading();
    int songs = 0;
    const int paintedStart = stage.painted;
    std::vector<double> atEnds;
    const qint64 startFrame = stage.frame;
    const qint64 endFrame = startFrame + qint64(simulatedSeconds * kFramesPerSecond);
    for (auto _ : state) {
        // Song after song, each to its end, until the end of the first one that ends after
        // the simulated time.
        while (stage.frame < endFrame) {
            if (!stage.nextSong()) {
                state.SkipWithError("a song did not load");
                return;
            }
            ++songs;
            stage.play(1e9);
            atEnds.push_back(reading());
        }
    }
    const double rssEnd = atEnds.empty() ? rssStart : atEnds.back();
    state.counters["rss_start_MB"] = rssStart;
    state.counters["rss_end_MB"] = rssEnd;
    state.counters["rss_max_MB"] = atEnds.empty() ? rssStart : *std::max_element(atEnds.begin(), atEnds.end());
    state.counters["growth_MB"] = rssEnd - rssStart;
    state.counters["songs"] = songs;
    state.counters["simulated_s"] = double(stage.frame - startFrame) / kFramesPerSecond;
    state.counters["frames_painted"] = stage.painted - paintedStart;
    // The trend: resident memory at the end of the warm-up and of each song.
    std::fprintf(stderr, "minutes:%d trim_each_song:%d: MB after the warm-up and at the end of each song:",
                 int(state.range(0)), trimEachSong ? 1 : 0);
    std::fprintf(stderr, " %.1f", rssStart);
    for (const double mb : atEnds)
        std::fprintf(stderr, " %.1f", mb);
    std::fprintf(stderr, "\n");
}
BENCHMARK(BM_AutoscrollHour)
    ->ArgsProduct({{60}, {0, 1}})
    ->ArgNames({"minutes", "trim_each_song"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
