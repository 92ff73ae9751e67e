// One keystroke in the search field over a 10,000-song library: the search through titles
// and artists plus the result model's reset, as a fraction of one 60 Hz frame (16.67 ms).
// The keystrokes cycle through typing and deleting a word, so short (many results) and
// long (few results) texts both count.
// Run: build/bench/screens/bench_search_keystroke
#include "core/app/service_registry.h"
#include "core/screens/search_page_logic.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <ctime>

using namespace tavrine;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kSongs = 10000;

const char* const kWords[] = {"amber", "river", "moon", "lantern", "harbour", "static", "paper", "kettle",
                              "north", "salt",  "ember", "quiet", "morning", "long", "train",  "copper"};

struct Library {
    test::FakePlatform platform;
    std::unique_ptr<ServiceRegistry> services;
    SearchPageManager* search = nullptr;

    Library()
    {
        test::LibraryFixture library(platform);
        for (int i = 0; i < kSongs; ++i) {
            const QString title = QStringLiteral("%1 %2 %3")
                                      .arg(QString::fromLatin1(kWords[i % 16]), QString::fromLatin1(kWords[(i / 16) % 16]))
                                      .arg(i);
            const QString artist = QStringLiteral("The %1s").arg(QString::fromLatin1(kWords[(i / 7) % 16]));
            library.addSong({title, std::nullopt, artist, -1, QStringLiteral("r"), i % 11});
        }
        library.profile.useColorInList = true;
        library.profile.useEnergyInList = true;
        services = library.start(std::make_unique<test::ManualClock>());
        search = &services->get<SearchPageManager>();
        search->open();
    }
};

void BM_SearchKeystroke(benchmark::State& state)
{
    Library library;
    // "m", "mo", "moo", "moon", "moo", "mo", "m", "" and so on through other words.
    QStringList texts;
    for (const QString& word : {QStringLiteral("moon"), QStringLiteral("the r"), QStringLiteral("harbour 1")}) {
        for (int n = 1; n <= word.size(); ++n)
            texts << word.left(n);
        for (int n = int(word.size()) - 1; n >= 0; --n)
            texts << word.left(n);
    }
    qsizetype next = 0;
    qint64 results = 0;
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t cpuStarted = std::clock();
    for (auto _ : state) {
        library.search->setSearchText(texts.at(next));
        next = (next + 1) % texts.size();
        results += library.search->resultCount();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpuSeconds = double(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
    // Wall time counts the waits of a loaded, shared machine; CPU time what the keystroke costs.
    state.counters["frameFraction"] = seconds / double(state.iterations()) / kFrameSeconds;
    state.counters["cpuFrameFraction"] = cpuSeconds / double(state.iterations()) / kFrameSeconds;
    state.counters["meanResults"] = double(results) / double(state.iterations());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
