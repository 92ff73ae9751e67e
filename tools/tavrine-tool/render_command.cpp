// tavrine-tool render: paints a song's view to a PNG file as the song page shows it.

#include "commands.h"
#include "song_options.h"

#include "core/song/screen_data.h"

#include <QImage>
#include <QPainter>

namespace tavrine::tool {

namespace {
std::optional<double> readNumber(const QString& text, double low)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low)
        return std::nullopt;
    return value;
}
} // namespace

QCoro::Task<int> renderCommand(QStringList args)
{
    QString song;
    QString output;
    QString profilePath;
    bool light = false;
    double width = 1080;
    double height = 1920;
    double offset = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        // Set inside the conditions below, where && makes sure the next word exists before it is
        // read and the number exists before it is compared. A bad value fails its branch and falls
        // through to the refusal, which names the option: "--width 0" reports --width. A second
        // song name ends there too.
        std::optional<double> number;
        if (arg == QLatin1String("--light")) {
            light = true;
        } else if ((arg == QLatin1String("-o") || arg == QLatin1String("--output")) && hasValue) {
            output = args.at(++i);
        } else if (arg == QLatin1String("--profile") && hasValue) {
            profilePath = args.at(++i);
        } else if (arg == QLatin1String("--width") && hasValue && (number = readNumber(args.at(i + 1), 1)) && *number <= 16384) {
            width = *number;
            ++i;
        } else if (arg == QLatin1String("--height") && hasValue && (number = readNumber(args.at(i + 1), 1)) && *number <= 16384) {
            height = *number;
            ++i;
        } else if (arg == QLatin1String("--offset") && hasValue && (number = readNumber(args.at(i + 1), -1e9))) {
            offset = *number;
            ++i;
        } else if (arg.startsWith(QLatin1Char('-')) || !song.isEmpty()) {
            err(QStringLiteral("tavrine-tool render: cannot use the argument %1\n").arg(arg));
            co_return kExitUsage;
        } else {
            song = arg;
        }
    }
    if (song.isEmpty() || output.isEmpty()) {
        err(QStringLiteral("tavrine-tool render: a song file and -o OUT.png are needed\n"));
        co_return kExitUsage;
    }
    // loadProfile has already printed the reason, so only the status is left to return.
    const std::optional<Settings> settings = loadProfile(profilePath);
    if (!settings)
        co_return kExitUsage;

    const SongFile file = co_await translateFile(song, *settings, light);
    if (!file.readable) {
        err(QStringLiteral("tavrine-tool render: %1: %2\n").arg(song, file.error));
        co_return kExitProblems;
    }
    // Rounds up so that a fractional view fits: width 1080.5 gives 1081 pixels, while the prompter
    // still lays out 1080.5. The 16384 limit above keeps the conversion to int in range.
    const QSize size(int(std::ceil(width)), int(std::ceil(height)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Takes a pointer to the lines, so `file` must outlive the prompter.
        const PrompterPainter prompter(&file.translation.song.lines, offset, !light, *settings);
        prompter.paint(painter, QSizeF(width, height));
    }
    if (!image.save(output, "PNG")) {
        err(QStringLiteral("tavrine-tool render: cannot write %1\n").arg(output));
        co_return kExitProblems;
    }
    co_return kExitOk;
}

} // namespace tavrine::tool
