/*
 * Writes small content folders to a temporary directory, imports them into a real store on disk
 * and compares songs, setlists, books, MIDI mappings, progress lines and store files with what is
 * expected. A test fills folders with writeFolder, then calls start, which writes sources.json and
 * loads the store, and then import, which runs refreshDatabase and collects its lines. The failure
 * tests first make one good import, take snapshots of files and memory, cause the failure and
 * compare again. The helpers sourceLibrary and dumpContent turn a library into text for this, the
 * first without record ids, the second with them.
 */
#include "core/library/content_import.h"
#include "core/library/library_sync.h"
#include "core/library/memory_database.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace tavrine;
using tavrine::test::strings;
using tavrine::test::readFile;
using tavrine::test::writeFile;

namespace {

// Snapshots and the golden comparison both go through this list, so a store file that is not named
// in it is not compared.
const QStringList kStoreFiles = test::storeFileNames();

// A home data directory with a store and content folders of the test's making.
class Library {
public:
    // home() reads m_dir, which works here only because m_dir is declared before store and is
    // therefore constructed first.
    Library() : store(home() + QStringLiteral("/Database")) {}

    QString home() const { return m_dir.path() + QStringLiteral("/TavrineData"); }
    QString content(const QString& name) const { return m_dir.path() + QStringLiteral("/content/") + name; }

    // Writes the files of one content folder: relative path → bytes.
    void writeFolder(const QString& name, const QMap<QString, QByteArray>& files) const
    {
        // Creates the folder even when the list of files is empty.
        QDir().mkpath(content(name));
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(content(name) + QLatin1Char('/') + it.key(), it.value());
    }

    // Starts the store with these sources and loads it as the program does.
    void start(const QList<Source>& sources)
    {
        // Keeps the order of the given list, so a test can put its sources into the file in
        // another order than that of their names.
        Json array = Json::array();
        for (const Source& source : sources)
            array.push_back(source.toMap());
        // Has to be written before initDB(), which takes the sources from this file.
        writeFile(home() + QStringLiteral("/Database/sources.json"), dumpCompact(array));
        const Status status = store.initDB();
        // A failure here is recorded and leaves only this helper; the calling test function goes
        // on.
        QVERIFY2(status.ok(), qPrintable(status.error));
    }

    ImportResult import()
    {
        // Each import starts with an empty list, so a test sees the lines of its last run only.
        lines.clear();
        return refreshDatabase(store, home(), [this](const QString& line) { lines << line; });
    }

    QMap<QString, QByteArray> storeFiles() const
    {
        // Keyed by file name, so comparing two of these maps compares the bytes of each store
        // file.
        QMap<QString, QByteArray> files;
        for (const QString& name : kStoreFiles)
            files.insert(name, readFile(home() + QStringLiteral("/Database/") + name));
        return files;
    }

    // The pointer leads into the store's own list: use it before the next import, which may
    // replace that list. It is null when no song has this file name, so tests check it before use
    // where the song may be missing.
    const Song* song(const QString& fileName) const
    {
        for (const Song& song : store.content().songs) {
            if (song.fileName == fileName)
                return &song;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    MemoryDatabaseHelper store;
    QStringList lines;
};

Source source(qint64 id, const QString& name, const QString& folder)
{
    // The name also serves as localFolder, the third field, which is what the progress lines show.
    return Source{id, name, name, folder};
}

// The store's whole content as the JSON text of its five lists.
QByteArray dumpContent(const LibraryContent& content)
{
    // Works for the five different lists because each kind of record has a toMap().
    const auto array = [](const auto& list) {
        Json json = Json::array();
        for (const auto& record : list)
            json.push_back(record.toMap());
        return json;
    };
    // Json::array states that a list is meant; nlohmann's plain brace form turns into an object
    // when each element is a pair that begins with a string.
    Json all = Json::array({array(content.sources), array(content.songs), array(content.nonSongs),
                            array(content.setlists), array(content.books)});
    return dumpCompact(all);
}

QString describe(const SetlistItem& item)
{
    // Indexed by the value of ItemType, so the order has to match the enum, and a new type needs a
    // word here.
    static const char* const types[] = {"song", "section", "instruction"};
    // The type and the title are filled in by one call, so a "%1" inside a title stays as it is.
    // An entry with seqNo 2, type section and title "Set 2" gives "2 section Set 2".
    return QStringLiteral("%1 %2 %3").arg(item.seqNo).arg(QLatin1String(types[int(item.type)]), item.title);
}

// What the store holds of one source, without ids: entries name the files of their songs.
QStringList sourceLibrary(const LibraryContent& content, qint64 sourceId)
{
    // Song id to file name, for the songs of this source only. The loop over the songs fills it,
    // so that loop has to run before the setlists and books are written out. An entry whose song
    // is not in it ends in "-".
    QHash<qint64, QString> files;
    QStringList out;
    // Takes the map by value, so erasing the id leaves the record of the caller alone. Ids are
    // dropped because a new import may number the songs differently while their content stays the
    // same.
    const auto withoutId = [](Json map) {
        map.erase("id");
        return QString::fromUtf8(dumpCompact(map));
    };
    for (const Song& song : content.songs) {
        if (song.sourceID == sourceId) {
            files.insert(song.id, song.fileName);
            out << QStringLiteral("song ") + withoutId(song.toMap());
        }
    }
    for (const NonSong& nonSong : content.nonSongs) {
        if (nonSong.sourceID == sourceId)
            out << QStringLiteral("non-song ") + withoutId(nonSong.toMap());
    }
    const auto lists = [&](const QString& kind, const QList<Setlist>& all) {
        for (const Setlist& list : all) {
            if (list.sourceID != sourceId)
                continue;
            // One line for the list itself, then one for each entry, such as "  0 song Outro ->
            // Outro.cho".
            out << kind + list.name;
            for (const SetlistItem& item : list.items)
                out << QStringLiteral("  ") + describe(item) + QStringLiteral(" -> ") + files.value(item.songID, QStringLiteral("-"));
        }
    };
    lists(QStringLiteral("setlist "), content.setlists);
    lists(QStringLiteral("book "), content.books);
    return out;
}

} // namespace

// Qt Test runs the slots in the order of their declaration and feeds each one from the slot of the
// same name with "_data", if there is one. Each test builds its own Library, so none depends on
// what another left behind.
class TestContentImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goldenFolder();
    void songHeader_data();
    void songHeader();
    void setlistEntries_data();
    void setlistEntries();
    void midiMappings_data();
    void midiMappings();
    void folderListing();
    void sortTitleOrdersTheList();
    void sameBaseNameTwice();
    void progressLinesAndCurrentSource();
    void unreadableFolderKeepsItsLastImport_data();
    void unreadableFolderKeepsItsLastImport();
    void noReadableFolderChangesNothing();
    void failedReadKeepsLastLibrary();
    void failedSaveKeepsLastLibrary();
    void noSourcesChangesNothing();
    void syncLibraryRunsOnHomeDirectory();
};

// Three sources, listed out of name order in the sources file, each with one song so that
// ids do not depend on the order in which the file system lists a folder.
void TestContentImport::goldenFolder()
{
    const QString fixture = QStringLiteral(TAVRINE_TEST_DATA "/library/import");
    Library library;
    // Built by hand because source() would put the name into localFolder.
    Source alpha{1, QStringLiteral("alpha"), QString(), fixture + QStringLiteral("/alpha")}; // empty localFolder
    library.start({source(3, QStringLiteral("Gamma"), fixture + QStringLiteral("/gamma")), alpha,
                   source(2, QStringLiteral("Beta"), fixture + QStringLiteral("/beta"))});
    // Chosen before the import, to show below that the import keeps the current source.
    library.store.setSource(2);

    const ImportResult result = library.import();
    QVERIFY2(result.imported(), qPrintable(result.error));
    QCOMPARE(library.store.getCurrentSourceID(), 2);

    const QMap<QString, QByteArray> files = library.storeFiles();
    for (const QString& name : kStoreFiles) {
        // The fixture may end in a line break that the store does not write, so blanks at both
        // ends are cut from the expected text. The store's own bytes are compared untouched.
        QByteArray expected = readFile(fixture + QStringLiteral("/expected/") + name).trimmed();
        // The store holds absolute folder paths, which differ from one checkout to the next; the
        // fixtures carry a placeholder for them.
        expected.replace("@FIXTURE@", fixture.toUtf8());
        QCOMPARE(files.value(name), expected);
    }
}

void TestContentImport::songHeader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("color");
    QTest::addColumn<qint64>("energy");
    QTest::addColumn<QStringList>("books");

    // A song without a usable title gets its file name without the extension.
    const QString noTitle = QStringLiteral("Song"); // the file is "Song.txt"
    // The second line has blanks around it and a capital in its keyword, and still replaces
    // "First".
    QTest::newRow("later title wins, any case, blanks trimmed")
        << QByteArray("{title: First}\n  {Title:Second}  \n") << "Second" << "" << "" << qint64(0) << QStringList();
    QTest::newRow("short names") << QByteArray("{t: T}\n{st: S}\n") << "T" << "S" << "" << qint64(0) << QStringList();
    // Both keywords fill the same field, so the later line wins here too.
    QTest::newRow("artist then subtitle") << QByteArray("{artist: A}\n{subtitle: B}\n") << noTitle << "B" << ""
                                          << qint64(0) << QStringList();
    // If the mark stayed in the text, the first line would not begin with a brace and would lose
    // its title, as in the row "text before the brace". The carriage return must not end up in the
    // values either.
    QTest::newRow("byte-order mark and CRLF") << QByteArray("\xEF\xBB\xBF{title: Bom}\r\n{color: red}\r\n") << "Bom"
                                              << "" << "red" << qint64(0) << QStringList();
    // The bytes are an em space before the brace and a no-break space after it, so trimming has to
    // cover more than ASCII blanks.
    QTest::newRow("unicode blanks around the line") << QByteArray("\xE2\x80\x83{title: Wide}\xC2\xA0\n") << "Wide" << ""
                                                    << "" << qint64(0) << QStringList();
    QTest::newRow("blanks around the value") << QByteArray("{title:   Padded  Name   }\n") << "Padded  Name" << ""
                                             << "" << qint64(0) << QStringList();
    // Three blanks shrink to one, and that one counts as a title. Only a value with nothing in it,
    // as in the next row, falls back to the file name.
    QTest::newRow("value of blanks keeps one") << QByteArray("{title:   }\n") << " " << "" << "" << qint64(0) << QStringList();
    QTest::newRow("empty value is no title") << QByteArray("{title:}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    QTest::newRow("text before the brace") << QByteArray("x {title: No}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    // The form without a colon, tested further down, must not step in here and make ": No" the
    // title.
    QTest::newRow("blank before the colon") << QByteArray("{title : No}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    QTest::newRow("blank after the brace") << QByteArray("{ title: No}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    QTest::newRow("unknown keyword") << QByteArray("{titles: No}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    QTest::newRow("energy decimal") << QByteArray("{energy: 3}\n") << noTitle << "" << "" << qint64(3) << QStringList();
    QTest::newRow("energy signed") << QByteArray("{energy: -2}\n") << noTitle << "" << "" << qint64(-2) << QStringList();
    // 0x1F is 1 * 16 + 15 = 31.
    QTest::newRow("energy hexadecimal") << QByteArray("{energy: 0x1F}\n") << noTitle << "" << "" << qint64(31) << QStringList();
    // Read as octal this would give 8, so the number base must not be guessed from a leading zero
    // alone.
    QTest::newRow("energy leading zero is decimal") << QByteArray("{energy: 010}\n") << noTitle << "" << "" << qint64(10)
                                                    << QStringList();
    QTest::newRow("energy word") << QByteArray("{energy: high}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    QTest::newRow("energy real") << QByteArray("{energy: 2.5}\n") << noTitle << "" << "" << qint64(0) << QStringList();
    // The number is beyond the largest qint64, 9223372036854775807, and gives 0 instead of a
    // clipped value.
    QTest::newRow("energy too large") << QByteArray("{energy: 99999999999999999999}\n") << noTitle << "" << ""
                                      << qint64(0) << QStringList();
    // The last line counts even when it is no number: the 4 is not kept.
    QTest::newRow("later energy word resets") << QByteArray("{energy: 4}\n{energy: x}\n") << noTitle << "" << ""
                                              << qint64(0) << QStringList();
    // Case is ignored in the keyword but not in the name, so this gives two books: "Ballads" with
    // two entries of the song and "ballads" with one.
    QTest::newRow("same book twice, books exact")
        << QByteArray("{book: Ballads}\n{book: Ballads}\n{BOOK: ballads}\n") << noTitle << "" << "" << qint64(0)
        << QStringList{QStringLiteral("Ballads"), QStringLiteral("Ballads"), QStringLiteral("ballads")};
    // A single byte E9 is "é" in Latin-1 but incomplete in UTF-8, and becomes the replacement
    // character U+FFFD. The closing brace also ends the hex escape in this literal; a letter from
    // a to f there would be taken into it.
    QTest::newRow("malformed UTF-8 is replaced") << QByteArray("{title: Caf\xE9}\n") << QStringLiteral("Caf\uFFFD") << ""
                                                 << "" << qint64(0) << QStringList();
    // A space or a tab can stand in for the colon, and blanks around the value are dropped as in
    // the colon form.
    QTest::newRow("blank instead of the colon") << QByteArray("{title  Bramble }\n{st The Band}\n{book\tBallads}\n")
                                                << "Bramble" << "The Band" << "" << qint64(0) << QStringList{"Ballads"};
    // The first blank after the keyword separates, so the colon belongs to the value.
    QTest::newRow("blank form keeps a later colon") << QByteArray("{t Intro: slow}\n") << "Intro: slow" << "" << ""
                                                    << qint64(0) << QStringList();
    QTest::newRow("blank form needs a value") << QByteArray("{title }\n") << noTitle << "" << "" << qint64(0)
                                              << QStringList();
    // Reading stops at the new-song mark, here in its short form, in capitals and with blanks
    // inside the braces. Neither the second title, the artist nor the book "Other" reaches the
    // song.
    QTest::newRow("several songs: the first one's header")
        << QByteArray("{title: One}\n{book: Set}\n{ NS }\n{title: Two}\n{artist: B}\n{book: Other}\n") << "One" << ""
        << "" << qint64(0) << QStringList{"Set"};
    QTest::newRow("new_song spelled out") << QByteArray("{t: One}\n{new_song}\n{t: Two}\n") << "One" << "" << ""
                                          << qint64(0) << QStringList();
    QTest::newRow("empty file") << QByteArray() << noTitle << "" << "" << qint64(0) << QStringList();
}

void TestContentImport::songHeader()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, color);
    QFETCH(qint64, energy);
    QFETCH(QStringList, books);

    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Song.txt"), text}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());

    const Song* song = library.song(QStringLiteral("Song.txt"));
    // The lines below follow the pointer, and a failed QVERIFY returns before they do.
    QVERIFY(song);
    QCOMPARE(song->title, title);
    QCOMPARE(song->artist, artist);
    QCOMPARE(song->color, color);
    QCOMPARE(song->energy, energy);

    // Each book name gives one entry of the song, in the book of exactly that name.
    QStringList entries;
    // A book that holds the song twice adds its name twice, so repeated names are checked as well.
    for (const Setlist& book : library.store.content().books) {
        for (const SetlistItem& item : book.items) {
            QCOMPARE(item.songID, song->id);
            QCOMPARE(item.title, title);
            QCOMPARE(item.setlistID, book.id);
            entries << book.name;
        }
    }
    // Both lists are sorted because the order of the books in the store is not what this test is
    // about.
    entries.sort();
    books.sort();
    QCOMPARE(entries, books);
}

void TestContentImport::setlistEntries_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries"); // "seqNo type title"

    // Numbers start at 0 and an empty line takes one too: it becomes an instruction without a
    // title, number 1 here. "Outro" names no song in the folder and becomes an instruction.
    QTest::newRow("songs, sections, instructions")
        << QByteArray("Intro\n\n--- Set 2 ---\n- tune down -\nOutro\n")
        << strings({"0 song Intro", "1 instruction ", "2 section Set 2", "3 instruction tune down", "4 instruction Outro"});
    QTest::newRow("lines are trimmed") << QByteArray("  Intro \t\n\t--- A ---  \n")
                                       << strings({"0 song Intro", "1 section A"});
    // A song is found by its file name without the extension. Other case, an added extension or
    // only a part of the name all give an instruction with the text as written.
    QTest::newRow("song names are exact") << QByteArray("intro\nIntro.txt\nIntr\n")
                                          << strings({"0 instruction intro", "1 instruction Intro.txt", "2 instruction Intr"});
    // Each marker needs a blank of its own. "--- ---" has one blank for two markers and stays
    // plain text, while "---  ---" has two and gives a section with an empty title. The same goes
    // for "-  -" as an instruction.
    QTest::newRow("markers need their blanks") << QByteArray("---A---\n-A-\n--- ---\n---  ---\n-  -\n")
                                               << strings({"0 instruction ---A---", "1 instruction -A-",
                                                              "2 instruction --- ---", "3 section ", "4 instruction "});
    // Only the outer pair of dashes is taken off, so "- - Rest - -" leaves "- Rest -".
    QTest::newRow("a section is not an instruction") << QByteArray("--- Break ---\n- - Rest - -\n")
                                                     << strings({"0 section Break", "1 instruction - Rest -"});
    // The last line counts without a line end, whereas a line end at the close of a file, as in
    // the rows above, adds no empty entry.
    QTest::newRow("no line terminator at the end") << QByteArray("Intro\r\nIntro") << strings({"0 song Intro", "1 song Intro"});
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestContentImport::setlistEntries()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);

    Library library;
    // The song has no title line, so its title is "Intro", from the file name. Artist, color and
    // energy are set to values other than the defaults, so that the checks below can tell a copied
    // value from an empty one.
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Intro.txt"), QByteArray("{artist: Ann}\n{color: red}\n{energy: 2}\n")},
                                              {QStringLiteral("Setlists/Gig.txt"), text}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());

    QCOMPARE(library.store.content().setlists.size(), 1);
    // A reference into the store; it holds because nothing is imported after this.
    const Setlist& setlist = library.store.content().setlists.first();
    QCOMPARE(setlist.name, QStringLiteral("Gig"));
    QStringList actual;
    for (const SetlistItem& item : setlist.items) {
        actual << describe(item);
        // Entries get no id of their own, only that of their setlist.
        QCOMPARE(item.id, -1);
        QCOMPARE(item.setlistID, setlist.id);
        if (item.type == ItemType::song) {
            QCOMPARE(item.songID, library.song(QStringLiteral("Intro.txt"))->id);
            // A song entry carries copies of the song's fields; the song's artist appears as the
            // subtitle.
            QCOMPARE(item.subtitle, QStringLiteral("Ann"));
            QCOMPARE(item.color, QStringLiteral("red"));
            QCOMPARE(item.energy, 2);
        } else {
            // Sections and instructions belong to no song: the id is -1 and the copied fields keep
            // their defaults.
            QCOMPARE(item.songID, -1);
            QCOMPARE(item.subtitle, QString());
            QCOMPARE(item.color, QString());
            QCOMPARE(item.energy, 0);
        }
    }
    QCOMPARE(actual, entries);
}

void TestContentImport::midiMappings_data()
{
    QTest::addColumn<QByteArray>("send");
    QTest::addColumn<QByteArray>("receive");
    QTest::addColumn<QString>("songSend");
    QTest::addColumn<QString>("songReceive");
    QTest::addColumn<QStringList>("nonSongs"); // "title=program text"

    // A line is a program number, a comma and a name. A name with a song file sets that song's
    // mapping; a name without one becomes an entry of its own among the non-songs.
    QTest::newRow("song and MIDI-only entry") << QByteArray("12,Intro\n1.5,Pause Music\n") << QByteArray()
                                              << "12" << "" << strings({"Pause Music=1.5"});
    // The blank after the comma stays part of the name, so " Intro" does not match the song. The
    // line is in both files, yet gives a single entry.
    QTest::newRow("blank after the comma names no song")
        << QByteArray("5, Intro\n") << QByteArray("5, Intro\n") << "" << "" << strings({" Intro=5"});
    // The first two of three numbers are joined as 1 * 128 + 2 = 130, and the third follows after
    // the dot.
    QTest::newRow("three numbers") << QByteArray() << QByteArray("1.2.3,Intro\n") << "" << "130.3" << QStringList();
    QTest::newRow("later line wins") << QByteArray("1,Intro\n2,Intro\n") << QByteArray("3,Intro\n4,Intro\n") << "2" << "4"
                                     << QStringList();
    // The part before the comma may hold digits and dots only: an empty one, a letter or a blank
    // on either side of the number drops the line without an error.
    QTest::newRow("lines that do not match are skipped")
        << QByteArray("# comment\n,Intro\nx1,Intro\n 1,Intro\n1 ,Intro\n") << QByteArray("abc\n\n") << "" << ""
        << QStringList();
    // Dots pass as a number part, so the line is accepted, but the song's mapping still prints as
    // empty text.
    QTest::newRow("dots only is a mapping without program") << QByteArray("..,Intro\n") << QByteArray() << "" << ""
                                                            << QStringList();
    // Only the first comma separates; "Intro,live" is no song and so becomes an entry of its own.
    QTest::newRow("name is taken to the end of the line") << QByteArray("7,Intro,live\n") << QByteArray() << "" << ""
                                                          << strings({"Intro,live=7"});
}

void TestContentImport::midiMappings()
{
    QFETCH(QByteArray, send);
    QFETCH(QByteArray, receive);
    QFETCH(QString, songSend);
    QFETCH(QString, songReceive);
    QFETCH(QStringList, nonSongs);

    Library library;
    QMap<QString, QByteArray> files{{QStringLiteral("Intro.txt"), QByteArray("{title: Intro}\n")}};
    // QByteArray() is null and not merely empty, so rows that pass it leave the file out and also
    // cover a folder without it.
    if (!send.isNull())
        files.insert(QStringLiteral("MIDI/MidiSend.txt"), send);
    if (!receive.isNull())
        files.insert(QStringLiteral("MIDI/MidiReceive.txt"), receive);
    library.writeFolder(QStringLiteral("A"), files);
    // An id other than 1 shows that entries without a song really take the id of their source.
    library.start({source(4, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());

    const Song* song = library.song(QStringLiteral("Intro.txt"));
    QVERIFY(song);
    QCOMPARE(song->midiSendS(), songSend);
    QCOMPARE(song->midiReceiveS(), songReceive);
    QStringList actual;
    for (const NonSong& nonSong : library.store.content().nonSongs) {
        QCOMPARE(nonSong.sourceID, 4);
        actual << nonSong.title + QLatin1Char('=') + nonSong.midiSend.toString();
    }
    // Compared without sorting; no row expects more than one such entry.
    QCOMPARE(actual, nonSongs);
}

void TestContentImport::folderListing()
{
    Library library;
    // Song extensions count in any case. Files with another extension, with nothing before the dot
    // or in a subfolder are not songs, and a setlist has to be a .txt file, here with capitals.
    // Most files are empty, so their titles are their file names.
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Intro.CHO"), QByteArray("x\n")},
                                              {QStringLiteral("notes.md"), QByteArray("{title: Notes}\n")},
                                              {QStringLiteral("Two.ChoPro"), QByteArray()},
                                              {QStringLiteral("Three.pro"), QByteArray()},
                                              {QStringLiteral("Four.ChordPro"), QByteArray()},
                                              {QStringLiteral(".txt"), QByteArray()},
                                              {QStringLiteral("More/Inside.txt"), QByteArray()},
                                              {QStringLiteral("Setlists/Gig.TXT"), QByteArray("Intro\n")},
                                              {QStringLiteral("Setlists/Other.cho"), QByteArray("Intro\n")}});
    // A folder must not pass for a song only because its name ends in .txt.
    QDir(library.content(QStringLiteral("A"))).mkdir(QStringLiteral("Folder.txt"));
    // The target is relative to the folder of the link. A link to a file counts as a song of its
    // own, named after the link; the one below leads nowhere and is left out.
    QFile::link(QStringLiteral("Intro.CHO"), library.content(QStringLiteral("A/Linked.txt")));
    QFile::link(QStringLiteral("missing.txt"), library.content(QStringLiteral("A/Broken.txt")));
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());

    QStringList titles;
    for (const Song& song : library.store.content().songs)
        titles << song.title;
    // The file system may list a folder in any order.
    titles.sort();
    QCOMPARE(titles, (strings({"Four", "Intro", "Linked", "Three", "Two"})));
    QCOMPARE(library.store.content().setlists.size(), 1);
    QCOMPARE(library.store.content().setlists.first().name, QStringLiteral("Gig"));
    QCOMPARE(library.store.content().setlists.first().items.first().type, ItemType::song);
}

// "{sorttitle}" places a song in the list; the title shown stays its title, and a song
// without one sorts by its title.
void TestContentImport::sortTitleOrdersTheList()
{
    Library library;
    // The sort keys are Bramble, Apple, Cedar and Zulu. Sorting by the titles shown would put
    // "Aardvark" first and "The Bramble" last. The last file also uses the form without a colon.
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("a.txt"), QByteArray("{title: The Bramble}\n{sorttitle: Bramble}\n")},
                                              {QStringLiteral("b.txt"), QByteArray("{title: Apple}\n")},
                                              {QStringLiteral("c.txt"), QByteArray("{title: Cedar}\n")},
                                              {QStringLiteral("d.txt"), QByteArray("{title: Aardvark}\n{sorttitle Zulu}\n")}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());
    // start() leaves no source chosen, and getAllSongs() lists the songs of the current one.
    library.store.setSource(1);

    QStringList titles;
    for (const SetlistItem& item : library.store.getAllSongs().items)
        titles << item.title;
    QCOMPARE(titles, (strings({"Apple", "The Bramble", "Cedar", "Aardvark"})));
    QCOMPARE(library.song(QStringLiteral("a.txt"))->sortTitle, QStringLiteral("Bramble"));
    // The field stays empty instead of being filled with the title; falling back to the title is
    // left to the sorting.
    QCOMPARE(library.song(QStringLiteral("b.txt"))->sortTitle, QString());
}

// Both files become songs; a name refers to whichever was listed first.
void TestContentImport::sameBaseNameTwice()
{
    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Intro.txt"), QByteArray("{title: From txt}\n")},
                                              {QStringLiteral("Intro.cho"), QByteArray("{title: From cho}\n")},
                                              {QStringLiteral("Setlists/Gig.txt"), QByteArray("Intro\n")},
                                              {QStringLiteral("MIDI/MidiSend.txt"), QByteArray("9,Intro\n")}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());

    // Which of the two files comes first depends on the folder listing, so the test goes by
    // position and not by title.
    const QList<Song>& songs = library.store.content().songs;
    QCOMPARE(songs.size(), 2);
    const Song& first = songs.at(0);
    // The setlist and the MIDI file have to settle on the same song; the other one gets no
    // mapping.
    QCOMPARE(library.store.content().setlists.first().items.first().songID, first.id);
    QCOMPARE(first.midiSendS(), QStringLiteral("9"));
    QCOMPARE(songs.at(1).midiSendS(), QString());
}

void TestContentImport::progressLinesAndCurrentSource()
{
    Library library;
    // The files are empty but present, which is enough for their "reading" lines to appear.
    library.writeFolder(QStringLiteral("Full"), {{QStringLiteral("Setlists/S.txt"), QByteArray()},
                                                 {QStringLiteral("MIDI/MidiSend.txt"), QByteArray()},
                                                 {QStringLiteral("MIDI/MidiReceive.txt"), QByteArray()}});
    library.writeFolder(QStringLiteral("Bare"), {{QStringLiteral("Song.txt"), QByteArray()}});
    library.start({source(7, QStringLiteral("Full"), library.content(QStringLiteral("Full"))),
                   source(8, QStringLiteral("Bare"), library.content(QStringLiteral("Bare")))});
    QCOMPARE(library.store.getCurrentSourceID(), -1);

    QVERIFY(library.import().imported());
    // "Bare" comes first although it is second in the sources file: sources are taken in order of
    // their names. It has no setlists or MIDI files and so no "reading" lines, and the last two
    // lines come once for the whole run.
    QCOMPARE(library.lines, (strings({"refreshing song database; local folder: Bare",
                                         "refreshing song database; local folder: Full", "reading setlists",
                                         "reading MidiSend.txt", "reading MidiReceive.txt", "done!", "saving files"})));
    // An import does not choose a source when none was chosen before.
    QCOMPARE(library.store.getCurrentSourceID(), -1);
    QCOMPARE(library.store.content().songs.first().sourceID, 8);
}

void TestContentImport::unreadableFolderKeepsItsLastImport_data()
{
    QTest::addColumn<QString>("folder"); // relative to the test folder, or empty
    QTest::newRow("moved or deleted") << QStringLiteral("content/Gone");
    // The test itself writes this file into the folder of source A, so the path exists but cannot
    // be listed.
    QTest::newRow("a file, not a folder") << QStringLiteral("content/A/Song.txt");
    QTest::newRow("empty path") << QString();
}

// One source that cannot be read keeps its songs, setlists and books of the last import;
// the others are imported.
void TestContentImport::unreadableFolderKeepsItsLastImport()
{
    QFETCH(QString, folder);
    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Song.txt"), QByteArray("{title: One}\n")}});
    // Holds one of each kind that an import can produce: songs, a setlist with a section, a book,
    // both MIDI files and a name without a song.
    library.writeFolder(QStringLiteral("B"), {{QStringLiteral("Intro.txt"), QByteArray("{title: Intro}\n{book: Ballads}\n")},
                                              {QStringLiteral("Outro.cho"), QByteArray("{title: Outro}\n{book: Ballads}\n")},
                                              {QStringLiteral("Setlists/Gig.txt"), QByteArray("Outro\n--- Set 2 ---\nIntro\n")},
                                              {QStringLiteral("MIDI/MidiSend.txt"), QByteArray("12,Intro\n3,Pause Music\n")},
                                              {QStringLiteral("MIDI/MidiReceive.txt"), QByteArray("5,Outro\n")}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A"))),
                   source(2, QStringLiteral("B"), library.content(QStringLiteral("B")))});
    QVERIFY(library.import().imported());
    // Taken without ids, since the song added to A below may shift the ids of B's songs.
    const QStringList lastOfB = sourceLibrary(library.store.content(), 2);
    // 2 + 1 + (1 + 3) + (1 + 2) = 10. The fixed number keeps the later comparison from passing on
    // two empty lists.
    QCOMPARE(lastOfB.size(), 10); // 2 songs, a non-song, a setlist with 3 entries, a book with 2

    // B's folder cannot be read any more; A has changed since the last import.
    const QString path = folder.isEmpty() ? QString() : library.m_dir.path() + QLatin1Char('/') + folder;
    QVERIFY(library.store.reTargetSource(2, path).ok());
    writeFile(library.content(QStringLiteral("A/New.txt")), QByteArray("{title: Two}\n"));
    library.store.setSource(1);

    const ImportResult result = library.import();
    // A separate outcome, as something was imported but not everything.
    QCOMPARE(result.outcome, ImportResult::Outcome::incomplete);
    QCOMPARE(result.unreadable.size(), 1);
    QCOMPARE(result.unreadable.first().name, QStringLiteral("B"));
    QCOMPARE(result.unreadable.first().folder, path);
    // Ends at the opening bracket; the reason that follows it is not compared.
    const QString named = QStringLiteral("could not access files of source \"B\" in folder \"%1\" (").arg(path);
    // The size comes first, so at(1) is not reached on a shorter list. The joined lines are shown
    // when the check fails.
    QVERIFY2(library.lines.size() == 4 && library.lines.at(1).startsWith(named), qPrintable(library.lines.join(QLatin1Char('|'))));
    QCOMPARE(library.lines.first(), QStringLiteral("refreshing song database; local folder: A"));
    QCOMPARE(library.lines.mid(2), strings({"done!", "saving files"}));
    QVERIFY(library.song(QStringLiteral("New.txt")));
    QCOMPARE(sourceLibrary(library.store.content(), 2), lastOfB);
    QCOMPARE(library.store.getCurrentSourceID(), 1);

    // The files hold what memory holds, and the next start reads it.
    MemoryDatabaseHelper reread(library.home() + QStringLiteral("/Database"));
    QVERIFY(reread.initDB().ok());
    // Here the ids are compared too, since both sides should be the same library.
    QCOMPARE(dumpContent(reread.content()), dumpContent(library.store.content()));
    // Leaves only the row with the deleted folder: the others have no path at all or one where a
    // file exists on purpose.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".txt")))
        QVERIFY(!QFileInfo::exists(path)); // not recreated
}

void TestContentImport::noReadableFolderChangesNothing()
{
    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Song.txt"), QByteArray("{title: One}\n")}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());
    QVERIFY(library.store.reTargetSource(1, library.content(QStringLiteral("Gone"))).ok());
    // Taken after the source got its new folder, so that change is not mistaken for one made by
    // the import.
    const QMap<QString, QByteArray> filesBefore = library.storeFiles();
    const QByteArray memoryBefore = dumpContent(library.store.content());

    const ImportResult result = library.import();
    QCOMPARE(result.outcome, ImportResult::Outcome::incomplete);
    // Only the message about the folder: with nothing read, the run gets neither to "done!" nor to
    // "saving files".
    QCOMPARE(library.lines.size(), 1);
    QVERIFY(library.lines.first().startsWith(QStringLiteral("could not access files of source \"A\"")));
    QCOMPARE(library.storeFiles(), filesBefore);
    QCOMPARE(dumpContent(library.store.content()), memoryBefore);
}

// A file that exists but cannot be read ends the import; the last library stays, in the
// files and in memory.
void TestContentImport::failedReadKeepsLastLibrary()
{
#ifndef Q_OS_LINUX
    // QSKIP returns from the function, so on other systems nothing below it runs.
    QSKIP("needs a file whose read fails");
#endif
    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Song.txt"), QByteArray("{title: One}\n")}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());
    const QMap<QString, QByteArray> filesBefore = library.storeFiles();
    const QByteArray memoryBefore = dumpContent(library.store.content());

    // A good new song next to the broken file: if the import kept what it had read so far, this
    // song could show up in the store.
    writeFile(library.content(QStringLiteral("A/New.txt")), QByteArray("{title: Two}\n"));
    // Reading /proc/self/mem from its start fails with an input/output error.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), library.content(QStringLiteral("A/Broken.txt"))));
    const ImportResult result = library.import();
    QCOMPARE(result.outcome, ImportResult::Outcome::failed);
    // The message has to name the file, so that a user can find it among many.
    QVERIFY2(result.error.contains(QLatin1String("Broken.txt")), qPrintable(result.error));
    QVERIFY(!library.lines.contains(QStringLiteral("saving files")));
    QCOMPARE(library.storeFiles(), filesBefore);
    QCOMPARE(dumpContent(library.store.content()), memoryBefore);

    // Later saves write the last good library, never a partial one.
    QVERIFY(library.store.saveContent().ok());
    QCOMPARE(library.storeFiles(), filesBefore);
}

void TestContentImport::failedSaveKeepsLastLibrary()
{
    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Song.txt"), QByteArray("{title: One}\n")}});
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});
    QVERIFY(library.import().imported());
    const QByteArray memoryBefore = dumpContent(library.store.content());

    // The last of the five files cannot be written: a folder stands in its way.
    const QString books = library.home() + QStringLiteral("/Database/books.json");
    QVERIFY(QFile::remove(books));
    // A file cannot be put in place of a folder, so saving books.json fails while the other four
    // could still be written.
    QVERIFY(QDir().mkpath(books));
    // Taken with the folder already in place, so both snapshots meet the same obstacle.
    const QMap<QString, QByteArray> filesBefore = library.storeFiles();
    writeFile(library.content(QStringLiteral("A/New.txt")), QByteArray("{title: Two}\n"));

    const ImportResult result = library.import();
    QCOMPARE(result.outcome, ImportResult::Outcome::failed);
    QVERIFY2(!result.error.isEmpty(), "the failure says what went wrong");
    // The other four files must be the old ones too, although only the last one failed; a mix of
    // old and new files would not fit together.
    QCOMPARE(library.storeFiles(), filesBefore);
    QCOMPARE(dumpContent(library.store.content()), memoryBefore);
}

void TestContentImport::noSourcesChangesNothing()
{
    Library library;
    library.start({});
    const QMap<QString, QByteArray> filesBefore = library.storeFiles();
    // Having no sources is an outcome of its own and not a failure. It is reported without any
    // progress line.
    QCOMPARE(library.import().outcome, ImportResult::Outcome::noSources);
    QVERIFY(library.lines.isEmpty());
    QCOMPARE(library.storeFiles(), filesBefore);
}

// The headless sync loads the store of a home data directory and imports into its files.
void TestContentImport::syncLibraryRunsOnHomeDirectory()
{
    Library library;
    library.writeFolder(QStringLiteral("A"), {{QStringLiteral("Song.txt"), QByteArray("{title: One}\n")}});
    // Only needed to put sources.json on disk; the sync gets nothing but the path of the home
    // directory.
    library.start({source(1, QStringLiteral("A"), library.content(QStringLiteral("A")))});

    QStringList lines;
    const ImportResult result = syncLibrary(library.home(), [&lines](const QString& line) { lines << line; });
    QVERIFY2(result.imported(), qPrintable(result.error));
    QCOMPARE(lines.last(), QStringLiteral("saving files"));
    // Read from the file because the sync works on a store of its own, and library.store does not
    // see the new song.
    QVERIFY(readFile(library.home() + QStringLiteral("/Database/songs.json")).contains("\"title\":\"One\""));

    // A damaged store file is not replaced.
    writeFile(library.home() + QStringLiteral("/Database/songs.json"), QByteArray("{broken"));
    const ImportResult damaged = syncLibrary(library.home(), {});
    QCOMPARE(damaged.outcome, ImportResult::Outcome::failed);
    QVERIFY(damaged.error.contains(QLatin1String("songs.json")));
    // The damaged bytes stay exactly as they were, so the user can still repair them.
    QCOMPARE(readFile(library.home() + QStringLiteral("/Database/songs.json")), QByteArray("{broken"));
}

TAVRINE_TEST_GUILESS_MAIN(TestContentImport)
#include "tst_content_import.moc"
