/*
 * Maps profile names to JSON files in one folder and moves Settings objects in and out of them.
 * Reading separates three outcomes: a missing file gives default settings, while an unreadable
 * file or bad content gives a failure. The conversion itself is left to Settings.
 */
#include "core/profile/profile_directory.h"

#include "core/util/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavrine {

ProfileDirectory::ProfileDirectory(QString folder) : m_folder(std::move(folder)) {}

QString ProfileDirectory::filePath(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".json");
}

Status ProfileDirectory::saveToFile(const Settings& settings) const
{
    return writeFileAtomically(filePath(settings.profileName), settings.toJson());
}

Result<Settings> ProfileDirectory::fromFile(const QString& name) const
{
    const QString path = filePath(name);
    const Result<FileContent> content = readWholeFile(path);
    if (!content)
        return Result<Settings>::failure(content.error());
    if (!content->exists)
        return Settings();
    QString error;
    const Json json = parseJson(content->bytes, &error);
    // Parse errors come back as a discarded value with the reason in error, so this check must
    // precede any use of json.
    if (json.is_discarded())
        return Result<Settings>::failure(QStringLiteral("The profile file %1 cannot be read: %2").arg(path, error));
    Result<Settings> settings = Settings::fromMapFile(json);
    if (!settings)
        return Result<Settings>::failure(QStringLiteral("The profile file %1 cannot be read: %2").arg(path, settings.error()));
    return settings;
}

Status ProfileDirectory::deleteFile(const QString& name) const
{
    QFile file(filePath(name));
    // A file that is already gone counts as deleted; only a failed removal is an error.
    if (file.exists() && !file.remove())
        return Status::failure(QStringLiteral("Cannot delete %1: %2").arg(file.fileName(), file.errorString()));
    return Status::success();
}

QStringList ProfileDirectory::getProfileNames() const
{
    QDir dir(m_folder);
    // Creates the folder on first use, so the listing starts out empty.
    if (!dir.exists())
        QDir().mkpath(m_folder);
    QStringList names;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // Only the last extension goes: "Live.2.json" gives "Live.2". A name whose only dot comes
        // first, such as ".hidden", stays whole.
        names << (dot > 0 ? fileName.left(dot) : fileName);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return names;
}

} // namespace tavrine
