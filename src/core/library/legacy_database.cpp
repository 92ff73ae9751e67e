/*
 * Opens the SQLite library file, creates or upgrades its schema, and turns its rows into the
 * program's records. initDB() has to succeed before the content queries; except for getSources(),
 * these answer for the source chosen with setSource() and return an empty success while none is
 * chosen. A row travels from a Statement through rowAsJson() to the record type's fromMap(), and a
 * failure on the way comes back as a message in a Status or Result, not as a shortened list. An
 * upgrade also writes the old profile rows out as profile files and moves the source folders.
 */
#include "core/library/legacy_database.h"

#include "core/profile/profile_directory.h"
#include "core/profile/settings.h"
#include "core/util/logging.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tavrine {

const QString DatabaseHelper::kFileName = QStringLiteral("tavrine.db");

namespace {

// The schema of a new database, statement by statement.
constexpr const char* kCreateStatements[] = {
    "CREATE TABLE sources(id INTEGER PRIMARY KEY, name TEXT, dropboxFolder TEXT, localFolder TEXT)",
    "CREATE TABLE songs(id INTEGER PRIMARY KEY, sourceID INTEGER, title TEXT, artist TEXT, fileName TEXT, "
    "midiSend TEXT, midiReceive TEXT, color TEXT, energy INTEGER)",
    "CREATE TABLE nonsongs(id INTEGER PRIMARY KEY, sourceID INTEGER, title TEXT, midiSend TEXT) ",
    "CREATE TABLE setlistItems(id INTEGER PRIMARY KEY,sourceID INTEGER, setlistID INTEGER, seqNo INTEGER, "
    "type INTEGER, title TEXT, subtitle TEXT, songID INTEGER, color TEXT, energy INTEGER)",
    "CREATE TABLE setlists(id INTEGER PRIMARY KEY, sourceID INTEGER, name TEXT)",
    "CREATE TABLE books(id INTEGER PRIMARY KEY, sourceID INTEGER, name TEXT)",
    "CREATE TABLE bookItems(id INTEGER PRIMARY KEY, sourceID INTEGER, bookID INTEGER,  title TEXT,  "
    "subtitle TEXT, songID INTEGER, color TEXT, energy INTEGER)",
};

// Applied to files below version 2. The profiles table gets its new columns although upgrade()
// drops it afterwards, because migrateProfiles() reads whole profile rows in between. A version 1
// file runs this list and then kUpgradeTo3; a version 2 file runs the second alone.
constexpr const char* kUpgradeTo2[] = {
    "ALTER TABLE songs ADD COLUMN color TEXT;",
    "ALTER TABLE songs ADD COLUMN energy INTEGER;",
    "ALTER TABLE profiles ADD COLUMN chordOutput INTEGER;",
    "ALTER TABLE profiles ADD COLUMN useColorInList INTEGER;",
    "ALTER TABLE profiles ADD COLUMN useEnergyInList INTEGER;",
};

constexpr const char* kUpgradeTo3[] = {
    "ALTER TABLE setlistItems ADD COLUMN color TEXT;",
    "ALTER TABLE setlistItems ADD COLUMN energy INTEGER;",
    "ALTER TABLE bookItems ADD COLUMN color TEXT;",
    "ALTER TABLE bookItems ADD COLUMN energy INTEGER;",
};

QString sqliteMessage(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

// One prepared statement; rows are read as maps from column name to value.
class Statement {
public:
    // A failed prepare leaves m_statement null and the text in m_error. Nothing is thrown: bind()
    // and next() do nothing from then on, so a caller can prepare, bind and step and then ask ok()
    // once.
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_error = sqliteMessage(db);
    }
    // Finalizing a null statement does nothing, so this holds after a failed prepare too. It also
    // ends an unfinished read and the lock that goes with it.
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    void bind(int position, qint64 value)
    {
        if (ok() && sqlite3_bind_int64(m_statement, position, value) != SQLITE_OK)
            m_error = sqliteMessage(m_db);
    }

    // True with a row to read, false at the end or on an error (see ok()).
    bool next()
    {
        if (!ok())
            return false;
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        // Anything but a row or the normal end, for example a busy or damaged file, is kept as the
        // error, so that ok() can tell it from a finished read.
        if (result != SQLITE_DONE)
            m_error = sqliteMessage(m_db);
        return false;
    }

    // Reads the row that the last next() gave, with the column names as keys. SQLite types the
    // value and not the column, so the switch asks for the kind stored in this row: a word in an
    // INTEGER column arrives as a JSON string and not as a number.
    Json rowAsJson() const
    {
        Json row = Json::object();
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(m_statement, i);
            switch (sqlite3_column_type(m_statement, i)) {
            case SQLITE_INTEGER: row[name] = qint64(sqlite3_column_int64(m_statement, i)); break;
            case SQLITE_FLOAT: row[name] = sqlite3_column_double(m_statement, i); break;
            case SQLITE_NULL: row[name] = nullptr; break;
            default: row[name] = columnText(i).toStdString(); break;
            }
        }
        return row;
    }

    QVariantMap rowAsVariantMap() const
    {
        QVariantMap row;
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i));
            switch (sqlite3_column_type(m_statement, i)) {
            case SQLITE_INTEGER: row.insert(name, qlonglong(sqlite3_column_int64(m_statement, i))); break;
            case SQLITE_FLOAT: row.insert(name, sqlite3_column_double(m_statement, i)); break;
            case SQLITE_NULL: row.insert(name, QVariant()); break;
            default: row.insert(name, QString::fromUtf8(columnText(i))); break;
            }
        }
        return row;
    }

private:
    // Text and blobs as bytes. The length is taken from SQLite and not from a terminator, so a NUL
    // inside the value does not cut it short. The bytes are copied at once because SQLite's
    // pointer is good only until the next step or finalize.
    QByteArray columnText(int i) const
    {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(m_statement, i));
        return QByteArray(text, sqlite3_column_bytes(m_statement, i));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    QString m_error;
};

Status execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return Status::success();
    const QString error = message ? QString::fromUtf8(message) : sqliteMessage(db);
    sqlite3_free(message);
    return Status::failure(QStringLiteral("%1 (%2)").arg(error, QString::fromUtf8(sql).trimmed()));
}

// The integer in the first column of the first row. The statement is finished before
// returning: an unfinished read would lock the tables against the upgrade's changes.
Result<qint64> singleInteger(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    if (!statement.next())
        return Result<qint64>::failure(statement.ok() ? QStringLiteral("no result for %1").arg(QLatin1String(sql))
                                                      : statement.error());
    const Json row = statement.rowAsJson();
    // Both callers select a single column, so the first member of the row is the value asked for.
    // A NULL or a text value is refused here instead of being read as 0.
    if (row.empty() || !row.begin()->is_number_integer())
        return Result<qint64>::failure(QStringLiteral("no number for %1").arg(QLatin1String(sql)));
    return row.begin()->get<qint64>();
}

// Names the columns of `row` that are NULL or missing among `required`.
QString nullColumn(const Json& row, std::initializer_list<const char*> required)
{
    // Stops at the first hit in the order of `required`, so a message names one column; an empty
    // string means that nothing is missing.
    for (const char* column : required) {
        const auto it = row.find(column);
        if (it == row.end() || it->is_null())
            return QString::fromLatin1(column);
    }
    return {};
}

QString rowName(const char* table, const Json& row)
{
    const auto it = row.find("id");
    if (it != row.end() && it->is_number_integer())
        return QStringLiteral("table %1, row %2").arg(QLatin1String(table)).arg(it->get<qint64>());
    return QStringLiteral("table %1").arg(QLatin1String(table));
}

// A path from the database, taken relative to the home data directory, that stays inside
// it and does not name the program's own folders and files there.
bool isMovableFolder(const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return false;
    // Cleaning comes first so that detours show: "a/../../b" becomes "../b" and is refused, and
    // "./Profiles/" becomes "Profiles", which the list below catches.
    const QString clean = QDir::cleanPath(relative);
    if (clean == QLatin1String(".") || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return false;
    for (const char* reserved : {"Database", "Profiles", "_Dropbox", "tavrine.db"}) {
        if (clean == QLatin1String(reserved))
            return false;
    }
    return true;
}

// Reads every row of `rows` as a record of type T. A NULL in a `required` column, a row the
// record cannot take, or an SQLite error ends the reading with a message naming the row.
template <typename T>
Result<QList<T>> readRecords(Statement& rows, const char* table, std::initializer_list<const char*> required = {})
{
    using R = Result<QList<T>>;
    QList<T> records;
    while (rows.next()) {
        const Json row = rows.rowAsJson();
        if (const QString column = nullColumn(row, required); !column.isEmpty())
            return R::failure(QStringLiteral("%1: column %2 is empty (NULL)").arg(rowName(table, row), column));
        Result<T> record = T::fromMap(row);
        if (!record)
            return R::failure(QStringLiteral("%1: %2").arg(rowName(table, row), record.error()));
        records.append(std::move(record).value());
    }
    // The loop also ends on an SQLite error; without this test a read that broke off halfway would
    // pass as a shorter but complete list.
    if (!rows.ok())
        return R::failure(rows.error());
    return records;
}

// The first row of `rows` as a record of type T; nullopt when there is no row.
template <typename T>
Result<std::optional<T>> readFirstRecord(Statement& rows, const char* table)
{
    using R = Result<std::optional<T>>;
    // No row is a success with nullopt, which lets the callers tell an unknown id from a read that
    // failed.
    if (!rows.next())
        return rows.ok() ? R(std::nullopt) : R::failure(rows.error());
    const Json row = rows.rowAsJson();
    Result<T> record = T::fromMap(row);
    if (!record)
        return R::failure(QStringLiteral("%1: %2").arg(rowName(table, row), record.error()));
    return R(std::optional<T>(std::move(record).value()));
}

} // namespace

DatabaseHelper::DatabaseHelper(QString homeDirectory) : m_home(std::move(homeDirectory)) {}

// Closing a null handle does nothing. The statements in this class's methods are local and
// finalized when those return; SQLite refuses to close a connection with one still open.
DatabaseHelper::~DatabaseHelper() { sqlite3_close(m_db); }

QString DatabaseHelper::databasePath() const { return m_home + QLatin1Char('/') + kFileName; }

// Does nothing when the database is open already. After a failure the object is back in its
// unopened state, so a later call makes a fresh attempt.
Status DatabaseHelper::initDB()
{
    if (m_db)
        return Status::success();
    Status status = open();
    if (!status) {
        sqlite3_close(m_db);
        m_db = nullptr;
        m_version = 0;
        return Status::failure(QStringLiteral("The database %1 cannot be opened: %2").arg(databasePath(), status.error));
    }
    return status;
}

Status DatabaseHelper::open()
{
    QDir().mkpath(m_home);
    const QByteArray path = QFile::encodeName(databasePath());
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return Status::failure(sqliteMessage(m_db));

    // SQLite opens a file without reading it, so a file that is no database usually shows itself
    // at this first query.
    const Result<qint64> stored = singleInteger(m_db, "PRAGMA user_version");
    if (!stored)
        return Status::failure(stored.error());
    // The stored version is a signed number and may hold any value. Clamping keeps it within 0 to
    // 1048576: -3 becomes 0 and takes the path of a new file, where createTables() refuses a file
    // that has tables.
    m_version = int(std::clamp<qint64>(stored.value(), 0, 1 << 20));

    if (m_version == 0)
        return createTables();
    if (m_version < kSchemaVersion)
        return upgrade(m_version);
    // Newer files are read as they are; this program never writes that version.
    return Status::success();
}

// Creates the whole schema in one transaction, so an interruption leaves a file with no tables and
// version 0, which the next start can fill again.
Status DatabaseHelper::createTables()
{
    const Result<qint64> tables = singleInteger(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    if (!tables)
        return Status::failure(tables.error());
    // Version 0 together with tables means that the file was not just created. It is refused
    // untouched, since its layout is unknown here.
    if (tables.value() != 0)
        return Status::failure(QStringLiteral("the file holds tables but no schema version"));

    if (Status status = execute(m_db, "BEGIN"); !status)
        return status;
    for (const char* sql : kCreateStatements) {
        if (Status status = execute(m_db, sql); !status) {
            execute(m_db, "ROLLBACK");
            return status;
        }
    }
    // The version is written inside the transaction, so tables and version appear together. The
    // literal has to match kSchemaVersion here and in upgrade(): a lower one would send the file
    // through upgrade() at the next open.
    if (Status status = execute(m_db, "PRAGMA user_version = 4"); !status) {
        execute(m_db, "ROLLBACK");
        return status;
    }
    if (Status status = execute(m_db, "COMMIT"); !status) {
        // A COMMIT that fails, for instance because another connection holds a lock, can leave the
        // transaction open; the rollback ends it.
        execute(m_db, "ROLLBACK");
        return status;
    }
    m_version = kSchemaVersion;
    return Status::success();
}

// The upgrade runs in one transaction: when any step fails the file stays at its old
// version and the next start tries again. The source folders are moved only after it.
Status DatabaseHelper::upgrade(int fromVersion)
{
    if (Status status = execute(m_db, "BEGIN"); !status)
        return status;
    const auto steps = [this, fromVersion]() -> Status {
        // Version 1 runs both lists, 2 the second, and 3 neither; the profile steps below run for
        // all three.
        if (fromVersion < 2) {
            for (const char* sql : kUpgradeTo2) {
                if (Status status = execute(m_db, sql); !status)
                    return status;
            }
        }
        if (fromVersion < 3) {
            for (const char* sql : kUpgradeTo3) {
                if (Status status = execute(m_db, sql); !status)
                    return status;
            }
        }
        // Comes after the ALTER statements and before the table is dropped. The profile files lie
        // outside the transaction, so a later rollback does not take back those already written.
        if (Status status = migrateProfiles(); !status)
            return status;
        if (Status status = execute(m_db, "DROP TABLE IF EXISTS profiles;"); !status)
            return status;
        // The sources must be readable before the version changes.
        if (Result<QList<Source>> sources = getSources(); !sources)
            return Status::failure(sources.error());
        return execute(m_db, "PRAGMA user_version = 4");
    };
    if (Status status = steps(); !status) {
        execute(m_db, "ROLLBACK");
        return status;
    }
    if (Status status = execute(m_db, "COMMIT"); !status) {
        execute(m_db, "ROLLBACK");
        return status;
    }
    m_version = kSchemaVersion;
    // A rollback could not move folders back, which is why this waits for the commit.
    return moveSourceFolders();
}

Status DatabaseHelper::migrateProfiles()
{
    Statement rows(m_db, "SELECT * FROM profiles ORDER BY profileName ASC");
    const ProfileDirectory profiles(m_home + QStringLiteral("/Profiles"));
    while (rows.next()) {
        Settings profile = Settings::fromMapDB(rows.rowAsVariantMap());
        // The name becomes a file name inside the profile folder: it must not lead elsewhere.
        profile.profileName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        if (Status status = profiles.saveToFile(profile); !status)
            return status;
    }
    return rows.ok() ? Status::success() : Status::failure(rows.error());
}

// Moves the legacy source folders from the home directory into _Dropbox, keeping their relative
// names: "Band" goes to "_Dropbox/Band". A folder that cannot be moved is logged and does not fail
// the upgrade; the sources table is left as it is.
Status DatabaseHelper::moveSourceFolders()
{
    const Result<QList<Source>> sources = getSources();
    if (!sources)
        return Status::failure(sources.error());
    QDir home(m_home);
    home.mkpath(QStringLiteral("_Dropbox"));
    for (const Source& source : sources.value()) {
        if (!isMovableFolder(source.localFolder)) {
            qCWarning(lcLibrary).noquote() << "Legacy source folder not moved:" << source.localFolder;
            continue;
        }
        const QString relative = QDir::cleanPath(source.localFolder);
        // A folder that is missing or cannot be moved stays where it is.
        if (!home.rename(relative, QStringLiteral("_Dropbox/") + relative))
            qCDebug(lcLibrary).noquote() << "Legacy source folder not moved:" << relative;
    }
    return Status::success();
}

// ---- content queries ------------------------------------------------------------------

Result<QList<Source>> DatabaseHelper::getSources()
{
    // This query does not depend on a current source: upgrade() and importData() call it before
    // one is chosen.
    if (!m_db)
        return Result<QList<Source>>::failure(QStringLiteral("the database is not open"));
    // Plain byte order, so capitals sort before small letters. importData() makes the source in
    // the last row the current one.
    Statement rows(m_db, "SELECT id, name, localFolder, dropboxFolder FROM sources ORDER BY name");
    return readRecords<Source>(rows, "sources", {"id", "name", "localFolder", "dropboxFolder"});
}

// No current source gives an empty list and not an error. NOCASE folds the letters A to Z alone,
// so accented letters sort by their bytes.
Result<QList<Song>> DatabaseHelper::getAllSongs()
{
    if (!m_currentSourceId)
        return QList<Song>();
    Statement rows(m_db, "SELECT * FROM songs WHERE sourceID = ? ORDER BY title COLLATE NOCASE");
    rows.bind(1, *m_currentSourceId);
    return readRecords<Song>(rows, "songs");
}

// Returns a default Song when no source is chosen, the id is unknown or the song belongs to
// another source; a failure means that the row could not be read.
Result<Song> DatabaseHelper::getSong(qint64 id)
{
    if (!m_currentSourceId)
        return Song();
    Statement rows(m_db, "SELECT * FROM songs WHERE id = ? AND sourceID = ?");
    rows.bind(1, id);
    rows.bind(2, *m_currentSourceId);
    Result<std::optional<Song>> song = readFirstRecord<Song>(rows, "songs");
    if (!song)
        return Result<Song>::failure(song.error());
    return song->value_or(Song());
}

Result<QList<NonSong>> DatabaseHelper::getAllNonSongs()
{
    if (!m_currentSourceId)
        return QList<NonSong>();
    Statement rows(m_db, "SELECT * FROM nonsongs WHERE sourceID = ? ORDER BY title");
    rows.bind(1, *m_currentSourceId);
    return readRecords<NonSong>(rows, "nonsongs");
}

// Entries are not read. The query leaves sourceID out, so it is filled in from the current source
// after reading.
Result<QList<Setlist>> DatabaseHelper::getSetlists()
{
    if (!m_currentSourceId)
        return QList<Setlist>();
    Statement rows(m_db, "SELECT id, name FROM setlists WHERE sourceID = ? ORDER BY name COLLATE NOCASE");
    rows.bind(1, *m_currentSourceId);
    Result<QList<Setlist>> setlists = readRecords<Setlist>(rows, "setlists");
    if (setlists) {
        for (Setlist& setlist : setlists.value())
            setlist.sourceID = *m_currentSourceId;
    }
    return setlists;
}

Result<Setlist> DatabaseHelper::getSetlist(qint64 id)
{
    using R = Result<Setlist>;
    if (!m_currentSourceId)
        return Setlist();
    Statement head(m_db, "SELECT id, sourceID, name FROM setlists WHERE id = ? AND sourceID = ?");
    head.bind(1, id);
    head.bind(2, *m_currentSourceId);
    Result<std::optional<Setlist>> setlist = readFirstRecord<Setlist>(head, "setlists");
    if (!setlist)
        return R::failure(setlist.error());
    if (!setlist->has_value())
        return Setlist();

    Statement rows(m_db, "SELECT * FROM setlistItems WHERE sourceID = ? AND setlistID = ? ORDER BY seqNo");
    rows.bind(1, *m_currentSourceId);
    rows.bind(2, id);
    Result<QList<SetlistItem>> items =
        readRecords<SetlistItem>(rows, "setlistItems", {"id", "setlistID", "seqNo", "type", "songID"});
    if (!items)
        return R::failure(items.error());
    Setlist result = *setlist.value();
    result.items = std::move(items).value();
    return result;
}

Result<QList<Book>> DatabaseHelper::getBooks()
{
    if (!m_currentSourceId)
        return QList<Book>();
    Statement rows(m_db, "SELECT id, name FROM books WHERE sourceID = ? ORDER BY name COLLATE NOCASE");
    rows.bind(1, *m_currentSourceId);
    return readRecords<Book>(rows, "books");
}

// Builds a Setlist from a book: the head comes from books, and the rows of bookItems are rewritten
// with the keys of a setlist entry and passed to SetlistItem::fromMap().
Result<Setlist> DatabaseHelper::getBook(qint64 id)
{
    using R = Result<Setlist>;
    if (!m_currentSourceId)
        return Setlist();
    Statement head(m_db, "SELECT id, name FROM books WHERE id = ? AND sourceID = ?");
    head.bind(1, id);
    head.bind(2, *m_currentSourceId);
    Result<std::optional<Book>> bookRow = readFirstRecord<Book>(head, "books");
    if (!bookRow)
        return R::failure(bookRow.error());
    if (!bookRow->has_value())
        return Setlist();
    Setlist book;
    book.id = bookRow.value()->id;
    book.sourceID = *m_currentSourceId;
    book.name = bookRow.value()->name;

    Statement rows(m_db, "SELECT * FROM bookItems WHERE sourceID = ? AND bookID = ? ORDER BY title COLLATE NOCASE");
    rows.bind(1, *m_currentSourceId);
    rows.bind(2, id);
    // bookItems has no sequence column, so the entries are numbered 0, 1, 2 in the order the query
    // gives them, which is by title.
    qint64 position = 0;
    while (rows.next()) {
        const Json row = rows.rowAsJson();
        if (const QString column = nullColumn(row, {"songID"}); !column.isEmpty())
            return R::failure(QStringLiteral("%1: column %2 is empty (NULL)").arg(rowName("bookItems", row), column));
        Json entry = Json::object();
        entry["id"] = -1;
        entry["title"] = row.value("title", Json());
        entry["subtitle"] = row.value("subtitle", Json());
        entry["seqNo"] = position++;
        entry["type"] = int(ItemType::song);
        entry["songID"] = row.at("songID");
        entry["setlistID"] = book.id;
        entry["color"] = row.value("color", Json());
        entry["energy"] = row.value("energy", Json());
        Result<SetlistItem> item = SetlistItem::fromMap(entry);
        if (!item)
            return R::failure(QStringLiteral("%1: %2").arg(rowName("bookItems", row), item.error()));
        book.items.append(std::move(item).value());
    }
    if (!rows.ok())
        return R::failure(rows.error());
    return book;
}

} // namespace tavrine
