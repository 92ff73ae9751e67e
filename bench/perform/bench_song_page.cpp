// Song page engine costs as fractions of one 60 Hz frame (16.67 ms):
//  - BM_ScrollFrame: one scroll tick plus painting the 1080×1920 view of a 300-line song;
//  - BM_NextSong: `next` (reset, load, translate) plus the first paint.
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

#include <chrono>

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
        globals->currentList = list;
        globals->songIndex = 0;
        engine->initSongPage();
        engine->setViewSize(kView);
        paint();
    }
    ~Stage() { engine->disposeSongPage(); }

    void paint()
    {
        QPainter painter(&image);
        const PrompterPainter prompter(engine->songReady() ? &engine->song().lines : nullptr, engine->scrollOffset(),
                                       true, engine->settings());
        prompter.paint(painter, kView);
    }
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
        // With no picture and no Cantabile wait the load completes before the call returns.
        QCoro::Task<> move = index == 1 ? stage.engine->doAction(ActionTypes::next) : stage.engine->doAction(ActionTypes::previous);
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
