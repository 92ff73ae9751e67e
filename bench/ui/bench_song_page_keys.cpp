// From a key press to the new song's first frame on the real song page: the whole program
// in-process (AppFixture: the QML shell in an offscreen window on the software renderer,
// a manual clock), a setlist of 300-line, 600-chord songs, Page Down mapped to `next`.
// Median, 90th percentile, worst and first of 100 presses, as fractions of a 60 Hz frame
// (16.67 ms), in one run:
//  - range(0) == 0: `next` onto a prepared neighbour (the clock was let run after the
//    previous load, so the neighbours were made);
//  - range(0) == 1: `next` cold (pressed again right after the previous song's first frame,
//    before any neighbour was made: reading and translating are in the figure).
// Run: build/bench/ui/bench_song_page_keys (QT_QPA_PLATFORM=offscreen is set inside);
// TAVRINE_BENCH_PRESSES=1 lists every press.
#include "core/perform/song_page_logic.h"
#include "support/manual_clock.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"
#include "ui/items/song_view.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace tavrine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kSamples = 100;
// A song of its own for every entry: a model left behind or kept is never the next one's.
constexpr int kEntries = kSamples + 10;

QByteArray chordedSong(int number)
{
    QString text = QStringLiteral("{title:Song %1}\n{key: Am}\n{tempo: 100}\n{duration: 4:00}\n").arg(number);
    for (int line = 0; line < 300; ++line)
        text += QStringLiteral("[Am]Line %1 of song %2 goes on and [G]on until the end\n").arg(line).arg(number);
    return text.toUtf8();
}

// The program on a list of kEntries entries, its song page open
// on the first entry, Page Down mapped to `next`.
struct Stage {
    test::AppFixture app;
    SongPageManager* engine = nullptr;
    int frames = 0;
    bool ready = false;

    Stage()
    {
        QList<SetlistItem> items;
        for (int i = 1; i <= kEntries; ++i) {
            app.library.addSong({QStringLiteral("Song %1").arg(i), chordedSong(i)});
            SetlistItem item;
            item.title = QStringLiteral("Song %1").arg(i);
            items << item;
        }
        app.library.addSetlist(QStringLiteral("Long Gig"), items);
        app.library.profile.initialView = QStringLiteral("setlist:Long Gig");
        app.library.profile.keyNextSong = QStringLiteral("{PGDN}");
        if (!app.startOnManualClock(QSize(1080, 1920)))
            return;
        QObject::connect(&app.window(), &QQuickWindow::frameSwapped, [this] { ++frames; });
        engine = app.app().engineObject();
        if (!QTest::qWaitFor([this] { return app.items(QStringLiteral("listRow")).size() > 0; }, 10000))
            return;
        test::AppFixture::click(app.items(QStringLiteral("listRow")).first());
        ready = QTest::qWaitFor([this] { return engine->songReady() && engine->entryIndex() == 0; }, 10000);
        // A performer presses the first key some time after the page shows its song, not
        // in the same frame: the first song shows, then half a second passes (on the wall
        // clock: the program's clock stands, so no neighbour is made meanwhile).
        auto* view = app.window().contentItem()->findChild<SongView*>();
        const int before = frames;
        ready = ready && view && QTest::qWaitFor([&] { return view->tileCount() > 0 && frames > before; }, 10000);
        QTest::qWait(500);
    }

    // Lets the clock run until both neighbours of the current entry are made.
    bool prepareNeighbours()
    {
        const qint64 index = engine->entryIndex();
        const int expected = (index > 0 ? 1 : 0) + (index < kEntries - 1 ? 1 : 0);
        QElapsedTimer limit;
        limit.start();
        while (engine->preparedNeighbours() < expected) {
            if (limit.elapsed() > 10000)
                return false;
            app.manualClock()->advance(50);
            QCoreApplication::processEvents();
        }
        return true;
    }

    // Back to the first entry, its neighbours made; false when that did not happen.
    bool rewind()
    {
        (void)engine->goToSong(0);
        return QTest::qWaitFor([this] { return engine->songReady() && engine->entryIndex() == 0; }, 10000);
    }

    // Presses Page Down and waits for the first frame the window renders after the next
    // entry is loaded; the seconds it took, or a negative number when it never came.
    // `loadSeconds` gets the part until the new song was loaded. Delivering the key runs the
    // event loop, so the load and its first frame can both happen before keyClick returns:
    // the frame counter is read when the load finishes, not after the key is delivered.
    double pressNext(double& loadSeconds)
    {
        const qint64 target = engine->entryIndex() + 1;
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> loadedAt;
        std::optional<std::chrono::steady_clock::time_point> shownAt;
        int framesAtLoad = 0;
        const QMetaObject::Connection loaded = QObject::connect(engine, &SongPageManager::songLoadFinished, [&] {
            if (engine->entryIndex() == target && !loadedAt) {
                loadedAt = std::chrono::steady_clock::now();
                framesAtLoad = frames;
            }
        });
        const QMetaObject::Connection swapped = QObject::connect(&app.window(), &QQuickWindow::frameSwapped, [&] {
            if (loadedAt && !shownAt && frames > framesAtLoad)
                shownAt = std::chrono::steady_clock::now();
        });
        QTest::keyClick(&app.window(), Qt::Key_PageDown);
        QElapsedTimer limit;
        limit.start();
        while (!shownAt && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(loaded);
        QObject::disconnect(swapped);
        if (!shownAt || !(engine->entryIndex() == target && engine->songReady()))
            return -1;
        loadSeconds = std::chrono::duration<double>(*loadedAt - start).count();
        return std::chrono::duration<double>(*shownAt - start).count();
    }
};

void BM_KeyToFirstFrame(benchmark::State& state)
{
    // 0: onto a prepared neighbour; 1: cold; 2: cold with every load translated on the worker,
    // as the neighbours are (a model made off the interface thread, painted on it).
    const bool cold = state.range(0) >= 1;
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("the song page did not open");
        return;
    }
    if (state.range(0) == 2)
        stage.engine->setInPlaceLineLimit(0);
    // TAVRINE_BENCH_PRESSES=1 prints every press, to see which ones are slow.
    const bool printPresses = qEnvironmentVariableIsSet("TAVRINE_BENCH_PRESSES");
    std::vector<double> fractions;
    std::vector<double> loads;
    double first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fractions.clear();
        loads.clear();
        for (int sample = 0; sample < kSamples; ++sample) {
            if (stage.engine->entryIndex() >= kEntries - 1 && !stage.rewind()) {
                state.SkipWithError("the list did not go back to its start");
                return;
            }
            if (!cold && !stage.prepareNeighbours()) {
                state.SkipWithError("the neighbours were not made");
                return;
            }
            const int translations = stage.engine->translationsRun();
            double loadSeconds = 0;
            const double seconds = stage.pressNext(loadSeconds);
            if (seconds < 0) {
                state.SkipWithError("no frame of the new song");
                return;
            }
            if (stage.engine->translationsRun() - translations != (cold ? 1 : 0)) {
                state.SkipWithError(cold ? "the cold move did not translate" : "the neighbour was not used");
                return;
            }
            fractions.push_back(seconds / kFrameSeconds);
            if (printPresses)
                std::fprintf(stderr, "press %d/%d: %.3f frames, loaded after %.3f\n", int(state.range(0)), sample,
                             seconds / kFrameSeconds, loadSeconds / kFrameSeconds);
            loads.push_back(loadSeconds / kFrameSeconds);
            if (sample == 0)
                first = fractions.back();
        }
        state.ResumeTiming();
    }
    std::sort(fractions.begin(), fractions.end());
    state.counters["median_fraction"] = (fractions[kSamples / 2 - 1] + fractions[kSamples / 2]) / 2;
    state.counters["p90_fraction"] = fractions[kSamples * 9 / 10 - 1];
    state.counters["worst_fraction"] = fractions.back();
    state.counters["first_fraction"] = first;
    // The part of the median before the frame: the key's way to the engine and the load.
    std::sort(loads.begin(), loads.end());
    state.counters["median_load_fraction"] = (loads[kSamples / 2 - 1] + loads[kSamples / 2]) / 2;
}
BENCHMARK(BM_KeyToFirstFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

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
