#include "core/util/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrine {

Status writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Status::failure(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // The bytes must all reach the temporary file before it replaces the old one. QSaveFile
    // buffers them, and a write that fails while commit() flushes the buffer (a full disk, a
    // file-size limit) is not reported by commit(): it would put a cut-off file in place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
    return Status::success();
}

namespace {

#ifdef Q_OS_UNIX
// Makes the entries of `folder` (files created, renamed or removed in it) durable: a rename
// is only safe against a power cut once its folder is on disk.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#else
void syncFolder(const QString&) {}
#endif

std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Renames `from` over `to` in one step, replacing the file at `to`.
Status renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        return Status::failure(QStringLiteral("Cannot move %1 to %2: %3")
                                   .arg(from, to, QString::fromLocal8Bit(error.message())));
    return Status::success();
}

QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

struct MarkerEntry {
    QString name;
    qint64 size = 0;
    QByteArray hash;
};

// One line per file: size, SHA-256 in hex, name.
QByteArray markerText(const QList<FileToWrite>& files)
{
    QByteArray text;
    for (const FileToWrite& file : files)
        text += QByteArray::number(file.bytes.size()) + ' ' + sha256(file.bytes) + ' ' + file.name.toUtf8() + '\n';
    return text;
}

Result<QList<MarkerEntry>> parseMarker(const QByteArray& text, const QString& path)
{
    QList<MarkerEntry> entries;
    const auto damaged = [&path] {
        return Result<QList<MarkerEntry>>::failure(QStringLiteral("The save marker %1 is damaged").arg(path));
    };
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        if (second < 0)
            return damaged();
        bool numeric = false;
        MarkerEntry entry;
        entry.size = line.left(first).toLongLong(&numeric);
        entry.hash = line.mid(first + 1, second - first - 1);
        entry.name = QString::fromUtf8(line.mid(second + 1));
        // Only plain names: the marker never sends a file out of its folder.
        if (!numeric || entry.hash.size() != 64 || entry.name.isEmpty() || entry.name.contains(QLatin1Char('/'))
            || entry.name.contains(QLatin1Char('\\')) || entry.name == QLatin1String("..") || entry.name == QLatin1String("."))
            return damaged();
        entries.append(entry);
    }
    if (entries.isEmpty())
        return damaged();
    return entries;
}

Status matchesMarker(const QString& path, const MarkerEntry& entry)
{
    const Result<FileContent> content = readWholeFile(path);
    if (!content)
        return Status::failure(content.error());
    if (!content->exists || content->bytes.size() != entry.size || sha256(content->bytes) != entry.hash)
        return Status::failure(QStringLiteral("%1 does not match the save it belongs to").arg(path));
    return Status::success();
}

// The last step of a committed save: every staged file over its old file, then the staging
// folder away. Staged files already moved by an earlier, interrupted run are skipped.
Status moveStagedFiles(const QString& folder, const QList<MarkerEntry>& entries)
{
    const QString staging = folder + QLatin1Char('/') + kStagingFolder;
    for (const MarkerEntry& entry : entries) {
        const QString staged = staging + QLatin1Char('/') + entry.name;
        const Result<bool> there = entryExists(staged);
        if (!there)
            return Status::failure(there.error());
        if (*there) {
            if (Status status = renameOver(staged, folder + QLatin1Char('/') + entry.name); !status)
                return status;
        }
    }
    syncFolder(folder);
    // The marker goes first: a staging folder without one is discarded, never rolled forward.
    const QString marker = staging + QLatin1Char('/') + kCommitMarker;
    if (QFile::exists(marker) && !QFile::remove(marker))
        return Status::failure(QStringLiteral("Cannot remove %1").arg(marker));
    syncFolder(staging);
    if (!QDir(staging).removeRecursively())
        return Status::failure(QStringLiteral("Cannot remove the folder %1").arg(staging));
    syncFolder(folder);
    return Status::success();
}

} // namespace

Result<bool> entryExists(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    return Result<bool>::failure(QStringLiteral("Cannot look at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
#else
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
#endif
}

Status writeFilesTogether(const QString& folder, const QList<FileToWrite>& files)
{
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("Cannot create the folder %1").arg(folder));
    // A committed save that could not finish goes first, so the one now lands on top of it.
    if (const Result<InterruptedSave> earlier = finishInterruptedSave(folder); !earlier)
        return Status::failure(earlier.error());
    for (const FileToWrite& file : files) {
        // A folder in the way would only show when its file is moved, after others were.
        const QString path = folder + QLatin1Char('/') + file.name;
        if (QFileInfo(path).isDir())
            return Status::failure(QStringLiteral("Cannot write %1: a folder has that name").arg(path));
    }

    const QString staging = folder + QLatin1Char('/') + kStagingFolder;
    const auto abandon = [&staging](const QString& error) {
        QDir(staging).removeRecursively();
        return Status::failure(error);
    };
    if (!QDir().mkpath(staging))
        return Status::failure(QStringLiteral("Cannot create the folder %1").arg(staging));
    for (const FileToWrite& file : files) {
        if (Status status = writeFileAtomically(staging + QLatin1Char('/') + file.name, file.bytes); !status)
            return abandon(status.error);
    }
    syncFolder(staging);
    // The commit: from here on the save is complete, even if the program stops before it has
    // moved the files.
    if (Status status = writeFileAtomically(staging + QLatin1Char('/') + kCommitMarker, markerText(files)); !status)
        return abandon(status.error);
    syncFolder(staging);

    QList<MarkerEntry> entries;
    for (const FileToWrite& file : files)
        entries.append({file.name, file.bytes.size(), {}});
    if (Status status = moveStagedFiles(folder, entries); !status)
        return Status::failure(status.error + QStringLiteral("; the save will be completed at the next start"));
    return Status::success();
}

Result<InterruptedSave> finishInterruptedSave(const QString& folder)
{
    const QString staging = folder + QLatin1Char('/') + kStagingFolder;
    const Result<bool> there = entryExists(staging);
    if (!there)
        return Result<InterruptedSave>::failure(there.error());
    if (!*there)
        return InterruptedSave::none;
    if (!QFileInfo(staging).isDir())
        return Result<InterruptedSave>::failure(QStringLiteral("%1 is not a folder").arg(staging));

    const QString markerPath = staging + QLatin1Char('/') + kCommitMarker;
    const Result<FileContent> marker = readWholeFile(markerPath);
    if (!marker)
        return Result<InterruptedSave>::failure(marker.error());
    if (!marker->exists) {
        // Not committed: the old files were never touched.
        if (!QDir(staging).removeRecursively())
            return Result<InterruptedSave>::failure(QStringLiteral("Cannot remove the folder %1").arg(staging));
        syncFolder(folder);
        return InterruptedSave::discarded;
    }

    const Result<QList<MarkerEntry>> entries = parseMarker(marker->bytes, markerPath);
    if (!entries)
        return Result<InterruptedSave>::failure(entries.error());
    // Every file must be the one the marker names, staged or already moved, before anything moves.
    for (const MarkerEntry& entry : entries.value()) {
        const QString staged = staging + QLatin1Char('/') + entry.name;
        const Result<bool> isStaged = entryExists(staged);
        if (!isStaged)
            return Result<InterruptedSave>::failure(isStaged.error());
        if (Status status = matchesMarker(*isStaged ? staged : folder + QLatin1Char('/') + entry.name, entry); !status)
            return Result<InterruptedSave>::failure(status.error);
    }
    if (Status status = moveStagedFiles(folder, entries.value()); !status)
        return Result<InterruptedSave>::failure(status.error);
    return InterruptedSave::completed;
}

Result<FileContent> readWholeFile(const QString& path)
{
    const Result<bool> there = entryExists(path);
    if (!there)
        return Result<FileContent>::failure(there.error());
    if (!*there)
        return FileContent{};
    if (QFileInfo(path).isDir())
        return Result<FileContent>::failure(QStringLiteral("Cannot read %1: it is a folder").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<FileContent>::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<FileContent>::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return FileContent{true, std::move(bytes)};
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
