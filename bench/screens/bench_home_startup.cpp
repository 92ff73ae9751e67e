// Start to the first frame of the home list with a 10,000-song library, against a bare Qt
// Quick window started the same way, and the resident memory of each at that frame. Every
// iteration starts home_startup_probe three times, bare, controls and home, so the ratios
// are of one run.
//   startRatio   = home time / bare time             (goal ≤ 1.5)
//   extraMB      = home resident − bare resident     (goal ≤ 30 MB)
//   floorRatio   = controls time / bare time: what the least list screen in Qt Quick
//                  Controls' Material style costs against the bare window
//   floorExtraMB = controls resident − bare resident
//   homeOverFloor = home time / controls time
// Run: build/bench/screens/bench_home_startup --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace {

// The probe's time to its first frame (ms) and its resident memory then (kB).
std::pair<double, double> runProbe(const QString& mode)
{
    QProcess probe;
    probe.start(QStringLiteral(HOME_STARTUP_PROBE), {mode});
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        throw std::runtime_error("home_startup_probe failed");
    const QStringList fields = QString::fromLatin1(probe.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    return {fields.value(0).toDouble(), fields.value(1).toDouble()};
}

void BM_HomeListFirstFrame(benchmark::State& state)
{
    double bareMs = 0, controlsMs = 0, homeMs = 0, bareKb = 0, controlsKb = 0, homeKb = 0;
    for (auto _ : state) {
        const auto bare = runProbe(QStringLiteral("bare"));
        const auto controls = runProbe(QStringLiteral("controls"));
        const auto home = runProbe(QStringLiteral("home"));
        bareMs += bare.first;
        controlsMs += controls.first;
        homeMs += home.first;
        bareKb += bare.second;
        controlsKb += controls.second;
        homeKb += home.second;
        state.SetIterationTime(home.first / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["bareMs"] = bareMs / n;
    state.counters["controlsMs"] = controlsMs / n;
    state.counters["homeMs"] = homeMs / n;
    state.counters["startRatio"] = homeMs / bareMs;
    state.counters["floorRatio"] = controlsMs / bareMs;
    state.counters["homeOverFloor"] = homeMs / controlsMs;
    state.counters["bareMB"] = bareKb / n / 1024.0;
    state.counters["controlsMB"] = controlsKb / n / 1024.0;
    state.counters["homeMB"] = homeKb / n / 1024.0;
    state.counters["extraMB"] = (homeKb - bareKb) / n / 1024.0;
    state.counters["floorExtraMB"] = (controlsKb - bareKb) / n / 1024.0;
}
BENCHMARK(BM_HomeListFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
