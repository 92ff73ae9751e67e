// Autoscroll on the real song page in a real window, for autoscroll_vs_chromium.sh: the
// program (App with its QML shell, on the test fakes for the platform services and a
// generated library) in a 1080×1920 QQuickView on the platform and graphics API Qt picks
// for it, as the program itself gets them (the script runs it on xcb under its own Xvfb),
// with the generated 300-line, 600-chord song open and playing.
//
// After play it waits until the song moves and for a warm-up, prints "window-start",
// records for --seconds the scroll offset each swapped frame shows, prints "window-end" and
// then the frame pacing of that window; the script reads this process's CPU time between the
// two lines. With --html it writes the song as an HTML page laid out like the song page (the
// song view's place, and each chord and lyric at its position in the same font, size and
// colour) that scrolls at the speed measured here, for Chromium to show. It goes on
// scrolling for --linger seconds (or until it is ended) so the script can read its CPU time.
//
// Usage: autoscroll_probe [--seconds S] [--warmup S] [--linger S] [--html FILE]
#include "chorded_song.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/song_page_controls.h"
#include "core/song/laid_out_text.h"
#include "core/song/screen_data.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "ui/app_entry.h"
#include "ui/items/song_view.h"
#include "ui/shell/scene_graph_choice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

using namespace tavrine;

namespace {

constexpr QSize kWindow(1080, 1920);

QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Runs the event loop until `done` holds; false after `ms` without it.
template <typename Condition>
bool waitFor(Condition done, int ms)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop, as the program's does, for `ms`.
void runFor(double ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

const char* apiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software: return "software";
    case QSGRendererInterface::OpenGL: return "opengl";
    case QSGRendererInterface::Vulkan: return "vulkan";
    default: return "other";
    }
}

// One swapped frame: when it was swapped and the offset the song view showed in it.
struct Frame {
    qint64 ns = 0;
    double offset = 0;
    bool playing = false;
};

// The swapped frames of the measured window. The render loop may run on its own thread: the
// offset is read while the scene is synchronised (the interface thread waits then) and kept
// with the frame when it is swapped.
class FrameRecorder {
public:
    FrameRecorder(QQuickWindow& window, SongView& view, SongPageManager& engine)
    {
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [this, &view, &engine] {
                m_pendingOffset = view.scrollOffset();
                m_pendingPlaying = engine.isPlaying();
                m_synchronised = true;
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] {
                // A frame already under way when the recorder came knows no offset.
                if (!m_recording.load() || !m_synchronised)
                    return;
                const std::lock_guard lock(m_mutex);
                m_frames.push_back({m_clock.nsecsElapsed(), m_pendingOffset, m_pendingPlaying});
            },
            Qt::DirectConnection);
    }

    void start()
    {
        m_clock.start();
        m_recording = true;
    }
    std::vector<Frame> stop()
    {
        m_recording = false;
        const std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    std::atomic<bool> m_recording{false};
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    std::vector<Frame> m_frames;
    double m_pendingOffset = 0;
    bool m_pendingPlaying = false;
    bool m_synchronised = false;
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(std::ceil(fraction * double(values.size()))) - 1);
    return values[index];
}

// Prints the frame pacing of the window; returns the measured speed in pixels per second.
double printPacing(const std::vector<Frame>& frames, double refreshHz)
{
    const double periodMs = 1000.0 / refreshHz;
    std::vector<double> intervals;
    int repeated = 0;
    int lateIntervals = 0;
    int missedFrames = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const double ms = double(frames[i].ns - frames[i - 1].ns) / 1e6;
        intervals.push_back(ms);
        if (frames[i].playing && frames[i - 1].playing && frames[i].offset == frames[i - 1].offset)
            ++repeated;
        if (ms > 1.5 * periodMs) {
            ++lateIntervals;
            missedFrames += int(std::lround(ms / periodMs)) - 1;
        }
    }
    const double seconds = frames.size() > 1 ? double(frames.back().ns - frames.front().ns) / 1e9 : 0;
    const double speed = seconds > 0 ? (frames.back().offset - frames.front().offset) / seconds : 0;
    std::printf("frames=%zu seconds=%.3f fps=%.2f refresh_hz=%.2f\n", frames.size(), seconds,
                seconds > 0 ? double(frames.size() - 1) / seconds : 0.0, refreshHz);
    std::printf("repeated_frames=%d skipped_intervals=%d missed_frames=%d\n", repeated, lateIntervals, missedFrames);
    std::printf("interval_ms_median=%.2f interval_ms_p90=%.2f interval_ms_max=%.2f\n", percentile(intervals, 0.5),
                percentile(intervals, 0.9), intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
    std::printf("speed_px_per_s=%.3f offset_first=%.1f offset_last=%.1f\n", speed,
                frames.empty() ? 0.0 : frames.front().offset, frames.empty() ? 0.0 : frames.back().offset);
    return speed;
}

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

// One laid-out text as an absolutely placed line of the page: top left at (x, y), one line
// as high as Qt laid it out, each run in its colour.
void appendText(QString& html, const LaidOutText& text, double x, double y)
{
    const QString family = text.monospace() ? QStringLiteral("'Roboto Mono'") : QStringLiteral("Roboto");
    html += QStringLiteral("<div class=\"t\" style=\"left:%1px;top:%2px;font:%3%4%5px %6;line-height:%7px\">")
                .arg(x)
                .arg(y)
                .arg(text.italic() ? QStringLiteral("italic ") : QString())
                .arg(text.bold() ? QStringLiteral("bold ") : QString())
                .arg(text.size())
                .arg(family)
                .arg(text.height());
    for (const ColoredText& run : text.runs())
        html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(cssColor(run.color), run.text.toHtmlEscaped());
    html += QStringLiteral("</div>\n");
}

struct PageLayout {
    QRectF view;        // the song view in the window
    QRectF buttons;     // the button bar
    QColor titleColour; // the title bar while playing
    QString title;
    QString clock;
    QString next;
    double titleTextSize = 18;
    double buttonTextSize = 24;
    double statusTextSize = 16;
    QColor background;  // the song view's
    QColor pageColour;  // behind the buttons
    bool dark = true;
};

// The song page as HTML: a title bar, the song view with every line of the song where the
// view draws it, the button and status bars; the song moves with requestAnimationFrame by
// `speed` pixels per second from `startOffset`, as a CSS transform of the song's layer.
QString songPageHtml(const PrompterSong& song, const Settings& settings, const PageLayout& page, double startOffset,
                     double endOffset, double speed)
{
    const PrompterPainter painter(&song.lines, 0, page.dark, settings);
    QString lines;
    for (const PrompterLine& line : song.lines) {
        if (line.isPicture)
            continue;
        double left = painter.lineX(line, page.view.width());
        for (const PrompterBlock& block : line.blocks) {
            if (block.hasChord && block.chordPainter)
                appendText(lines, *block.chordPainter, left, line.y);
            if (block.hasText && block.textPainter)
                appendText(lines, *block.textPainter, left, line.y + line.chordHeight);
            left += block.width;
        }
    }
    const double statusTop = page.buttons.bottom();
    QString html = QStringLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Autoscroll</title><style>
html,body{margin:0;padding:0;overflow:hidden;width:%1px;height:%2px;background:%3}
.bar{position:absolute;left:0;width:%1px;color:white;font-family:Roboto;display:flex;align-items:center}
#view{position:absolute;overflow:hidden;left:%4px;top:%5px;width:%6px;height:%7px;background:%8}
#song{position:absolute;left:0;top:0;will-change:transform}
.t{position:absolute;white-space:pre}
</style></head><body>
<div class="bar" style="top:0;height:%5px;background:%9;font-size:%10px;font-weight:500"><span style="padding-left:64px">%11</span></div>
<div id="view"><div id="song">
)")
                       .arg(kWindow.width())
                       .arg(kWindow.height())
                       .arg(cssColor(page.pageColour))
                       .arg(page.view.x())
                       .arg(page.view.y())
                       .arg(page.view.width())
                       .arg(page.view.height())
                       .arg(cssColor(page.background))
                       .arg(cssColor(page.titleColour))
                       .arg(page.titleTextSize)
                       .arg(page.title.toHtmlEscaped());
    html += lines;
    QString buttons;
    for (const char* glyph : {"&#x275A;&#x275A;", "&#x21BA;", "&#x2193;", "&#x2191;", "&#x21E5;", "&#x21E4;"})
        buttons += QStringLiteral("<span style=\"flex:1;text-align:center\">%1</span>").arg(QLatin1String(glyph));
    html += QStringLiteral(R"(</div></div>
<div class="bar" style="top:%1px;height:%2px;font-size:%3px;color:%4">%5</div>
<div class="bar" style="top:%6px;height:%7px;background:#424242;font-size:%8px;font-weight:bold"><span style="width:16.7%;text-align:center">%12</span><span style="width:66.7%;text-align:center">%13</span></div>
<script>
const speed = %9, start = %10, end = %11;
const song = document.getElementById('song');
// The frames so far and those that came more than 1.5 frames (60 Hz) after the previous
// one go into the title every second, where the script reads them from the window's name.
let first = null, last = null, frames = 0, late = 0, shown = 0;
function frame(now) {
  if (first === null) first = now;
  if (last !== null && now - last > 1.5 * 1000 / 60) ++late;
  last = now;
  ++frames;
  if (now - shown >= 1000) {
    shown = now;
    document.title = 'autoscroll frames=' + frames + ' late=' + late;
  }
  const offset = Math.min(end, start + speed * (now - first) / 1000);
  song.style.transform = 'translate3d(0,' + (-offset) + 'px,0)';
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>
</body></html>
)")
                .arg(page.buttons.y())
                .arg(page.buttons.height())
                .arg(page.buttonTextSize)
                .arg(page.dark ? QStringLiteral("white") : QStringLiteral("black"))
                .arg(buttons)
                .arg(statusTop)
                .arg(std::max(0.0, kWindow.height() - statusTop))
                .arg(page.statusTextSize)
                .arg(speed, 0, 'f', 4)
                .arg(startOffset, 0, 'f', 3)
                .arg(endOffset, 0, 'f', 3)
                .arg(page.clock.toHtmlEscaped(), page.next.toHtmlEscaped());
    return html;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // The renderer as the program picks it.
    applySceneGraphChoice();
    const QStringList arguments = application.arguments();
    const auto option = [&arguments](const char* name, const QString& fallback) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at >= 0 ? arguments.value(at + 1, fallback) : fallback;
    };
    const double seconds = option("--seconds", QStringLiteral("30")).toDouble();
    const double warmup = option("--warmup", QStringLiteral("3")).toDouble();
    const double linger = option("--linger", QStringLiteral("5")).toDouble();
    const QString htmlPath = option("--html", QString());

    // A one-song setlist opened from the home list, as a performer does.
    test::FakePlatform platform;
    platform.screen->size = kWindow;
    platform.preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
    test::LibraryFixture library(platform);
    library.addSong({QStringLiteral("Autoscroll"), bench::chordedSong(QStringLiteral("Autoscroll"))});
    SetlistItem item;
    item.title = QStringLiteral("Autoscroll");
    library.addSetlist(QStringLiteral("Bench"), {item});
    library.profile.initialView = QStringLiteral("setlist:Bench");
    library.write();

    QQuickView window;
    App app(platform.registry, window);
    if (!app.start()) {
        std::fprintf(stderr, "the shell did not load\n");
        return 2;
    }
    window.setGeometry(QRect(QPoint(0, 0), kWindow));
    window.show();
    SongPageManager* engine = app.engineObject();
    if (!waitFor([&] { return findItem(window.contentItem(), QStringLiteral("listRow")) != nullptr; }, 20000)) {
        std::fprintf(stderr, "no list row\n");
        return 3;
    }
    QMetaObject::invokeMethod(findItem(window.contentItem(), QStringLiteral("listRow")), "clicked");
    SongView* view = nullptr;
    if (!waitFor(
            [&] {
                view = qobject_cast<SongView*>(findItem(window.contentItem(), QStringLiteral("songView")));
                return view && engine->songReady() && view->paintCount() > 0;
            },
            20000)) {
        std::fprintf(stderr, "the song page did not show the song\n");
        return 4;
    }
    if (!engine->song().hasScrollInfo) {
        std::fprintf(stderr, "the song does not scroll by itself\n");
        return 5;
    }
    const double startOffset = engine->scrollOffset();
    // The play button.
    app.songControlsObject()->act(int(ActionTypes::play));
    if (!waitFor([&] { return engine->scrollOffset() != startOffset; }, 20000)) {
        std::fprintf(stderr, "the song did not start scrolling\n");
        return 6;
    }
    runFor(warmup * 1000);

    // The page as it is while playing, for the HTML page; read before the measured window.
    PageLayout page;
    page.view = QRectF(view->mapToScene(QPointF(0, 0)), view->size());
    if (QQuickItem* bar = findItem(window.contentItem(), QStringLiteral("buttonBar")))
        page.buttons = QRectF(bar->mapToScene(QPointF(0, 0)), bar->size());
    page.titleColour = engine->statusColor();
    page.title = engine->titleText();
    page.clock = engine->clockText();
    page.next = engine->nextText();
    const SongPageControls* controls = app.songControlsObject();
    page.titleTextSize = controls->titleTextSize();
    page.buttonTextSize = controls->buttonSymbolSize() * 0.8;
    page.statusTextSize = controls->statusTextSize();
    page.dark = view->dark();
    page.background = PrompterPainter(nullptr, 0, page.dark, engine->settings()).backgroundColor();
    if (!htmlPath.isEmpty()) {
        // The page's own background (the Material theme's), from a frame of the window.
        const QImage shot = window.grabWindow();
        page.pageColour = shot.pixelColor(1, std::clamp(int(page.buttons.y()) + 1, 0, shot.height() - 1));
    }

    const double refreshHz = window.screen() && window.screen()->refreshRate() > 0 ? window.screen()->refreshRate() : 60;
    std::printf("platform=%s graphics_api=%s window=%dx%d song_height=%.0f view=%.0fx%.0f\n",
                qPrintable(QGuiApplication::platformName()), apiName(window.rendererInterface()->graphicsApi()),
                window.width(), window.height(), engine->songHeight(), view->width(), view->height());
    FrameRecorder recorder(window, *view, *engine);
    const double cpuStart = processCpuSeconds();
    recorder.start();
    std::printf("window-start\n");
    std::fflush(stdout);
    runFor(seconds * 1000);
    const std::vector<Frame> frames = recorder.stop();
    const double cpu = processCpuSeconds() - cpuStart;
    std::printf("window-end\n");
    std::fflush(stdout);
    std::printf("cpu_seconds=%.3f playing_at_end=%d\n", cpu, engine->isPlaying() ? 1 : 0);
    const double speed = printPacing(frames, refreshHz);
    std::fflush(stdout);

    if (!htmlPath.isEmpty()) {
        const double endOffset = std::max(startOffset, engine->heightWithTail() - view->height());
        QFile file(htmlPath);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(htmlPath));
            return 7;
        }
        file.write(songPageHtml(engine->song(), engine->settings(), page, startOffset, endOffset, speed).toUtf8());
        file.close();
        std::printf("html=%s start_offset=%.3f\n", qPrintable(htmlPath), startOffset);
        std::fflush(stdout);
    }
    runFor(linger * 1000);
    return 0;
}
