#include "core/util/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace tavrine {

Status writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Status::failure(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
    return Status::success();
}

Status writeFilesTogether(const QList<FileToWrite>& files)
{
    std::vector<std::unique_ptr<QSaveFile>> staged;
    staged.reserve(size_t(files.size()));
    for (const FileToWrite& entry : files) {
        const QFileInfo info(entry.path);
        if (!QDir().mkpath(info.absolutePath()))
            return Status::failure(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
        // A folder in the way would only show when its file is renamed, after others were.
        if (info.isDir())
            return Status::failure(QStringLiteral("Cannot write %1: a folder has that name").arg(entry.path));
        auto file = std::make_unique<QSaveFile>(entry.path);
        if (!file->open(QIODevice::WriteOnly) || file->write(entry.bytes) != entry.bytes.size() || !file->flush())
            return Status::failure(QStringLiteral("Cannot write %1: %2").arg(entry.path, file->errorString()));
        staged.push_back(std::move(file));
    }
    // Uncommitted files are discarded by their destructors when a commit fails.
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!staged[i]->commit())
            return Status::failure(QStringLiteral("Cannot save %1: %2").arg(files.at(qsizetype(i)).path, staged[i]->errorString()));
    }
    return Status::success();
}

Result<FileContent> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return FileContent{};
    if (!file.open(QIODevice::ReadOnly))
        return Result<FileContent>::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return FileContent{true, file.readAll()};
}

QStringList splitTextLines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    const qsizetype length = text.size();
    const QChar* data = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < length && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

QString existingPathForm(const QString& path)
{
    const QString decomposed = path.normalized(QString::NormalizationForm_D);
    if (QFileInfo::exists(decomposed) || !QFileInfo::exists(path))
        return decomposed;
    return path;
}

QStringList readTextLines(const QString& path)
{
    QFile file(existingPathForm(path));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return splitTextLines(file.readAll());
}

} // namespace tavrine
