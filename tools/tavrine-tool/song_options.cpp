/*
 * Gives the tool's commands their text output, their settings and their translated songs. The two
 * loading steps report failure differently: loadProfile prints the reason itself and yields
 * nothing, while translateFile prints nothing and leaves the reason in the returned SongFile for
 * its caller.
 */
#include "song_options.h"

#include "core/song/fonts.h"
#include "core/util/file_io.h"
#include "core/util/json.h"

#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace tavrine::tool {

// Adds no line break, so callers end their own lines. The explicit length means a null character
// in the text does not cut it short.
void out(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void err(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

std::optional<Settings> loadProfile(const QString& path)
{
    Settings settings;
    if (path.isEmpty())
        return settings;
    const Result<FileContent> content = readWholeFile(path);
    if (!content.ok() || !content->exists) {
        err(QStringLiteral("tavrine-tool: cannot read the profile %1\n").arg(path));
        return std::nullopt;
    }
    QString error;
    const Json json = parseJson(content->bytes, &error);
    if (!error.isEmpty()) {
        err(QStringLiteral("tavrine-tool: the profile %1 is not valid JSON: %2\n").arg(path, error));
        return std::nullopt;
    }
    Result<Settings> profile = Settings::fromMapFile(json);
    if (!profile.ok()) {
        err(QStringLiteral("tavrine-tool: the profile %1 cannot be used: %2\n").arg(path, profile.error()));
        return std::nullopt;
    }
    return std::move(profile).value();
}

void loadFonts()
{
    loadApplicationFonts();
}

// The parameters are taken by value so that the coroutine owns them across its co_await, even if
// the caller's own strings are gone by then.
QCoro::Task<SongFile> translateFile(QString path, Settings settings, bool light)
{
    SongFile file;
    const QFileInfo info(path);
    const Result<FileContent> content = readWholeFile(path);
    if (!content.ok() || !content->exists || info.isDir()) {
        file.error = QStringLiteral("cannot read the file");
        co_return file;
    }
    file.readable = true;
    PrompterTranslator translator(settings);
    translator.setDarkMode(!light);
    // Dark mode and the picture loader are set before translate runs. The base name drops only the
    // last suffix: "a.b.txt" is passed as "a.b".
    translator.setPictureLoader(makeFolderPictureLoader(info.absolutePath(), settings.pictureSize));
    file.translation = co_await translator.translate(splitTextLines(content->bytes), info.completeBaseName());
    co_return file;
}

} // namespace tavrine::tool
