#include "core/library/content_import.h"

#include "core/library/kept_content.h"
#include "core/library/memory_database.h"
#include "core/library/records.h"
#include "core/library/song_file_header.h"
#include "core/library/text_lines.h"
#include "core/util/file_io.h"
#include "core/util/logging.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavrine {

namespace fs = std::filesystem;

namespace {

// ---- files and folders -------------------------------------------------------------------

fs::path nativePath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString fileNameOf(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.filename().native())); }

// The extension starts at the last "." of the name; a name whose only "." is its first
// character (a hidden file) has none.
qsizetype extensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

QString withoutExtension(const QString& name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

bool hasExtension(const QString& name, std::initializer_list<QLatin1String> extensions)
{
    const qsizetype dot = extensionDot(name);
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    for (const QLatin1String candidate : extensions) {
        if (extension.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString describe(const std::error_code& error) { return QString::fromLocal8Bit(error.message()); }

// Why the folder cannot be listed; "" when it exists, is a folder, and its entries can be read.
QString listingProblem(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("no folder is set"); // an empty path would list the working folder instead
    std::error_code error;
    fs::directory_iterator it(nativePath(folder), error);
    return error ? describe(error) : QString();
}

struct ListedFile {
    QString name; // as the file system spells it
    fs::path path;
};

// The files directly inside `folder` whose names pass `wanted`, in the order the file
// system gives them; links are followed.
template <typename Wanted>
Result<QList<ListedFile>> listFiles(const QString& folder, Wanted wanted)
{
    std::error_code error;
    fs::directory_iterator it(nativePath(folder), error);
    if (error)
        return Result<QList<ListedFile>>::failure(QStringLiteral("Cannot list %1: %2").arg(folder, describe(error)));
    QList<ListedFile> files;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const fs::path& path = it->path();
        QString name = fileNameOf(path);
        if (!wanted(name))
            continue;
        std::error_code typeError;
        if (it->is_regular_file(typeError)) // a broken link is not a file
            files.append(ListedFile{std::move(name), path});
    }
    if (error)
        return Result<QList<ListedFile>>::failure(QStringLiteral("Cannot list %1: %2").arg(folder, describe(error)));
    return files;
}

// The bytes of a listed file; a file that vanished since it was listed reads as empty,
// as a missing song file does everywhere else.
Result<QByteArray> readListedFile(const fs::path& path)
{
    const auto failure = [&path](const QString& why) {
        return Result<QByteArray>::failure(
            QStringLiteral("Cannot read %1: %2").arg(QFile::decodeName(QByteArray::fromStdString(path.native())), why));
    };
#ifdef Q_OS_UNIX
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Result<QByteArray>(QByteArray()) : failure(QString::fromLocal8Bit(std::strerror(errno)));
    QByteArray bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(qsizetype(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, qsizetype(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        const int readError = count < 0 ? errno : 0;
        ::close(fd);
        if (readError)
            return failure(QString::fromLocal8Bit(std::strerror(readError)));
        return bytes;
    }
#else
    QFile file(QFile::decodeName(QByteArray::fromStdString(path.string())));
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return failure(file.errorString());
    return file.readAll();
#endif
}

Result<QStringList> readListedLines(const fs::path& path)
{
    Result<QByteArray> bytes = readListedFile(path);
    if (!bytes)
        return Result<QStringList>::failure(bytes.error());
    return splitTextLines(bytes.value());
}

Result<QStringList> readLines(const QString& path) { return readListedLines(nativePath(path)); }

bool isFile(const QString& path)
{
    std::error_code error;
    return fs::is_regular_file(nativePath(path), error);
}

bool isFolder(const QString& path)
{
    std::error_code error;
    return fs::is_directory(nativePath(path), error);
}

// ---- one import ----------------------------------------------------------------------------

class Importer {
public:
    Importer(MemoryDatabaseHelper& library, const ImportReport& report) : m_library(library), m_report(report) {}

    Status importSource(const Source& source, const QString& homeDirectory);

private:
    void report(const QString& line) const
    {
        if (m_report)
            m_report(line);
    }
    Status importSong(const ListedFile& file);
    Status importSetlist(const ListedFile& file);
    Status importMidiSend(const QString& path);
    Status importMidiReceive(const QString& path);

    MemoryDatabaseHelper& m_library;
    const ImportReport& m_report;
};

Status Importer::importSource(const Source& source, const QString& homeDirectory)
{
    m_library.setSource(source.id);
    QDir().mkpath(homeDirectory);
    report(QStringLiteral("refreshing song database; local folder: ") + source.localFolder);

    const QString folder = source.dropboxFolder;
    QDir().mkpath(folder);
    const Result<QList<ListedFile>> songs = listFiles(folder, isSongFile);
    if (!songs)
        return Status::failure(songs.error());
    for (const ListedFile& file : songs.value()) {
        if (Status status = importSong(file); !status)
            return status;
    }

    const QString setlistFolder = folder + QLatin1Char('/') + kSetlistFolderName;
    if (isFolder(setlistFolder)) {
        report(QStringLiteral("reading setlists"));
        const Result<QList<ListedFile>> setlists = listFiles(setlistFolder, isSetlistFile);
        if (!setlists)
            return Status::failure(setlists.error());
        for (const ListedFile& file : setlists.value()) {
            if (Status status = importSetlist(file); !status)
                return status;
        }
    }

    const QString sendPath = folder + QLatin1Char('/') + kMidiFolderName + QLatin1Char('/') + kMidiSendFileName;
    if (isFile(sendPath)) {
        report(QStringLiteral("reading MidiSend.txt"));
        if (Status status = importMidiSend(sendPath); !status)
            return status;
    }
    const QString receivePath = folder + QLatin1Char('/') + kMidiFolderName + QLatin1Char('/') + kMidiReceiveFileName;
    if (isFile(receivePath)) {
        report(QStringLiteral("reading MidiReceive.txt"));
        if (Status status = importMidiReceive(receivePath); !status)
            return status;
    }
    return Status::success();
}

Status Importer::importSong(const ListedFile& file)
{
    const Result<QByteArray> bytes = readListedFile(file.path);
    if (!bytes)
        return Status::failure(bytes.error());
    const SongHeader header = readSongHeader(bytes.value());

    Song song;
    song.fileName = file.name.normalized(QString::NormalizationForm_C);
    song.title = header.title.value_or(withoutExtension(song.fileName));
    song.artist = header.artist.value_or(QString());
    song.color = header.color.value_or(QString());
    song.energy = header.energy;
    song.sortTitle = header.sortTitle.value_or(QString());
    const qint64 songId = m_library.createSong(song);

    for (const QString& bookName : header.books) {
        qint64 bookId = m_library.getBookID(bookName);
        if (bookId < 0)
            bookId = m_library.createBook(bookName);
        m_library.createBookItem(bookId, songId, song.title, song.artist, song.color, song.energy);
    }
    return Status::success();
}

// "--- text ---" is a section and "- text -" an instruction titled text.
std::optional<QStringView> between(QStringView line, QLatin1String open, QLatin1String close)
{
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return std::nullopt;
    return line.mid(open.size(), line.size() - open.size() - close.size());
}

Status Importer::importSetlist(const ListedFile& file)
{
    const Result<QStringList> lines = readListedLines(file.path);
    if (!lines)
        return Status::failure(lines.error());
    Setlist setlist;
    setlist.name = withoutExtension(file.name);
    const qint64 setlistId = m_library.createSetlist(setlist);

    qint64 seqNo = 0;
    for (const QString& rawLine : lines.value()) {
        const QString line = trimLine(rawLine).toString();
        SetlistItem item;
        item.seqNo = seqNo++;
        item.setlistID = setlistId;
        const Song song = m_library.getSongByFilename(line);
        if (song.id != -1) {
            item.type = ItemType::song;
            item.songID = song.id;
            item.title = song.title;
            item.subtitle = song.artist;
            item.color = song.color;
            item.energy = song.energy;
        } else if (const auto section = between(line, QLatin1String("--- "), QLatin1String(" ---"))) {
            item.type = ItemType::section;
            item.title = section->toString();
        } else {
            item.type = ItemType::instruction;
            const auto instruction = between(line, QLatin1String("- "), QLatin1String(" -"));
            item.title = instruction ? instruction->toString() : line;
        }
        m_library.createSetlistItem(item);
    }
    return Status::success();
}

// A mapping line "program,name": the program-change text (digits and dots) before the
// first comma, and the song's file name without extension after it, exactly as written.
struct MappingLine {
    QString program;
    QString name;
};

std::optional<MappingLine> readMappingLine(const QString& line)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < comma; ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('.') && !isAsciiDigit(c, 10))
            return std::nullopt;
    }
    return MappingLine{line.left(comma), line.mid(comma + 1)};
}

Status Importer::importMidiSend(const QString& path)
{
    const Result<QStringList> lines = readLines(path);
    if (!lines)
        return Status::failure(lines.error());
    for (const QString& line : lines.value()) {
        const std::optional<MappingLine> mapping = readMappingLine(line);
        if (!mapping)
            continue;
        if (m_library.updateMidiSend(mapping->name, mapping->program) == -2) {
            NonSong nonSong;
            nonSong.title = mapping->name;
            nonSong.midiSend = ProgramChange::fromString(mapping->program);
            m_library.createNonSong(nonSong);
        }
    }
    return Status::success();
}

Status Importer::importMidiReceive(const QString& path)
{
    const Result<QStringList> lines = readLines(path);
    if (!lines)
        return Status::failure(lines.error());
    for (const QString& line : lines.value()) {
        if (const std::optional<MappingLine> mapping = readMappingLine(line))
            m_library.updateMidiReceive(mapping->name, mapping->program);
    }
    return Status::success();
}

} // namespace

bool isSongFile(const QString& name)
{
    return hasExtension(name, {QLatin1String("txt"), QLatin1String("cho"), QLatin1String("pro"), QLatin1String("chopro"),
                               QLatin1String("chordpro")});
}

bool isSetlistFile(const QString& name) { return hasExtension(name, {QLatin1String("txt")}); }

namespace {

// What must hold before an import starts; a value ends the import with that result. The
// sources whose folders cannot be listed go to `unreadable`.
std::optional<ImportResult> checkBeforeImport(const MemoryDatabaseHelper& store, QList<UnreadableSource>& unreadable)
{
    using Outcome = ImportResult::Outcome;
    if (!store.loadError().isEmpty())
        return ImportResult{Outcome::failed, store.loadError(), {}};
    const QList<Source> sources = store.getSources();
    if (sources.isEmpty())
        return ImportResult{Outcome::noSources, {}, {}};
    for (const Source& source : sources) {
        const QString problem = listingProblem(source.dropboxFolder);
        if (problem.isEmpty())
            continue;
        qCDebug(lcLibrary) << "access failed";
        unreadable.append(UnreadableSource{source.id, source.name, source.dropboxFolder, problem});
    }
    return std::nullopt;
}

QString unreadableLine(const UnreadableSource& source)
{
    return QStringLiteral("could not access files of source \"%1\" in folder \"%2\" (%3) - its songs, setlists "
                          "and books stay as they were")
        .arg(source.name, source.folder, source.reason);
}

// The library read from the content folders, or why it could not be read.
struct BuiltLibrary {
    LibraryContent content;
    QString error;
};

// Reads every readable content folder into a library of its own; a source in `unreadable`
// keeps what `last` (the store's library) holds of it. It touches nothing but its arguments
// and the content folders, so it may run on a worker thread (`report` is then called there).
// `sources` are the store's sources in the order of import.
BuiltLibrary buildLibrary(const LibraryContent& last, const QList<Source>& sources,
                          const QList<UnreadableSource>& unreadable, const QString& storeFolder,
                          const QString& homeDirectory, const ImportReport& report)
{
    MemoryDatabaseHelper fresh(storeFolder);
    LibraryContent start;
    start.sources = last.sources;
    fresh.replaceContent(std::move(start));

    QList<qint64> kept;
    Importer importer(fresh, report);
    for (const Source& source : sources) {
        const auto problem = std::find_if(unreadable.begin(), unreadable.end(), [&source](const UnreadableSource& u) {
            return u.sourceId == source.id;
        });
        if (problem != unreadable.end()) {
            if (report)
                report(unreadableLine(*problem));
            kept.append(source.id);
            continue;
        }
        if (Status status = importer.importSource(source, homeDirectory); !status)
            return {{}, status.error};
    }
    LibraryContent content = fresh.content();
    for (qint64 sourceId : std::as_const(kept))
        keepSourceContent(last, sourceId, content);
    return {std::move(content), {}};
}

// Writes the new library; when it fails, the store keeps the library it had. When no source
// could be read there is nothing new to write.
ImportResult applyLibrary(MemoryDatabaseHelper& store, BuiltLibrary built, QList<UnreadableSource> unreadable,
                          const ImportReport& report)
{
    using Outcome = ImportResult::Outcome;
    if (!built.error.isEmpty())
        return {Outcome::failed, built.error, {}};
    if (unreadable.size() == store.getSources().size())
        return {Outcome::incomplete, {}, std::move(unreadable)};
    if (report) {
        report(QStringLiteral("done!"));
        report(QStringLiteral("saving files"));
    }
    if (Status status = store.replaceContentAndSave(std::move(built.content)); !status)
        return {Outcome::failed, status.error, {}};
    if (!unreadable.isEmpty())
        return {Outcome::incomplete, {}, std::move(unreadable)};
    return {Outcome::imported, {}, {}};
}

// Resumes its coroutine from a call posted to the application object, so after every call
// posted to that object before: the progress lines a worker posted before it finished.
struct AfterPostedCalls {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

bool sameSources(const QList<Source>& a, const QList<Source>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].toMap() != b[i].toMap())
            return false;
    }
    return true;
}

} // namespace

ImportResult refreshDatabase(MemoryDatabaseHelper& store, const QString& homeDirectory, const ImportReport& report)
{
    QList<UnreadableSource> unreadable;
    if (std::optional<ImportResult> early = checkBeforeImport(store, unreadable))
        return *early;
    // The new library is filled in a store of its own; the real one keeps the last good
    // library, and its current source, until the new one has been written.
    BuiltLibrary built = buildLibrary(store.content(), store.getSources(), unreadable, store.storeFolder(),
                                      homeDirectory, report);
    return applyLibrary(store, std::move(built), std::move(unreadable), report);
}

QCoro::Task<ImportResult> refreshDatabaseInBackground(MemoryDatabaseHelper& store, QString homeDirectory,
                                                      ImportReport report)
{
    QList<UnreadableSource> unreadable;
    if (std::optional<ImportResult> early = checkBeforeImport(store, unreadable))
        co_return *early;

    // Lines from the worker are posted to this thread in the order they come. The future may
    // already be finished when it is awaited (a quick read), so the coroutine then waits for its
    // own call posted after the last of them: none is lost. `open` is only read and written on
    // this thread.
    struct LineRelay {
        bool open = true;
        ImportReport report;
    };
    auto relay = std::make_shared<LineRelay>();
    relay->report = report;
    ImportReport fromWorker = [relay](const QString& line) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relay, line] {
                if (relay->open && relay->report)
                    relay->report(line);
            },
            Qt::QueuedConnection);
    };

    // A copy that shares its lists with the store's: the worker reads it while the store may change.
    const LibraryContent last = store.content();
    const QList<Source> sources = store.getSources();
    const QString storeFolder = store.storeFolder();
    // Named, not a temporary of the co_await expression: GCC 12 destroys such temporaries twice.
    QFuture<BuiltLibrary> reading = QtConcurrent::run([last, sources, unreadable, storeFolder, homeDirectory, fromWorker] {
        return buildLibrary(last, sources, unreadable, storeFolder, homeDirectory, fromWorker);
    });
    BuiltLibrary built = co_await reading;
    co_await AfterPostedCalls{};
    relay->open = false;

    // The sources were read before the import; a library built for other sources must not
    // replace the one the user changed meanwhile.
    if (built.error.isEmpty() && !sameSources(last.sources, store.content().sources))
        built.error = QStringLiteral("The content sources changed while the library was read");
    co_return applyLibrary(store, std::move(built), std::move(unreadable), report);
}

} // namespace tavrine
