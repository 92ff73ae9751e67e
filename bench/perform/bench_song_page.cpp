// Song page engine costs as fractions of one 60 Hz frame (16.67 ms):
//  - BM_ScrollFrame: one scroll tick plus painting the 1080×1920 view of a 300-line song;
//  - BM_NextSong: `next`/`previous` between two songs plus the first paint; the song left
//    behind is kept as the neighbour it becomes, so after the first moves this swaps models;
//  - BM_ActionToFirstFrame: median and worst of 100 moves through a long list of 300-line,
//    600-chord songs, from the action to the new song's first frame: `next` onto a prepared
//    neighbour; a cold jump to a far entry as the page makes it (reset, reading, translating
//    in place: a song of this length is made on the interface thread, first paint); and the
//    same cold jump with the song translated on the worker while the interface thread waits
//    for events (as the page makes longer songs).
// Run: build/bench/perform/bench_song_page (QT_QPA_PLATFORM=offscreen is set inside).
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/perform/song_page_logic.h"
#include "core/profile/profile_directory.h"
#include "core/song/screen_data.h"
#include "core/state/global_data_manager.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace tavrine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
const QSizeF kView(1080, 1920);

QByteArray generatedSong(const QString& title)
{
    QString text = QStringLiteral("{title: %1}\n{artist: The Bench}\n{key: Am}\n{tempo: 100}\n{duration: 4:00}\n").arg(title);
    for (int i = 0; i < 300; ++i) {
        if (i % 12 == 0)
            text += QStringLiteral("Verse %1:\n").arg(i / 12 + 1);
        else
            text += QStringLiteral("[Am]Some words of line %1 [F]going on and [C]on until the [G]end\n").arg(i);
    }
    return text.toUtf8();
}

// 300 lines of lyrics with two chords each: 600 chords.
QByteArray chordedSong(const QString& title)
{
    QString text = QStringLiteral("{title: %1}\n{artist: The Bench}\n{key: Am}\n{tempo: 100}\n{duration: 4:00}\n").arg(title);
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("[Am]Some words of line %1 going on and [G]on until the end\n").arg(i);
    return text.toUtf8();
}

// Lets the event loop run until `move` has ended (a translation on the worker ends with an
// event), without spinning.
void finish(QCoro::Task<>& move)
{
    while (!move.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Paints what the song page shows now into `image`, as the view does.
void paintView(QImage& image, const SongPageManager& engine)
{
    QPainter painter(&image);
    const PrompterPainter prompter(engine.songReady() ? &engine.song().lines : nullptr, engine.scrollOffset(), true,
                                   engine.settings());
    prompter.paint(painter, kView);
}

// A home with two generated songs and a list that alternates between them.
struct Stage {
    test::FakePlatform platform;
    test::ManualClock* clock = nullptr;
    std::unique_ptr<ServiceRegistry> services;
    GlobalDataManager* globals = nullptr;
    SongPageManager* engine = nullptr;
    QImage image{kView.toSize(), QImage::Format_ARGB32_Premultiplied};

    Stage()
    {
        test::LibraryFixture library(platform);
        library.addSong({QStringLiteral("One"), generatedSong(QStringLiteral("One"))})
            .addSong({QStringLiteral("Two"), generatedSong(QStringLiteral("Two"))});
        auto manual = std::make_unique<test::ManualClock>();
        clock = manual.get();
        services = library.start(std::move(manual));
        globals = &services->get<GlobalDataManager>();
        engine = &services->get<SongPageManager>();
        engine->setFrameTickerFactory([] { return std::make_unique<test::ManualFrameTicker>(); });
        Setlist list;
        for (int i = 0; i < 2; ++i) {
            SetlistItem item;
            item.title = i == 0 ? QStringLiteral("One") : QStringLiteral("Two");
            item.songID = i + 1;
            list.items << item;
        }
        globals->library().currentList = list;
        engine->setQueue(SongPageQueue{list, 0, false});
        engine->initSongPage();
        engine->setViewSize(kView);
        paint();
    }
    ~Stage() { engine->disposeSongPage(); }

    void paint() { paintView(image, *engine); }
    test::ManualFrameTicker* ticker() const { return static_cast<test::ManualFrameTicker*>(engine->scrollTicker()); }
};

void BM_ScrollFrame(benchmark::State& state)
{
    Stage stage;
    (void)stage.engine->doAction(ActionTypes::play);
    double total = 0;
    for (auto _ : state) {
        if (stage.engine->status() != ScrollStatus::playing) {
            (void)stage.engine->doAction(ActionTypes::restart);
            (void)stage.engine->doAction(ActionTypes::play);
        }
        const auto start = std::chrono::steady_clock::now();
        stage.clock->advance(16);
        stage.ticker()->tick(16);
        stage.paint();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frame_fraction"] = total / double(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_NextSong(benchmark::State& state)
{
    Stage stage;
    double total = 0;
    double loading = 0;
    qint64 index = 0;
    for (auto _ : state) {
        index = 1 - index;
        const auto start = std::chrono::steady_clock::now();
        QCoro::Task<> move = index == 1 ? stage.engine->doAction(ActionTypes::next) : stage.engine->doAction(ActionTypes::previous);
        finish(move);
        const auto loaded = std::chrono::steady_clock::now();
        stage.paint();
        const auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double>(end - start).count();
        loading += std::chrono::duration<double>(loaded - start).count();
        if (!move.isReady() || !stage.engine->songReady())
            state.SkipWithError("the load did not complete at once");
    }
    state.counters["frame_fraction"] = total / double(state.iterations()) / kFrameSeconds;
    // The part spent before the paint: reset, reading the file and translating it.
    state.counters["load_fraction"] = loading / double(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_NextSong)->Unit(benchmark::kMicrosecond);

// A list of kEntries entries cycling through three generated 300-line, 600-chord songs.
struct LongStage {
    static constexpr int kSongs = 3;
    static constexpr int kEntries = 3 * 68;
    test::FakePlatform platform;
    test::ManualClock* clock = nullptr;
    std::unique_ptr<ServiceRegistry> services;
    SongPageManager* engine = nullptr;
    QImage image{kView.toSize(), QImage::Format_ARGB32_Premultiplied};

    LongStage()
    {
        test::LibraryFixture library(platform);
        for (int i = 0; i < kSongs; ++i) {
            const QString title = QStringLiteral("Song %1").arg(i + 1);
            library.addSong({title, chordedSong(title)});
        }
        auto manual = std::make_unique<test::ManualClock>();
        clock = manual.get();
        services = library.start(std::move(manual));
        auto& globals = services->get<GlobalDataManager>();
        engine = &services->get<SongPageManager>();
        engine->setFrameTickerFactory([] { return std::make_unique<test::ManualFrameTicker>(); });
        Setlist list;
        for (int i = 0; i < kEntries; ++i) {
            SetlistItem item;
            item.title = QStringLiteral("Song %1").arg(i % kSongs + 1);
            item.songID = i % kSongs + 1;
            list.items << item;
        }
        globals.library().currentList = list;
        engine->setQueue(SongPageQueue{list, 0, false});
        engine->initSongPage();
        engine->setViewSize(kView);
        paint();
    }
    ~LongStage() { engine->disposeSongPage(); }

    void paint() { paintView(image, *engine); }
    // The time after the first frame, in which the neighbours are made.
    void idle()
    {
        const qint64 index = engine->entryIndex();
        const int expected = (index > 0 ? 1 : 0) + (index < kEntries - 1 ? 1 : 0);
        while (engine->preparedNeighbours() < expected) {
            clock->advance(50);
            QCoreApplication::processEvents();
        }
    }
};

// range(0): 0 `next` onto a prepared neighbour, 1 a cold jump to an entry far away, 2 the
// same cold jump translated on the worker.
void BM_ActionToFirstFrame(benchmark::State& state)
{
    const bool cold = state.range(0) >= 1;
    LongStage stage;
    if (state.range(0) == 2)
        stage.engine->setInPlaceLineLimit(0);
    std::vector<double> fractions;
    for (auto _ : state) {
        state.PauseTiming();
        fractions.clear();
        for (int sample = 0; sample < 100; ++sample) {
            stage.idle();
            const qint64 index = stage.engine->entryIndex();
            // The same song as now, half the list away: neither a neighbour nor kept.
            const qint64 far = (index + LongStage::kEntries / 2) % LongStage::kEntries;
            if (!cold && index == LongStage::kEntries - 1) {
                (void)stage.engine->goToSong(0);
                stage.idle();
            }
            const int translations = stage.engine->translationsRun();
            const auto start = std::chrono::steady_clock::now();
            QCoro::Task<> move = cold ? stage.engine->goToSong(far) : stage.engine->doAction(ActionTypes::next);
            finish(move);
            stage.paint();
            const auto end = std::chrono::steady_clock::now();
            fractions.push_back(std::chrono::duration<double>(end - start).count() / kFrameSeconds);
            if (!move.isReady() || !stage.engine->songReady()) {
                state.SkipWithError("the load did not complete at once");
                return;
            }
            if (stage.engine->translationsRun() - translations != (cold ? 1 : 0)) {
                state.SkipWithError(cold ? "the cold jump did not translate" : "the neighbour was not prepared");
                return;
            }
        }
        state.ResumeTiming();
    }
    std::sort(fractions.begin(), fractions.end());
    state.counters["median_fraction"] = (fractions[49] + fractions[50]) / 2;
    state.counters["worst_fraction"] = fractions.back();
}
BENCHMARK(BM_ActionToFirstFrame)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
