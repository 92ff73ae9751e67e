/*
 * Builds SQLite databases of several schema versions with plain SQL, starts the library store on
 * them and compares the JSON files it writes, byte for byte, with one expected result. The same
 * rows go into each version, so a difference in the output comes from the upgrade or the reading
 * of that version. `Home` holds the data directory of one test, `Sql` fills the database and looks
 * into it afterwards. An `Sql` used to prepare a database goes out of scope before the store
 * starts on it. The last two tests take the same content through `prepareStartup()` instead of
 * through the store alone.
 */
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/library/legacy_database.h"
#include "core/library/memory_database.h"
#include "core/profile/profile_directory.h"
#include "core/state/global_data_manager.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace tavrine;
using tavrine::test::strings;
using tavrine::test::readFile;
using tavrine::test::writeFile;

namespace {

// `Home::storeFiles()` looks for these names alone, so another file in the store folder does not
// show up in its result.
const QStringList kStoreFiles = test::storeFileNames();

// An open SQLite file for building and inspecting legacy databases with plain SQL.
class Sql {
public:
    // SQLite creates a missing file here but not a missing folder, so callers make the folder
    // first. Without a connection no later check would mean anything, hence the abort.
    explicit Sql(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    // `column()` finalizes its statement before it returns, so none is left open to hold up the
    // close.
    ~Sql() { sqlite3_close(m_db); }

    // Takes one or more statements in one string. A failure is printed with its SQL and returned
    // as false, which the callers turn into a test failure with `QVERIFY`.
    bool run(const QString& sql)
    {
        // SQLite allocates this text only on an error, and it must go back through
        // `sqlite3_free()`. On success it stays null, so the early return leaks nothing.
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        qWarning("SQL failed: %s: %s", qPrintable(sql), message);
        sqlite3_free(message);
        return false;
    }

    // The first column of every row.
    QStringList column(const char* sql)
    {
        // A row whose first column is NULL still adds a null string, so the size of the list is
        // the number of rows.
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        // SQL that does not compile leaves the statement null: the loop is skipped and the list is
        // empty, just as for a query without rows. `sqlite3_finalize()` accepts null.
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }

private:
    sqlite3* m_db = nullptr;
};

// The schema of each legacy version, and the same content in each.
QStringList schema(int version)
{
    // Version 2 adds color and energy to songs, and three more columns to profiles; version 3 adds
    // color and energy to setlist and book entries; version 4 drops the profiles table. Version 5
    // gets the tables of version 4 and differs only in its number.
    const bool itemColors = version >= 3;
    const bool songColors = version >= 2;
    QStringList sql{
        QStringLiteral("CREATE TABLE sources(id INTEGER PRIMARY KEY, name TEXT, dropboxFolder TEXT, localFolder TEXT)"),
        QStringLiteral("CREATE TABLE songs(id INTEGER PRIMARY KEY, sourceID INTEGER, title TEXT, artist TEXT, fileName TEXT, "
                       "midiSend TEXT, midiReceive TEXT%1)")
            .arg(songColors ? QStringLiteral(", color TEXT, energy INTEGER") : QString()),
        QStringLiteral("CREATE TABLE nonsongs(id INTEGER PRIMARY KEY, sourceID INTEGER, title TEXT, midiSend TEXT)"),
        QStringLiteral("CREATE TABLE setlistItems(id INTEGER PRIMARY KEY, sourceID INTEGER, setlistID INTEGER, seqNo INTEGER, "
                       "type INTEGER, title TEXT, subtitle TEXT, songID INTEGER%1)")
            .arg(itemColors ? QStringLiteral(", color TEXT, energy INTEGER") : QString()),
        QStringLiteral("CREATE TABLE setlists(id INTEGER PRIMARY KEY, sourceID INTEGER, name TEXT)"),
        QStringLiteral("CREATE TABLE books(id INTEGER PRIMARY KEY, sourceID INTEGER, name TEXT)"),
        QStringLiteral("CREATE TABLE bookItems(id INTEGER PRIMARY KEY, sourceID INTEGER, bookID INTEGER, title TEXT, "
                       "subtitle TEXT, songID INTEGER%1)")
            .arg(itemColors ? QStringLiteral(", color TEXT, energy INTEGER") : QString()),
    };
    // The second profile has the edge cases: a slash in its name, which cannot stand in a file
    // name, and NULL for its text size, key and source. The insert names its columns, so it fits
    // both the short and the long profiles table.
    if (version < 4) {
        sql << QStringLiteral("CREATE TABLE profiles(id INTEGER PRIMARY KEY, profileName TEXT, textSize INTEGER, "
                              "chordsBold INTEGER, midiInKeyNextSong TEXT, source INTEGER%1)")
                   .arg(songColors ? QStringLiteral(", chordOutput INTEGER, useColorInList INTEGER, useEnergyInList INTEGER")
                                   : QString());
        sql << QStringLiteral("INSERT INTO profiles(id, profileName, textSize, chordsBold, midiInKeyNextSong, source) "
                              "VALUES (1, 'Live', 30, 1, 'CC 7', 5), (2, 'Band/Practice', NULL, 0, NULL, NULL)");
    }
    // `user_version` is a number in the database header, not in a table. It is what tells the
    // migration which upgrade steps a database still needs.
    sql << QStringLiteral("PRAGMA user_version = %1").arg(version);
    return sql;
}

// Inserts into songs, setlistItems and bookItems name their columns, because later versions have
// more of them. The rows are not in the order of the result: the entries of setlist 20 come as
// seqNo 2, 0, 1 and must be written as ids 101, 102, 100. Book entries have no seqNo, so they are
// sorted by title and numbered from 0, with -1 as id and the book's id as setlistID. A NULL text
// becomes an empty string.
const QStringList kContent{
    QStringLiteral("INSERT INTO sources VALUES (6, 'Other', '/songs/other', 'Other'), (5, 'Band', '/songs/band', 'Band')"),
    QStringLiteral("INSERT INTO songs(id, sourceID, title, artist, fileName, midiSend, midiReceive) VALUES "
                   "(10, 5, 'b song', 'B', 'b song.txt', '', NULL), (11, 5, 'Alpha', 'A', 'Alpha.cho', '12', '1.5'), "
                   "(12, 5, 'charlie', NULL, 'charlie.txt', NULL, '130.3'), (13, 6, 'Elsewhere', 'E', 'Elsewhere.txt', NULL, NULL)"),
    QStringLiteral("INSERT INTO nonsongs VALUES (3, 5, 'Pause', '7'), (2, 5, 'Break', NULL)"),
    QStringLiteral("INSERT INTO setlists VALUES (20, 5, 'gig'), (21, 5, 'Acoustic'), (22, 6, 'Far')"),
    QStringLiteral("INSERT INTO setlistItems(id, sourceID, setlistID, seqNo, type, title, subtitle, songID) VALUES "
                   "(100, 5, 20, 2, 2, 'tune down', '', -1), (101, 5, 20, 0, 0, 'Alpha', 'A', 11), "
                   "(102, 5, 20, 1, 1, 'Set 2', '', -1)"),
    QStringLiteral("INSERT INTO books VALUES (30, 5, 'Ballads')"),
    QStringLiteral("INSERT INTO bookItems(id, sourceID, bookID, title, subtitle, songID) VALUES "
                   "(200, 5, 30, 'zed', NULL, 12), (201, 5, 30, 'Alpha', 'A', 11)"),
};

// What the store files hold after migrating kContent.
const QMap<QString, QByteArray> kExpected{
    {QStringLiteral("sources.json"),
     R"([{"id":5,"name":"Band","localFolder":"Band","dropboxFolder":"/songs/band"},)"
     R"({"id":6,"name":"Other","localFolder":"Other","dropboxFolder":"/songs/other"}])"},
    {QStringLiteral("songs.json"),
     R"([{"id":11,"sourceID":5,"title":"Alpha","artist":"A","color":"","energy":0,"fileName":"Alpha.cho","midiReceive":"1.5","midiSend":"12"},)"
     R"({"id":10,"sourceID":5,"title":"b song","artist":"B","color":"","energy":0,"fileName":"b song.txt","midiReceive":"","midiSend":""},)"
     R"({"id":12,"sourceID":5,"title":"charlie","artist":"","color":"","energy":0,"fileName":"charlie.txt","midiReceive":"130.3","midiSend":""},)"
     R"({"id":13,"sourceID":6,"title":"Elsewhere","artist":"E","color":"","energy":0,"fileName":"Elsewhere.txt","midiReceive":"","midiSend":""}])"},
    {QStringLiteral("nonsongs.json"),
     R"([{"id":2,"sourceID":5,"title":"Break","midiSend":""},{"id":3,"sourceID":5,"title":"Pause","midiSend":"7"}])"},
    {QStringLiteral("setlists.json"),
     R"([{"id":21,"sourceID":5,"name":"Acoustic","items":[]},)"
     R"({"id":20,"sourceID":5,"name":"gig","items":[)"
     R"({"id":101,"title":"Alpha","subtitle":"A","seqNo":0,"type":0,"songID":11,"setlistID":20,"color":"","energy":0},)"
     R"({"id":102,"title":"Set 2","subtitle":"","seqNo":1,"type":1,"songID":-1,"setlistID":20,"color":"","energy":0},)"
     R"({"id":100,"title":"tune down","subtitle":"","seqNo":2,"type":2,"songID":-1,"setlistID":20,"color":"","energy":0}]},)"
     R"({"id":22,"sourceID":6,"name":"Far","items":[]}])"},
    {QStringLiteral("books.json"),
     R"([{"id":30,"sourceID":5,"name":"Ballads","items":[)"
     R"({"id":-1,"title":"Alpha","subtitle":"A","seqNo":0,"type":0,"songID":11,"setlistID":30,"color":"","energy":0},)"
     R"({"id":-1,"title":"zed","subtitle":"","seqNo":1,"type":0,"songID":12,"setlistID":30,"color":"","energy":0}]}])"},
};

// The data directory is a subfolder of the temporary one, so a test can put files beside it that
// are outside the home directory and still vanish with it. The subfolder does not exist until
// something creates it.
class Home {
public:
    QString path() const { return m_dir.path() + QStringLiteral("/TavrineData"); }
    QString database() const { return path() + QStringLiteral("/tavrine.db"); }
    QString store() const { return path() + QStringLiteral("/Database"); }

    // The `extra` statements run last, so that they can change or add to the rows of `kContent`. A
    // failed `QVERIFY` in here marks the test as failed but returns only from this helper; the
    // calling test goes on.
    void createDatabase(int version, const QStringList& extra = {}) const
    {
        QDir().mkpath(path());
        Sql sql(database());
        for (const QString& statement : schema(version) + kContent + extra)
            QVERIFY(sql.run(statement));
    }

    // Starts a store as the program does: it migrates when there is no sources file.
    Status startStore(MemoryDatabaseHelper& store) const
    {
        // The path is copied into the callback, so it does not depend on this object. The
        // migration has to be set before `initDB()`, which is the call that runs it.
        const QString home = path();
        store.setLegacyMigration(makeLegacyMigration([home] { return home; }));
        return store.initDB();
    }

    QMap<QString, QByteArray> storeFiles() const
    {
        // Files that do not exist are left out of the map. An empty map therefore means that
        // nothing was written, and equality with `kExpected` also requires all five files to be
        // there.
        QMap<QString, QByteArray> files;
        for (const QString& name : kStoreFiles) {
            if (QFile::exists(store() + QLatin1Char('/') + name))
                files.insert(name, readFile(store() + QLatin1Char('/') + name));
        }
        return files;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Each test makes its own directory and database, so no state passes from one to the next and any
// of them can run alone.
class TestLegacyDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstInstallation();
    void migrate_data();
    void migrate();
    void keepsColorsAndEnergy();
    void foldersOutsideHomeStay();
    void requiredColumnNull_data();
    void requiredColumnNull();
    void startupReportsFailedMigration();
    void startupMigrates();
};

void TestLegacyDatabase::firstInstallation()
{
    // There is neither a database nor a data directory here. The migration must create both, with
    // empty tables at version 4, and write each store file as an empty array.
    Home home;
    MemoryDatabaseHelper store(home.store());
    const Status status = home.startStore(store);
    QVERIFY2(status.ok(), qPrintable(status.error));

    // Opening would itself create a missing database, but an empty one, so it is the table list
    // and the version below that show the start created it.
    Sql sql(home.database());
    // Ordering by rowid lists the tables as they were created, so their order is checked too. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(sql.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
             (strings({"sources", "songs", "nonsongs", "setlistItems", "setlists", "books", "bookItems"})));
    QCOMPARE(sql.column("PRAGMA user_version"), QStringList{QStringLiteral("4")});
    const QMap<QString, QByteArray> files = home.storeFiles();
    QCOMPARE(files.keys().size(), kStoreFiles.size());
    for (const QByteArray& bytes : files)
        QCOMPARE(bytes, QByteArray("[]"));
}

void TestLegacyDatabase::migrate_data()
{
    // Versions 1 to 3 go through the upgrade, which also moves profiles and folders; 4 and 5 are
    // only read.
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 3") << 3;
    QTest::newRow("version 4") << 4;
    QTest::newRow("newer version, read as it is") << 5;
}

void TestLegacyDatabase::migrate()
{
    QFETCH(int, version);
    Home home;
    home.createDatabase(version);
    // This is the local folder of source 5. Source 6 names "Other", which is not created, so one
    // run covers a folder that exists and one that does not.
    writeFile(home.path() + QStringLiteral("/Band/song.txt"), QByteArray("{title: Moved}\n"));

    MemoryDatabaseHelper store(home.store());
    const Status status = home.startStore(store);
    QVERIFY2(status.ok(), qPrintable(status.error));
    // One result fits all versions because a color or energy column that does not exist and one
    // that holds NULL both come out as "" and 0.
    QCOMPARE(home.storeFiles(), kExpected);
    QCOMPARE(store.getCurrentSourceID(), 6); // the last source migrated

    Sql sql(home.database());
    // Versions 1 to 3 are raised to 4, while 5 keeps its number: a newer database is never marked
    // as older.
    QCOMPARE(sql.column("PRAGMA user_version"), QStringList{QString::number(std::max(version, 4))});
    QVERIFY(sql.column("SELECT name FROM sqlite_master WHERE name = 'profiles'").isEmpty());

    const ProfileDirectory profiles(home.path() + QStringLiteral("/Profiles"));
    if (version < 4) {
        // The slash of "Band/Practice" has become an underscore, and further down the name stored
        // inside the profile is changed in the same way.
        QCOMPARE(profiles.getProfileNames(), (strings({"Band_Practice", "Live"})));
        const Result<Settings> live = profiles.fromFile(QStringLiteral("Live"));
        QVERIFY(live.ok());
        QCOMPARE(live->textSize, 30);
        QVERIFY(live->chordsBold);
        QCOMPARE(live->sourceId(), 5);
        QCOMPARE(live->midiInKeyNextSong, midi2Int(QStringLiteral("CC 7")));
        const Result<Settings> practice = profiles.fromFile(QStringLiteral("Band_Practice"));
        QVERIFY(practice.ok());
        QCOMPARE(practice->profileName, QStringLiteral("Band_Practice"));
        QVERIFY(!practice->chordsBold);
        // The source was NULL in the database, which reads as -1, no source.
        QCOMPARE(practice->sourceId(), -1);
        // The old local folders moved into "_Dropbox"; a missing one is skipped.
        QVERIFY(QFile::exists(home.path() + QStringLiteral("/_Dropbox/Band/song.txt")));
        QVERIFY(!QFile::exists(home.path() + QStringLiteral("/Band")));
    } else {
        // From version 4 on there is no profiles table to convert and the folders are not moved,
        // so the song stays where it was.
        QVERIFY(profiles.getProfileNames().isEmpty());
        QVERIFY(QFile::exists(home.path() + QStringLiteral("/Band/song.txt")));
    }

    // The next start loads the files and leaves the database alone.
    QVERIFY(QFile::remove(home.database()));
    // The database has just been deleted. Had this start migrated again, it would have created a
    // new one, as on a first installation, so its absence at the end proves that the store files
    // alone were used. The four songs are those of both sources together.
    MemoryDatabaseHelper again(home.store());
    QVERIFY(home.startStore(again).ok());
    QCOMPARE(again.content().songs.size(), 4);
    QVERIFY(!QFile::exists(home.database()));
}

void TestLegacyDatabase::keepsColorsAndEnergy()
{
    Home home;
    // Version 4 has the color and energy columns in all three tables; on version 1 these updates
    // would fail.
    home.createDatabase(4, {QStringLiteral("UPDATE songs SET color = 'red', energy = 3 WHERE id = 11"),
                            QStringLiteral("UPDATE setlistItems SET color = 'blue', energy = 4 WHERE id = 101"),
                            QStringLiteral("UPDATE bookItems SET color = 'green' WHERE id = 201")});
    MemoryDatabaseHelper store(home.store());
    QVERIFY(home.startStore(store).ok());

    // After the migration the current source is 6, the last one, while the rows changed above
    // belong to source 5.
    store.setSource(5);
    const Song alpha = store.getSong(11);
    QCOMPARE(alpha.color, QStringLiteral("red"));
    QCOMPARE(alpha.energy, qint64(3));
    // The text "12" in the database gives program 11, one less.
    QCOMPARE(alpha.midiSend.program, 11);
    // The first entry is row 101, which has seqNo 0, although row 100 has the lower id.
    const SetlistItem entry = store.getSetlist(20).items.first();
    QCOMPARE(entry.color, QStringLiteral("blue"));
    QCOMPARE(entry.energy, qint64(4));
    // Book entries are sorted by title, so "Alpha" from row 201 comes before "zed" from row 200.
    const SetlistItem bookEntry = store.getBook(30).items.first();
    QCOMPARE(bookEntry.color, QStringLiteral("green"));
    // Only the color of this row was set; the energy is still NULL and reads as 0.
    QCOMPARE(bookEntry.energy, qint64(0));
}

// Folder names in the database are paths relative to the home data directory: one that
// leads out of it, or names the program's own folders, is not moved.
void TestLegacyDatabase::foldersOutsideHomeStay()
{
    Home home;
    // Folders are moved only in an upgrade, so the database must be older than version 4. Source 7
    // leaves the data directory by "..", source 8 names the program's own Profiles folder, and
    // source 9 has an absolute path.
    home.createDatabase(3, {QStringLiteral("INSERT INTO sources VALUES (7, 'Escape', '/x', '../Outside'), "
                                           "(8, 'Profiles', '/y', 'Profiles'), (9, 'Absolute', '/z', '%1')")
                                .arg(home.m_dir.path() + QStringLiteral("/Absolute"))});
    writeFile(home.m_dir.path() + QStringLiteral("/Outside/keep.txt"), QByteArray("x"));
    writeFile(home.m_dir.path() + QStringLiteral("/Absolute/keep.txt"), QByteArray("x"));

    MemoryDatabaseHelper store(home.store());
    QVERIFY(home.startStore(store).ok());
    QVERIFY(QFile::exists(home.m_dir.path() + QStringLiteral("/Outside/keep.txt")));
    QVERIFY(QFile::exists(home.m_dir.path() + QStringLiteral("/Absolute/keep.txt")));
    // The upgrade writes this file itself. It would be gone from here if the folder of source 8
    // had been moved like a song folder.
    QVERIFY(QFile::exists(home.path() + QStringLiteral("/Profiles/Live.json")));
    // Neither "Band" nor "Other" exists on disk in this test, so anything found in "_Dropbox"
    // could only come from the three added sources.
    QVERIFY(QDir(home.path() + QStringLiteral("/_Dropbox")).isEmpty());
}

void TestLegacyDatabase::requiredColumnNull_data()
{
    // Each row gives SQL that puts a NULL into one required column, SQL that restores the value of
    // `kContent`, the column the error must name, and the database version after the failed start.
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("breakRow");
    QTest::addColumn<QString>("mendRow");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("versionAfter"); // an upgrade that cannot read the sources is undone

    QTest::newRow("source name") << 4 << "UPDATE sources SET name = NULL WHERE id = 5"
                                 << "UPDATE sources SET name = 'Band' WHERE id = 5" << "name" << 4;
    // The upgrade from version 3 needs the local folders to move them, so it fails halfway and the
    // database must still be version 3.
    QTest::newRow("source folder, during the upgrade")
        << 3 << "UPDATE sources SET localFolder = NULL WHERE id = 6"
        << "UPDATE sources SET localFolder = 'Other' WHERE id = 6" << "localFolder" << 3;
    QTest::newRow("entry seqNo") << 4 << "UPDATE setlistItems SET seqNo = NULL WHERE id = 101"
                                 << "UPDATE setlistItems SET seqNo = 0 WHERE id = 101" << "seqNo" << 4;
    // Entries are read after the upgrade. The upgrade from version 1 has then already succeeded
    // and stays, so the version is 4 although the migration as a whole fails.
    QTest::newRow("entry type") << 1 << "UPDATE setlistItems SET type = NULL WHERE id = 100"
                                << "UPDATE setlistItems SET type = 2 WHERE id = 100" << "type" << 4;
    QTest::newRow("book entry song") << 4 << "UPDATE bookItems SET songID = NULL WHERE id = 200"
                                     << "UPDATE bookItems SET songID = 12 WHERE id = 200" << "songID" << 4;
}

// The migration stops, says which database and column, writes nothing, refuses later saves
// in this run, and succeeds at the next start once the row is mended.
void TestLegacyDatabase::requiredColumnNull()
{
    QFETCH(int, version);
    QFETCH(QString, breakRow);
    QFETCH(QString, mendRow);
    QFETCH(QString, column);
    QFETCH(int, versionAfter);

    Home home;
    home.createDatabase(version, {breakRow});
    MemoryDatabaseHelper store(home.store());
    const Status status = home.startStore(store);
    QVERIFY(!status.ok());
    QVERIFY2(status.error.contains(home.database()) && status.error.contains(column), qPrintable(status.error));
    QVERIFY(home.storeFiles().isEmpty());
    // The content in memory must be empty as well, not just the files: nothing read before the bad
    // row may be kept.
    QVERIFY(store.content().sources.isEmpty());

    // Creating a source would normally save. A sources file written now would make the next start
    // load it instead of migrating, and the old library would never be taken over.
    store.createSource(Source{-1, QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("/new")});
    QVERIFY(home.storeFiles().isEmpty());

    {
        // The block closes this connection before the next store opens the database.
        Sql sql(home.database());
        QCOMPARE(sql.column("PRAGMA user_version"), QStringList{QString::number(versionAfter)});
        // The profiles table disappears with the upgrade, so it must still be there when the
        // upgrade was undone (version 3 left: one row) and be gone otherwise.
        QCOMPARE(sql.column("SELECT name FROM sqlite_master WHERE name = 'profiles'").size(), versionAfter < 4 ? 1 : 0);
        QVERIFY(sql.run(mendRow));
    }
    // A new store stands for the next start of the program, since the first one goes on refusing
    // saves. With the value restored the result must be complete, with no trace of the failed
    // attempt.
    MemoryDatabaseHelper next(home.store());
    const Status retried = home.startStore(next);
    QVERIFY2(retried.ok(), qPrintable(retried.error));
    QCOMPARE(home.storeFiles(), kExpected);
}

// Start-up installs the migration: a database that cannot be taken over is named in the
// start-up problems, and nothing is written in this run.
void TestLegacyDatabase::startupReportsFailedMigration()
{
    test::FakePlatform platform;
    // SQLite does not create folders, so the home directory must exist before the database is
    // opened.
    QDir().mkpath(platform.homeDirectory());
    {
        Sql sql(platform.homeDirectory() + QStringLiteral("/tavrine.db"));
        for (const QString& statement : schema(4) + kContent)
            QVERIFY(sql.run(statement));
        // The Dropbox folder of a source is required too; this column is not among the rows of
        // `requiredColumnNull_data()`.
        QVERIFY(sql.run(QStringLiteral("UPDATE sources SET dropboxFolder = NULL WHERE id = 6")));
    }
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    GlobalDataManager& globals = services.get<GlobalDataManager>();

    // This check comes first because `first()` below must not be called on an empty list.
    QVERIFY(!globals.startup().startupProblems.isEmpty());
    QVERIFY2(globals.startup().startupProblems.first().contains(platform.homeDirectory() + QStringLiteral("/tavrine.db")),
             qPrintable(globals.startup().startupProblems.first()));
    QVERIFY(globals.library().sources.isEmpty());
    globals.createSource(Source{-1, QStringLiteral("New"), QStringLiteral("New"), QStringLiteral("/new")});
    // As in `requiredColumnNull()`, a sources file left by this run would keep the next start from
    // migrating.
    QVERIFY(!QFile::exists(platform.storeDirectory() + QStringLiteral("/sources.json")));
}

// The same start-up takes a readable database over.
void TestLegacyDatabase::startupMigrates()
{
    test::FakePlatform platform;
    QDir().mkpath(platform.homeDirectory());
    {
        Sql sql(platform.homeDirectory() + QStringLiteral("/tavrine.db"));
        // Version 3 still has a profiles table, so this start also has to convert profiles; the
        // check for "Live" at the end depends on it.
        for (const QString& statement : schema(3) + kContent)
            QVERIFY(sql.run(statement));
    }
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    GlobalDataManager& globals = services.get<GlobalDataManager>();

    QVERIFY2(globals.startup().startupProblems.isEmpty(), qPrintable(globals.startup().startupProblems.join(QLatin1Char('\n'))));
    QCOMPARE(globals.library().sources.size(), 2);
    // The bytes are the same as those the store writes when `Home` starts it directly, so start-up
    // adds no changes of its own to the songs.
    QCOMPARE(readFile(platform.storeDirectory() + QStringLiteral("/songs.json")), kExpected.value(QStringLiteral("songs.json")));
    QVERIFY(globals.profiles().profileNames.contains(QStringLiteral("Live")));
}

// The test class is defined in a .cpp file, so the code moc generates for it is included below,
// where the whole class is known.
TAVRINE_TEST_GUILESS_MAIN(TestLegacyDatabase)
#include "tst_legacy_database.moc"
