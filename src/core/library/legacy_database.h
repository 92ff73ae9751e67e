#pragma once

#include "core/library/memory_database.h"
#include "core/library/records.h"
#include "core/util/result.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;

namespace tavrine {

// Reader of the legacy SQLite database "tavrine.db" in the home data directory. Opening
// creates the file with the current schema when it is absent and upgrades an older file
// (moving its profiles into profile files). Content queries answer for the current source.
//
// Every query fails with a message naming the database when a column it needs is NULL or
// of the wrong kind, so a damaged database never gives a partial library.
class DatabaseHelper {
public:
    static constexpr int kSchemaVersion = 4;
    static const QString kFileName; // "tavrine.db"

    explicit DatabaseHelper(QString homeDirectory);
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper&) = delete;
    DatabaseHelper& operator=(const DatabaseHelper&) = delete;

    QString databasePath() const;

    // Opens the database unless it is open already; creates or upgrades it as needed.
    Status initDB();
    // The schema version stored in the file (0 before initDB).
    int schemaVersion() const { return m_version; }

    void setSource(qint64 id) { m_currentSourceId = id < 0 ? std::nullopt : std::optional<qint64>(id); }
    qint64 getCurrentSourceID() const { return m_currentSourceId.value_or(-1); }

    Result<QList<Source>> getSources();
    Result<QList<Song>> getAllSongs();
    Result<Song> getSong(qint64 id);
    Result<QList<NonSong>> getAllNonSongs();
    Result<QList<Setlist>> getSetlists(); // id and name only
    Result<Setlist> getSetlist(qint64 id);
    Result<QList<Book>> getBooks();
    // The book with its entries in title order, ignoring case.
    Result<Setlist> getBook(qint64 id);

    // For tests: the open connection.
    sqlite3* connection() const { return m_db; }

private:
    Status open();
    Status createTables();
    Status upgrade(int fromVersion);
    Status migrateProfiles();
    Status moveSourceFolders();

    QString m_home;
    sqlite3* m_db = nullptr;
    int m_version = 0;
    std::optional<qint64> m_currentSourceId;
};

// Fills `store` from the legacy database and writes the five store files. Everything is read
// first: when any read fails, the store stays empty, nothing is written, and the message says
// which database and which row.
Status importData(MemoryDatabaseHelper& store, DatabaseHelper& legacy);

// The migration the store runs when it has no sources file yet, reading "tavrine.db" in the
// home data directory that `homeDirectory` gives when it runs. The returned function keeps
// the database connection open for the rest of the run.
MemoryDatabaseHelper::LegacyMigration makeLegacyMigration(std::function<QString()> homeDirectory);

} // namespace tavrine
