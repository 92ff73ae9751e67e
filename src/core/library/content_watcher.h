#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <memory>

namespace tavrine {

class Clock;
class Timer;

// Watches the content folders for the files the import reads (song files, setlist files,
// the two MIDI mapping files) while the program runs, and says once when they changed.
//
// Editors save in bursts (a temporary file written, then renamed over the song; a backup
// made beside it): every event starts the quiet time, and only when it has passed is the
// listing compared with the last one, so a burst becomes one change, and an event for a
// file the import does not read (a swap file) becomes none. A file replaced by a rename is
// no longer the watched file: its path is watched again after each quiet time.
//
// Where a folder cannot be watched (the system's watch limit, a network mount), the log
// says so once per folder; its changes then come in with the next Sync.
class ContentWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuietTime{300};

    explicit ContentWatcher(Clock& clock, QObject* parent = nullptr);
    ~ContentWatcher() override;

    // Watches these content folders from now on, with their "Setlists" and "MIDI" folders,
    // instead of the last ones. What they hold now is the state later changes are told from.
    void setFolders(const QStringList& folders);
    const QStringList& folders() const { return m_folders; }
    // An event was seen and the quiet time runs.
    bool changePending() const;
    // The paths watched now: folders and files.
    QStringList watchedPaths() const;

Q_SIGNALS:
    // A file the import reads was added, changed or removed in one of the folders.
    void contentChanged();

private:
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    using Listing = QHash<QString, FileStamp>;

    void noticeEvent();
    void noticeFileEvent(const QString& path);
    void quietTimeOver();
    // The files the import reads in the watched folders now, with their sizes and times.
    Listing currentListing() const;
    // Makes the watched paths those of the listing and its folders.
    void watchListing();
    // Says once per content folder that a path of it could not be watched.
    void reportUnwatched(const QString& path, const QString& contentFolder);

    Clock& m_clock;
    std::unique_ptr<Timer> m_quietTimer;
    QFileSystemWatcher m_watcher;
    QStringList m_folders;
    Listing m_listing;
    // A watched file itself reported a change: its stamp may not show an edit within the
    // same millisecond, so the change is told whatever the listing says.
    bool m_fileTouched = false;
    // Content folders the log already named as unwatchable.
    QSet<QString> m_reported;
};

} // namespace tavrine
