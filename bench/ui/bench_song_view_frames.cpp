// CPU time of one autoscroll frame of a 300-line song in a 1080×1920 view: the tiled song
// view (the scroll offset moves the tiles, the scene is rendered) against painting the
// visible lines with the prompter painter every frame, as the old view did. Both run in
// the same process, on Qt Quick's software renderer, so the tiled figure includes the
// CPU compositing that a GPU does elsewhere: an upper bound for the tiled view.

#include "core/profile/settings.h"
#include "core/song/screen_data.h"
#include "ui/items/song_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <benchmark/benchmark.h>

using namespace tavrine;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

std::shared_ptr<PrompterSong> song300()
{
    auto song = std::make_shared<PrompterSong>();
    for (int i = 0; i < 300; ++i) {
        PrompterBlock block;
        block.setChord(QStringLiteral("Am7"), true, QColor(0xFFFFB865), false, 28);
        block.setText(QStringLiteral("Line %1: the lyric of a song that runs across the view").arg(i), 28, false,
                      false, Qt::white);
        PrompterLine line;
        line.addBlock(block);
        line.measureLyrics(28);
        song->lines.append(line);
    }
    song->calcPositions();
    return song;
}

double songHeight(const PrompterSong& song)
{
    return song.lines.isEmpty() ? 0 : song.lines.last().y + song.lines.last().height;
}

void BM_PainterPerFrame(benchmark::State& state)
{
    const auto song = song300();
    const Settings settings;
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double range = std::max(1.0, songHeight(*song) - kHeight);
    double offset = 0;
    for (auto _ : state) {
        offset = std::fmod(offset + 3.3, range);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PrompterPainter(&song->lines, offset, true, settings).paint(painter, QSizeF(kWidth, kHeight));
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PainterPerFrame)->Unit(benchmark::kMillisecond);

void BM_TiledViewFrame(benchmark::State& state)
{
    QQuickWindow window;
    window.resize(kWidth, kHeight);
    auto* view = new SongView(window.contentItem());
    view->setSize(QSizeF(kWidth, kHeight));
    const auto song = song300();
    view->setSettings(Settings());
    view->setSong(song);
    window.grabWindow(); // paints the tiles once, as a load does
    const double range = std::max(1.0, songHeight(*song) - kHeight);
    double offset = 0;
    for (auto _ : state) {
        offset = std::fmod(offset + 3.3, range);
        view->setScrollOffset(offset);
        const QImage shown = window.grabWindow();
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["tilePaints"] = view->paintCount();
}
BENCHMARK(BM_TiledViewFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
