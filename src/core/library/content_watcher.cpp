/*
 * Turns raw file system events into one signal per real change by comparing snapshots. An event
 * starts the quiet timer; when it runs out, a new listing of sizes and times replaces the old one,
 * the watched paths are matched to it, and the signal goes out if something differed. The listing
 * thus serves both as the baseline for changes and as the source of the file paths to watch, so it
 * has to be renewed before the watches are.
 */
#include "core/library/content_watcher.h"

#include "core/library/content_import.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QDir>
#include <QFileInfo>

namespace tavrine {

namespace {

QString subFolder(const QString& folder, QLatin1StringView name) { return folder + QLatin1Char('/') + name; }

// Hidden files too: the import reads every file of the folder whose name passes.
constexpr QDir::Filters kFiles = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;

} // namespace

ContentWatcher::ContentWatcher(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_quietTimer(clock.createTimer())
{
    connect(m_quietTimer.get(), &Timer::timeout, this, &ContentWatcher::quietTimeOver);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ContentWatcher::noticeEvent);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ContentWatcher::noticeFileEvent);
}

ContentWatcher::~ContentWatcher() = default;

void ContentWatcher::setFolders(const QStringList& folders)
{
    // The same list in the same order keeps the baseline and a running quiet time, so a change
    // noticed but not yet told is not lost.
    if (folders == m_folders) {
        // A folder that a Sync made since is watched from now on.
        watchListing();
        return;
    }
    m_folders = folders;
    m_listing = currentListing();
    m_fileTouched = false;
    // Pending events concern the old folders, and the listing just taken is already the new
    // baseline.
    m_quietTimer->stop();
    watchListing();
}

bool ContentWatcher::changePending() const { return m_quietTimer->isActive(); }

QStringList ContentWatcher::watchedPaths() const { return m_watcher.directories() + m_watcher.files(); }

// Events at 0, 100 and 250 ms lead to one comparison, at 300 ms.
void ContentWatcher::noticeEvent()
{
    // Not restarted by later events: a folder written to without a pause (a copy of many
    // songs) is still read every quiet time, not only once it is all done.
    if (!m_quietTimer->isActive())
        m_quietTimer->start(kQuietTime, true);
}

void ContentWatcher::noticeFileEvent(const QString& path)
{
    // A watched path outside the listing, such as a folder, only starts the quiet time; the
    // comparison then decides.
    if (m_listing.contains(path))
        m_fileTouched = true;
    noticeEvent();
}

void ContentWatcher::quietTimeOver()
{
    Listing listing = currentListing();
    const bool changed = m_fileTouched || listing != m_listing;
    // Baseline, flag and watches are all renewed before the signal, so a slot that calls
    // setFolders works on current state and nothing here overwrites its result afterwards.
    m_listing = std::move(listing);
    m_fileTouched = false;
    watchListing();
    if (changed)
        Q_EMIT contentChanged();
}

ContentWatcher::Listing ContentWatcher::currentListing() const
{
    Listing listing;
    const auto add = [&listing](const QFileInfo& file) {
        listing.insert(file.absoluteFilePath(), FileStamp{file.size(), file.lastModified()});
    };
    for (const QString& folder : m_folders) {
        if (folder.isEmpty())
            continue; // an empty path would list the working folder
        // A folder that does not exist yields no entries, so a deleted one shows up as the removal
        // of its files.
        for (const QFileInfo& file : QDir(folder).entryInfoList(kFiles)) {
            if (isSongFile(file.fileName()))
                add(file);
        }
        for (const QFileInfo& file : QDir(subFolder(folder, kSetlistFolderName)).entryInfoList(kFiles)) {
            if (isSetlistFile(file.fileName()))
                add(file);
        }
        const QString midi = subFolder(folder, kMidiFolderName);
        for (const QLatin1StringView name : {kMidiSendFileName, kMidiReceiveFileName}) {
            const QFileInfo file(subFolder(midi, name));
            if (file.isFile())
                add(file);
        }
    }
    return listing;
}

void ContentWatcher::watchListing()
{
    // Each wanted path with the content folder it belongs to, which the log names.
    QHash<QString, QString> wanted;
    for (const QString& folder : m_folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        const QString root = QDir(folder).absolutePath();
        wanted.insert(root, folder);
        // Folder watches tell of files added or removed, file watches of edits in place, so both
        // kinds are needed.
        for (const QLatin1StringView name : {kSetlistFolderName, kMidiFolderName}) {
            const QString inner = subFolder(root, name);
            if (QFileInfo(inner).isDir())
                wanted.insert(inner, folder);
        }
        // The closing slash keeps "/music/Set2/a.txt" from being taken for a file of "/music/Set".
        const QString prefix = root + QLatin1Char('/');
        for (auto it = m_listing.cbegin(); it != m_listing.cend(); ++it) {
            if (it.key().startsWith(prefix))
                wanted.insert(it.key(), folder);
        }
    }

    const QStringList watchedList = watchedPaths();
    // Only the difference is applied. The watcher drops a file by itself once it is removed or
    // renamed over, so a replaced song is wanted but not watched here and gets added again.
    const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
    QStringList gone;
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    // QFileSystemWatcher warns about an empty list, hence the check here and before addPaths.
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (!watched.contains(it.key()))
            added << it.key();
    }
    if (added.isEmpty())
        return;
    // addPaths returns the paths it could not watch.
    for (const QString& path : m_watcher.addPaths(added))
        reportUnwatched(path, wanted.value(path));
}

void ContentWatcher::reportUnwatched(const QString& path, const QString& contentFolder)
{
    // A path that vanished meanwhile is no watch problem: the next listing tells of it.
    if (!QFileInfo::exists(path) || m_reported.contains(contentFolder))
        return;
    // Kept across setFolders, so a folder that is dropped and later set again is not logged twice.
    m_reported.insert(contentFolder);
    qCWarning(lcLibrary).noquote() << QStringLiteral(
                                          "Cannot watch %1 for changes (%2): edits in the content folder %3 come in "
                                          "with the next Sync")
                                          .arg(path, QStringLiteral("watch limit reached or file system without change "
                                                                    "notices"),
                                               contentFolder);
}

} // namespace tavrine
