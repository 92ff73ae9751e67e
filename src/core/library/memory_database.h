#pragma once

#include "core/library/records.h"
#include "core/util/file_io.h"
#include "core/util/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tavrine {

// Every list the store holds. The import builds a whole new one and swaps it in only
// when it is complete, so a failed import never leaves a half-filled library.
struct LibraryContent {
    QList<Source> sources;
    QList<Song> songs;
    QList<NonSong> nonSongs;
    QList<Setlist> setlists;
    QList<Setlist> books;
};

// The song library: all content sources and their songs, MIDI-only entries, setlists and
// books, held in memory and persisted as five JSON files in the store folder. Queries and
// creations apply to the current source.
class MemoryDatabaseHelper {
public:
    // File names inside the store folder. Constant-initialised, so other static data (of
    // tests, say) may read them before this library's own initialisers have run.
    static constexpr QLatin1String kSourcesFile{"sources.json"};
    static constexpr QLatin1String kSongsFile{"songs.json"};
    static constexpr QLatin1String kNonSongsFile{"nonsongs.json"};
    static constexpr QLatin1String kSetlistsFile{"setlists.json"};
    static constexpr QLatin1String kBooksFile{"books.json"};

    // Fills an empty store from the legacy database and writes the store files; runs when
    // the store folder has no sources file yet.
    using LegacyMigration = std::function<Status(MemoryDatabaseHelper&)>;

    explicit MemoryDatabaseHelper(QString storeFolder);

    const QString& storeFolder() const { return m_folder; }
    void setLegacyMigration(LegacyMigration migration) { m_legacyMigration = std::move(migration); }

    // ---- set-up and persistence
    Status initDB() { return initializeDatabase(); }
    // Completes or discards an interrupted save, then loads the store files, or migrates when
    // there is no sources file. Anything at the store's paths that cannot be read (a damaged
    // file, a folder, a link loop, no permission) leaves the store empty, and every later save
    // is refused so that the damaged file stays as it is for the user to mend.
    Status initializeDatabase();
    Status saveSources();
    Status saveContent();
    // Every save replaces its files together, whole or not at all (writeFilesTogether): an
    // interruption leaves either the old library or the new one.
    Status saveAll();
    void clearContent();
    // Empty while the files loaded; otherwise why saving is refused.
    const QString& loadError() const { return m_loadError; }

    // ---- current source
    void setSource(qint64 id);
    qint64 getCurrentSourceID() const { return m_currentSourceId.value_or(-1); }
    Source getCurrentSource() const;

    // ---- sources (independent of the current source)
    QList<Source> getSources() const;
    Source getSource(qint64 id) const;
    // Each saves the sources (deleteSource: the whole library); when the save fails, memory
    // keeps what the files hold and the failure is returned.
    Result<qint64> createSource(const Source& source);
    // 1 when the source was found and changed, 0 when there is none with `id`.
    Result<int> reTargetSource(qint64 id, const QString& folder);
    Status deleteSource(qint64 id);

    // ---- queries for the current source
    Setlist getAllSongs() const;
    Setlist findSongs(const QString& text) const;
    Song getSong(qint64 id) const;
    Song getSongByFilename(const QString& baseName) const;
    QList<Book> getBooks() const;
    Setlist getBook(qint64 id) const;
    qint64 getBookID(const QString& name) const;
    QList<Setlist> getSetlists() const;
    Setlist getSetlist(qint64 id) const;
    QHash<qint64, qint64> getPCIn() const;
    QHash<qint64, qint64> getPCOut() const;
    QHash<QString, qint64> getNonSongOut() const;
    QStringList getSongsNoMidiIn() const;
    QStringList getSongsNoMidiOut() const;

    // ---- creation and update for the current source (memory only; the import saves)
    qint64 createSong(const Song& song);
    qint64 createNonSong(const NonSong& nonSong);
    qint64 createSetlist(const Setlist& setlist);
    int createSetlistItem(const SetlistItem& item);
    qint64 createBook(const QString& name);
    int createBookItem(qint64 bookId, qint64 songId, const QString& title, const QString& subtitle,
                       const QString& color, qint64 energy);
    int updateMidiReceive(const QString& baseName, const QString& text);
    int updateMidiSend(const QString& baseName, const QString& text);

    // ---- whole content, for the import and the migration
    const LibraryContent& content() const { return m_content; }
    void replaceContent(LibraryContent content);
    // Installs `content` and writes it with saveAll; when the save fails, the content held
    // before stays in memory (and the files stay as they were).
    Status replaceContentAndSave(LibraryContent content);

private:
    Status prepareFolder();
    Status refuseDamaged(const QString& error);
    Status loadFiles();
    Status saveFiles(const QList<FileToWrite>& files);
    FileToWrite sourcesFile() const;
    QList<FileToWrite> contentFiles() const;
    bool isCurrent(qint64 sourceId) const { return m_currentSourceId && *m_currentSourceId == sourceId; }
    qsizetype findSongByBaseName(const QString& baseName) const;
    void indexSongFileName(qsizetype index) const;
    const std::vector<qsizetype>& titleOrder() const;
    void buildSearchIndex() const;
    // Drops the title order, the all-songs list and the search index: the songs or the
    // current source changed.
    void songsChanged();
    void recomputeNextIds();

    QString m_folder;
    LibraryContent m_content;
    std::optional<qint64> m_currentSourceId;
    LegacyMigration m_legacyMigration;
    QString m_loadError;

    // Look-up by file base name: for every song and every "." in its file name, the text
    // before that "." with the song's source leads to the first song that has it. Built on
    // the first look-up, extended by createSong, dropped when the song list changes otherwise.
    struct BaseNameKey {
        qint64 sourceId;
        QString baseName;
        bool operator==(const BaseNameKey&) const = default;
    };
    friend size_t qHash(const BaseNameKey& key, size_t seed) { return qHashMulti(seed, key.sourceId, key.baseName); }
    mutable QHash<BaseNameKey, qsizetype> m_songByBaseName;
    mutable bool m_songIndexValid = false;

    // The current source's songs in title order (indexes into m_content.songs): what the
    // all-songs list and the search walk. Built when first needed, dropped with the search
    // index, so that the start's several look-ups of all songs sort them once.
    mutable std::vector<qsizetype> m_titleOrder;
    mutable bool m_titleOrderValid = false;
    // The all-songs list in that order, handed out as shared copies.
    mutable Setlist m_allSongs;
    mutable bool m_allSongsValid = false;

    // The search's view of the current source's songs, in title order: their lower-cased
    // titles and artists in one text, each followed by a NUL ("title\0artist\0"), so that a
    // keystroke is one scan of one text and neither sorts nor folds case again. Built on the
    // first search, dropped whenever the songs or the current source change.
    struct SearchEntry {
        qsizetype song;       // index into m_content.songs
        qsizetype start;      // where its title starts in m_searchText
        qsizetype titleSize;
        qsizetype artistSize;
    };
    mutable std::vector<SearchEntry> m_searchIndex;
    mutable QString m_searchText;
    mutable bool m_searchIndexValid = false;

    // Largest id in each list (none for an empty list), so that giving a new record an id
    // does not rescan its list.
    std::optional<qint64> m_maxSourceId;
    std::optional<qint64> m_maxSongId;
    std::optional<qint64> m_maxNonSongId;
    std::optional<qint64> m_maxSetlistId;
    std::optional<qint64> m_maxBookId;
};

} // namespace tavrine
