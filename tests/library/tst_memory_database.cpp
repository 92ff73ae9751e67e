/*
 * Checks a library store that holds its records in memory and keeps them as compact JSON files in
 * one folder. A query answers for the current source, so tests choose one with setSource before
 * they add or look up songs. The tests of loading put files into the folder and open a second
 * helper on it, so that what they see comes from disk and not from the memory of the first. Where
 * the load fails, they go on to check that the store stays empty and refuses to save, which keeps
 * the files on disk as they were.
 */
#include "core/library/compare_special.h"
#include "core/library/memory_database.h"
#include "core/util/json.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <unistd.h>

using namespace tavrine;

namespace {

// Leaves the id and the source at their defaults; createSong files the song under the current
// source and returns the id it gave.
Song makeSong(const QString& title, const QString& fileName, const QString& artist = {})
{
    Song song;
    song.title = title;
    song.fileName = fileName;
    song.artist = artist;
    return song;
}

QStringList titlesOf(const Setlist& list)
{
    QStringList titles;
    for (const SetlistItem& item : list.items)
        titles << item.title;
    return titles;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. As init comes
// before each row, no row sees the songs or files of another.
class TestMemoryDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void compareSpecialOrder_data();
    void compareSpecialOrder();
    void noCurrentSourceAnswersEmpty();
    void allSongsSortedAndFiltered();
    void songByFilename();
    void findSongs();
    void findSongsEdges_data();
    void findSongsEdges();
    void programChangeMaps();
    void idsAndDeleteSource();
    void setlistsAndBooks();
    void filesAreCompactOrderedUtf8();
    void loadsSavedFilesAndMissingBooks();
    void damagedFileIsReportedAndKept_data();
    void damagedFileIsReportedAndKept();
    void filesAreReadEntryByEntry_data();
    void filesAreReadEntryByEntry();
    void equalArtistsAndColoursAreOneText();
    void songsReadAsTheRecordReaderReadsThem_data();
    void songsReadAsTheRecordReaderReadsThem();
    void firstStartWritesEmptyFiles();
    void interruptedSaveIsFinishedBeforeLoading_data();
    void interruptedSaveIsFinishedBeforeLoading();
    void unreadableEntryIsDamage_data();
    void unreadableEntryIsDamage();
    void temporaryFilesOfOlderSavesAreRemoved();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so the store is destroyed before the folder it writes to is deleted.
    std::unique_ptr<MemoryDatabaseHelper> m_store;
};

void TestMemoryDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The Database folder does not exist yet, so initDB has to create it and write the empty
    // files. Tests that overwrite a single file count on the others being there as empty lists.
    m_store = std::make_unique<MemoryDatabaseHelper>(m_dir->path() + QStringLiteral("/Database"));
    QVERIFY(m_store->initDB().ok());
}

void TestMemoryDatabase::compareSpecialOrder_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("sorted");
    // By code point É comes after Z. The expected order needs it compared as a plain e: apple,
    // emile, zebra.
    QTest::newRow("accents fold") << QStringList{"Zebra", "Émile", "apple"} << QStringList{"apple", "Émile", "Zebra"};
    QTest::newRow("case folds") << QStringList{"b", "A", "c"} << QStringList{"A", "b", "c"};
    QTest::newRow("prefix first") << QStringList{"Hello World", "Hello"} << QStringList{"Hello", "Hello World"};
    // By code point ß comes after all the plain letters, which would put Strasze first. The
    // expected order needs it folded to plain letters that sort before "sz", as "ss" does.
    QTest::newRow("sharp s") << QStringList{"Strasze", "Straße"} << QStringList{"Straße", "Strasze"};
}

void TestMemoryDatabase::compareSpecialOrder()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, sorted);
    // The test must be "less than zero" and not "at most zero": std::sort requires that equal
    // texts are not ordered before each other.
    std::sort(input.begin(), input.end(), [](const QString& a, const QString& b) { return compareSpecial(a, b) < 0; });
    QCOMPARE(input, sorted);
    // The key drops case and accents but keeps the space between the words.
    QCOMPARE(compareSpecialKey(QStringLiteral("Ünïcødé Ça")), QStringLiteral("unicode ca"));
}

void TestMemoryDatabase::noCurrentSourceAnswersEmpty()
{
    // With -1 as the source there is none. Each call then has its own way to say so: an empty list
    // that still has its name, an empty map, or -1 as an id or result.
    m_store->setSource(-1);
    QCOMPARE(m_store->getAllSongs().name, QStringLiteral("All Songs"));
    QVERIFY(m_store->getAllSongs().items.isEmpty());
    QVERIFY(m_store->getPCIn().isEmpty());
    QCOMPARE(m_store->createSong(makeSong(QStringLiteral("x"), QStringLiteral("x.txt"))), qint64(-1));
    QCOMPARE(m_store->getCurrentSourceID(), qint64(-1));
    QCOMPARE(m_store->getSong(1).id, qint64(-1));
    QCOMPARE(m_store->updateMidiSend(QStringLiteral("x"), QStringLiteral("1")), -1);
}

void TestMemoryDatabase::allSongsSortedAndFiltered()
{
    // No source record with this id exists; the store files songs under whatever id is set.
    m_store->setSource(1);
    m_store->createSong(makeSong(QStringLiteral("Zebra"), QStringLiteral("z.txt")));
    m_store->createSong(makeSong(QStringLiteral("Émile"), QStringLiteral("e.txt")));
    m_store->createSong(makeSong(QStringLiteral("apple"), QStringLiteral("a.txt")));
    m_store->setSource(2);
    m_store->createSong(makeSong(QStringLiteral("Other"), QStringLiteral("o.txt")));
    m_store->setSource(1);
    const Setlist all = m_store->getAllSongs();
    QCOMPARE(titlesOf(all), (QStringList{"apple", "Émile", "Zebra"}));
    // Ids follow the order of creation, not the sorted order: apple was added third. They run on
    // across sources, so "Other" in source 2 took 4, and source 1 must not find it under that id.
    QCOMPARE(all.items.first().songID, qint64(3));
    QCOMPARE(all.items.first().seqNo, qint64(-1));
    QCOMPARE(m_store->getSong(4).id, qint64(-1)); // another source's song

    // The order is kept between look-ups: it follows every change of the songs or the source.
    m_store->createSong(makeSong(QStringLiteral("mango"), QStringLiteral("m.txt")));
    m_store->createSong(makeSong(QStringLiteral("Apple"), QStringLiteral("a2.txt"))); // equal key: after "apple"
    QCOMPARE(titlesOf(m_store->getAllSongs()), (QStringList{"apple", "Apple", "Émile", "mango", "Zebra"}));
    m_store->setSource(2);
    QCOMPARE(titlesOf(m_store->getAllSongs()), QStringList{"Other"});
    // The content is copied, edited and put back as a whole. An order remembered for source 2 has
    // to be dropped at this point too, or "Other" would still be listed.
    LibraryContent content = m_store->content();
    content.songs.removeIf([](const Song& song) { return song.title == QLatin1String("Other"); });
    m_store->replaceContent(content);
    QVERIFY(m_store->getAllSongs().items.isEmpty());
    m_store->setSource(1);
    // The replacement touched only source 2, so the five songs of source 1 are all still there.
    QCOMPARE(titlesOf(m_store->getAllSongs()).size(), qsizetype(5));
    QVERIFY(m_store->deleteSource(1).ok());
    QVERIFY(m_store->getAllSongs().items.isEmpty());
}

void TestMemoryDatabase::songByFilename()
{
    // A name matches when the file name continues with a dot right after it, and the first match
    // in stored order wins. "Intro" therefore finds Intro.live.txt before Intro.cho and passes
    // over Intro2.cho, while "Intro.live" matches the longer name only. Case counts.
    m_store->setSource(1);
    m_store->createSong(makeSong(QStringLiteral("Live"), QStringLiteral("Intro.live.txt")));
    m_store->createSong(makeSong(QStringLiteral("Intro"), QStringLiteral("Intro.cho")));
    m_store->createSong(makeSong(QStringLiteral("Intro 2"), QStringLiteral("Intro2.cho")));
    QCOMPARE(m_store->getSongByFilename(QStringLiteral("Intro")).title, QStringLiteral("Live"));
    QCOMPARE(m_store->getSongByFilename(QStringLiteral("Intro2")).title, QStringLiteral("Intro 2"));
    QCOMPARE(m_store->getSongByFilename(QStringLiteral("intro")).id, qint64(-1));
    QCOMPARE(m_store->getSongByFilename(QStringLiteral("Intro.live")).title, QStringLiteral("Live"));
}

void TestMemoryDatabase::findSongs()
{
    m_store->setSource(1);
    m_store->createSong(makeSong(QStringLiteral("Let It Be"), QStringLiteral("a.txt"), QStringLiteral("The Beatles")));
    m_store->createSong(makeSong(QStringLiteral("Beast"), QStringLiteral("b.txt")));
    m_store->createSong(makeSong(QStringLiteral("Café"), QStringLiteral("c.txt")));
    // "Let It Be" is found through its artist: "bea" is in "The Beatles" but not in the title. The
    // results are in title order, so Beast comes first although it was added second.
    QCOMPARE(titlesOf(m_store->findSongs(QStringLiteral("BEA"))), (QStringList{"Beast", "Let It Be"}));
    QCOMPARE(m_store->findSongs(QStringLiteral("BEA")).name, QStringLiteral("Search Results"));
    QVERIFY(m_store->findSongs(QStringLiteral("cafe")).items.isEmpty()); // accents must match
    // An empty search text is contained in every title, so all the songs of the source are listed.
    QCOMPARE(m_store->findSongs(QString()).items.size(), qsizetype(3));
}

void TestMemoryDatabase::findSongsEdges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    // Beast matches in its title and again in "The Beasts" but is listed once. "Bee" matches as
    // well and stays out because it belongs to source 2.
    QTest::newRow("title and artist of one song count once") << QStringLiteral("be") << test::strings({"Beast", "Bell", "Bell"});
    QTest::newRow("artist only") << QStringLiteral("ringo") << test::strings({"Bell"});
    // Only the second Bell has "Trio" as its artist, so one Bell is expected and not both.
    QTest::newRow("artist of the later of two equal titles") << QStringLiteral("tri") << test::strings({"Bell"});
    // "Bell" followed directly by its artist "Ringo Be" would contain "llri". Title and artist
    // have to be kept apart in the search.
    QTest::newRow("not across title and artist") << QStringLiteral("llri") << QStringList();
    // In sorted order the artist "The Beasts" is followed by the title "Bell". Run together, the
    // two would contain "sbel".
    QTest::newRow("not across two songs") << QStringLiteral("sbel") << QStringList();
    // Zulu sorts last, so its artist is at the very end of everything that is searched.
    QTest::newRow("last artist") << QStringLiteral("zed") << test::strings({"Zulu"});
    QTest::newRow("lower-cased longer (dotted I)") << QStringLiteral("i\u0307st") << QStringList{QStringLiteral("\u0130stanbul")};
    // An "a" alone would find Beast and the song with the dotted I. The empty result shows that
    // the NUL is neither dropped nor taken as the end of the search text.
    QTest::newRow("a NUL matches nothing") << QStringLiteral("a") + QChar(0) << QStringList();
}

// Equal titles keep their order in the store; a hit in a title or an artist lists the song once.
void TestMemoryDatabase::findSongsEdges()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    m_store->setSource(1);
    m_store->createSong(makeSong(QStringLiteral("Zulu"), QStringLiteral("z.txt"), QStringLiteral("Zed")));
    m_store->createSong(makeSong(QStringLiteral("Bell"), QStringLiteral("b1.txt"), QStringLiteral("Ringo Be")));
    m_store->createSong(makeSong(QStringLiteral("Beast"), QStringLiteral("b.txt"), QStringLiteral("The Beasts")));
    m_store->createSong(makeSong(QStringLiteral("Bell"), QStringLiteral("b2.txt"), QStringLiteral("Trio")));
    m_store->createSong(makeSong(QStringLiteral("\u0130stanbul"), QStringLiteral("i.txt")));
    m_store->setSource(2);
    m_store->createSong(makeSong(QStringLiteral("Bee"), QStringLiteral("x.txt")));
    m_store->setSource(1);
    const Setlist found = m_store->findSongs(text);
    QCOMPARE(titlesOf(found), titles);
    if (text == QLatin1String("be")) {
        // The two "Bell" songs in the order they were stored.
        QCOMPARE(m_store->getSong(found.items.at(1).songID).fileName, QStringLiteral("b1.txt"));
        QCOMPARE(m_store->getSong(found.items.at(2).songID).fileName, QStringLiteral("b2.txt"));
    }
    // A song added after a search is found by the next one.
    m_store->createSong(makeSong(QStringLiteral("Bell Tower"), QStringLiteral("t.txt")));
    QVERIFY(titlesOf(m_store->findSongs(QStringLiteral("tower"))).contains(QStringLiteral("Bell Tower")));
}

void TestMemoryDatabase::programChangeMaps()
{
    m_store->setSource(1);
    m_store->createSong(makeSong(QStringLiteral("First"), QStringLiteral("First.txt")));
    m_store->createSong(makeSong(QStringLiteral("Second"), QStringLiteral("Second.txt")));
    // Both songs get the same incoming program change on purpose, so that the map below has to
    // settle a clash.
    QCOMPARE(m_store->updateMidiReceive(QStringLiteral("First"), QStringLiteral("2.5")), 1);
    QCOMPARE(m_store->updateMidiReceive(QStringLiteral("Second"), QStringLiteral("2.5")), 1);
    QCOMPARE(m_store->updateMidiSend(QStringLiteral("First"), QStringLiteral("1.2.3")), 1);
    // The two calls report an unknown song differently: -2 from updateMidiSend, -1 from
    // updateMidiReceive. From updateMidiSend, -1 is the answer when there is no current source.
    QCOMPARE(m_store->updateMidiSend(QStringLiteral("Missing"), QStringLiteral("3")), -2);
    QCOMPARE(m_store->updateMidiReceive(QStringLiteral("Missing"), QStringLiteral("3")), -1);
    NonSong pad;
    pad.title = QStringLiteral("Pad");
    pad.midiSend = ProgramChange::fromString(QStringLiteral("7"));
    m_store->createNonSong(pad);

    // The parts of a program change are written with the program counted from 1 and stored as one
    // number in base 128. "2.5" becomes 2 * 128 + 4 = 260.
    const qint64 value = 2 * 128 + 4;
    // getPCIn goes from the number to the song id, while getPCOut below goes from the song id to
    // the number.
    QCOMPARE(m_store->getPCIn().value(value), qint64(2)); // the later song wins
    // Three parts take one more step: "1.2.3" becomes (1 * 128 + 2) * 128 + 2 = 16642.
    QCOMPARE(m_store->getPCOut().value(1), qint64((1 * 128 + 2) * 128 + 2));
    QVERIFY(!m_store->getPCOut().contains(2));
    // Entries that are not songs are found by title instead of by id. "7" has no bank part, so its
    // number is simply 7 - 1 = 6.
    QCOMPARE(m_store->getNonSongOut().value(QStringLiteral("Pad")), qint64(6));
    QCOMPARE(m_store->getSongsNoMidiOut(), QStringList{QStringLiteral("Second")});
    QVERIFY(m_store->getSongsNoMidiIn().isEmpty());
}

void TestMemoryDatabase::idsAndDeleteSource()
{
    Source source;
    source.name = QStringLiteral("Band");
    // Sources, songs, books and setlists each count their ids separately from 1, as the checks
    // below show for the book and the setlist.
    const qint64 sourceId = m_store->createSource(source).value();
    QCOMPARE(sourceId, qint64(1));
    m_store->setSource(sourceId);
    // Ten neighbouring songs all have to go. A removal that skipped an entry after each one it
    // erased would leave some behind.
    for (int i = 0; i < 10; ++i)
        m_store->createSong(makeSong(QString::number(i), QString::number(i) + QStringLiteral(".txt")));
    QCOMPARE(m_store->createBook(QStringLiteral("Book")), qint64(1));
    Setlist gig;
    gig.name = QStringLiteral("Gig");
    QCOMPARE(m_store->createSetlist(gig), qint64(1));
    // Saved first, so the files hold records before the deletion. The "[]" read afterwards shows
    // that deleteSource writes the files itself, with no further call to saveContent.
    QVERIFY(m_store->saveContent().ok());

    QVERIFY(m_store->deleteSource(sourceId).ok());
    QVERIFY(m_store->content().songs.isEmpty() && m_store->content().books.isEmpty()
            && m_store->content().setlists.isEmpty() && m_store->content().sources.isEmpty());
    QCOMPARE(test::readFile(m_store->storeFolder() + QStringLiteral("/songs.json")), QByteArray("[]"));
    QCOMPARE(test::readFile(m_store->storeFolder() + QStringLiteral("/sources.json")), QByteArray("[]"));
    m_store->setSource(5);
    // With no songs left, numbering begins again at 1 and does not go on from 11.
    QCOMPARE(m_store->createSong(makeSong(QStringLiteral("x"), QStringLiteral("x.txt"))), qint64(1));
}

void TestMemoryDatabase::setlistsAndBooks()
{
    m_store->setSource(1);
    const qint64 songId = m_store->createSong(makeSong(QStringLiteral("B song"), QStringLiteral("b.txt")));
    const qint64 otherId = m_store->createSong(makeSong(QStringLiteral("a song"), QStringLiteral("a.txt")));
    Setlist setlist;
    setlist.name = QStringLiteral("zz Gig");
    const qint64 setlistId = m_store->createSetlist(setlist);
    // The same object is stored a second time under another name; the store gives each call a new
    // setlist.
    setlist.name = QStringLiteral("Acoustic");
    m_store->createSetlist(setlist);
    // Added in the order 2, 1 so that the look-up below has to sort by seqNo to return 1, 2.
    for (qint64 seqNo : {2, 1}) {
        SetlistItem item;
        item.seqNo = seqNo;
        item.setlistID = setlistId;
        item.title = QString::number(seqNo);
        QCOMPARE(m_store->createSetlistItem(item), 1);
    }
    SetlistItem orphan;
    // No setlist has the id 99, so the item is refused with -1 instead of being stored where
    // nothing could show it. A book item for an unknown book is treated alike further down.
    orphan.setlistID = 99;
    QCOMPARE(m_store->createSetlistItem(orphan), -1);

    const qint64 bookId = m_store->createBook(QStringLiteral("Hymns"));
    QCOMPARE(m_store->createBookItem(bookId, songId, QStringLiteral("B song"), {}, {}, 3), 1);
    QCOMPARE(m_store->createBookItem(bookId, otherId, QStringLiteral("a song"), {}, {}, 0), 1);
    QCOMPARE(m_store->createBookItem(42, songId, QStringLiteral("x"), {}, {}, 0), -1);

    // Setlists are listed by name and not in order of creation: Acoustic was made after "zz Gig".
    QCOMPARE(m_store->getSetlists().first().name, QStringLiteral("Acoustic"));
    QVERIFY(m_store->getSetlists().first().items.isEmpty());
    QCOMPARE(titlesOf(m_store->getSetlist(setlistId)), (QStringList{"1", "2"}));
    // The rows do not come back in the order they were added, which had "B song" first.
    QCOMPARE(titlesOf(m_store->getBook(bookId)), (QStringList{"a song", "B song"}));
    QCOMPARE(m_store->getBookID(QStringLiteral("Hymns")), bookId);
    // Book names are compared exactly, case included; -1 stands for no such book.
    QCOMPARE(m_store->getBookID(QStringLiteral("hymns")), qint64(-1));
    QCOMPARE(m_store->getBook(77).id, qint64(-1));

    // Copies handed out never change the store.
    Setlist copy = m_store->getSetlist(setlistId);
    copy.items.clear();
    QCOMPARE(m_store->getSetlist(setlistId).items.size(), qsizetype(2));
}

// Compares whole files byte by byte, so the order of the keys, the lack of spaces and the
// unescaped UTF-8 letters are all fixed here. Adding or moving a field in a record changes these
// expected texts.
void TestMemoryDatabase::filesAreCompactOrderedUtf8()
{
    Source source;
    source.name = QStringLiteral("Chöre");
    source.localFolder = source.name;
    source.dropboxFolder = QStringLiteral("/music/Chöre");
    const qint64 id = m_store->createSource(source).value();
    m_store->setSource(id);
    Song song = makeSong(QStringLiteral("Ständchen"), QStringLiteral("Ständchen.txt"), QStringLiteral("Schubert"));
    song.energy = 4;
    // Saved as "130.3": the first two parts are joined into 1 * 128 + 2 = 130, and the program
    // keeps the number it was written with.
    song.midiSend = ProgramChange::fromString(QStringLiteral("1.2.3"));
    m_store->createSong(song);
    SetlistItem item;
    item.seqNo = 1;
    item.type = ItemType::section;
    item.title = QStringLiteral("Set 1");
    // createSetlist runs as part of this assignment, so the item already belongs to a stored
    // setlist when it is added in the next statement.
    item.setlistID = m_store->createSetlist(Setlist());
    m_store->createSetlistItem(item);
    QVERIFY(m_store->saveContent().ok());

    const QString folder = m_store->storeFolder();
    QCOMPARE(test::readFile(folder + QStringLiteral("/sources.json")),
             QByteArray(R"([{"id":1,"name":"Chöre","localFolder":"Chöre","dropboxFolder":"/music/Chöre"}])"));
    QCOMPARE(test::readFile(folder + QStringLiteral("/songs.json")),
             QByteArray(R"([{"id":1,"sourceID":1,"title":"Ständchen","artist":"Schubert","color":"","energy":4,"fileName":"Ständchen.txt","midiReceive":"","midiSend":"130.3"}])"));
    QCOMPARE(test::readFile(folder + QStringLiteral("/setlists.json")),
             QByteArray(R"([{"id":1,"sourceID":1,"name":"","items":[{"id":-1,"title":"Set 1","subtitle":"","seqNo":1,"type":1,"songID":-1,"setlistID":1,"color":"","energy":0}]}])"));
    // Kinds without records are written as an empty list and not left out.
    QCOMPARE(test::readFile(folder + QStringLiteral("/books.json")), QByteArray("[]"));
    QCOMPARE(test::readFile(folder + QStringLiteral("/nonsongs.json")), QByteArray("[]"));
}

void TestMemoryDatabase::loadsSavedFilesAndMissingBooks()
{
    Source source;
    source.name = QStringLiteral("A");
    m_store->createSource(source);
    m_store->setSource(1);
    m_store->createSong(makeSong(QStringLiteral("One"), QStringLiteral("One.txt")));
    // Stored so that books.json has content before it is removed. The reloaded store must find no
    // books and still load without an error.
    m_store->createBook(QStringLiteral("Book"));
    QVERIFY(m_store->saveContent().ok());
    QFile::remove(m_store->storeFolder() + QStringLiteral("/books.json"));

    MemoryDatabaseHelper reloaded(m_store->storeFolder());
    QVERIFY(reloaded.initDB().ok());
    QCOMPARE(reloaded.content().songs.size(), qsizetype(1));
    QVERIFY(reloaded.content().books.isEmpty());
    reloaded.setSource(1);
    // Numbering goes on from the highest id that was loaded: One has 1, so Two gets 2.
    QCOMPARE(reloaded.createSong(makeSong(QStringLiteral("Two"), QStringLiteral("Two.txt"))), qint64(2));
}

void TestMemoryDatabase::damagedFileIsReportedAndKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << "songs.json" << QByteArray("[{\"id\":1,");
    QTest::newRow("not a list") << "setlists.json" << QByteArray("{\"id\":1}");
    // Only the id and the name are given; the two folder keys that a saved source carries are
    // absent.
    QTest::newRow("source without a key") << "sources.json" << QByteArray(R"([{"id":1,"name":"A"}])");
    // The fault is in an item inside a book, one level below the entry, and has to spoil the load
    // all the same.
    QTest::newRow("entry without seqNo")
        << "books.json" << QByteArray(R"([{"id":1,"sourceID":1,"name":"B","items":[{"id":-1,"type":0,"songID":1,"setlistID":1}]}])");
}

void TestMemoryDatabase::damagedFileIsReportedAndKept()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    const QString path = m_store->storeFolder() + QLatin1Char('/') + file;
    test::writeFile(path, bytes);

    // The store from init keeps its own memory, so a second helper is needed to read the damaged
    // bytes.
    MemoryDatabaseHelper damaged(m_store->storeFolder());
    const Status status = damaged.initDB();
    QVERIFY(!status.ok());
    QVERIFY2(status.error.contains(file), qPrintable(status.error));
    QVERIFY(damaged.content().songs.isEmpty());

    // Nothing is written over the damaged library, whatever the program does next.
    Source source;
    source.name = QStringLiteral("New");
    // After a failed load even adding a source is an error, so a caller learns at once that its
    // change would not be kept.
    QVERIFY(!damaged.createSource(source).ok());
    QVERIFY(!damaged.saveContent().ok());
    QCOMPARE(test::readFile(path), bytes);
}

// The store files are read entry by entry as the parser goes: what a whole-file read gave
// must hold, nested values of an entry included, and the file's own faults come before an
// entry's.
void TestMemoryDatabase::filesAreReadEntryByEntry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // after "<path>: "; empty when the file loads
    QTest::addColumn<QStringList>("read"); // song titles, or "setlist name: item titles"

    // A well-formed entry that the rows place beside a faulty one, to show which position is
    // reported and that the good song is not kept on its own.
    const QByteArray song = R"({"id":1,"sourceID":1,"title":"One","fileName":"One.txt"})";
    // The keys after an unknown nested value, and the entry after that, must still be read. Losing
    // count of the open braces or brackets would end the entry too early.
    QTest::newRow("songs with unknown nested values")
        << "songs.json"
        << QByteArray(R"([{"id":1,"sourceID":1,"title":"One","extra":{"a":[1,{"b":null}],"c":"d"},"fileName":"One.txt"},)"
                      R"({"id":2,"sourceID":1,"title":"Two","list":[[]],"fileName":"Two.txt"}])")
        << QString() << QStringList{"One", "Two"};
    // Setlists have a list within each entry, so the end of "items" must not be taken for the end
    // of the entry or of the file.
    QTest::newRow("setlists keep their items")
        << "setlists.json"
        << QByteArray(R"([{"id":1,"sourceID":1,"name":"Gig","items":[)"
                      R"({"id":1,"title":"A","seqNo":1,"type":0,"songID":1,"setlistID":1},)"
                      R"({"id":2,"title":"B","seqNo":2,"type":1,"songID":-1,"setlistID":1}]},)"
                      R"({"id":2,"sourceID":1,"name":"Empty","items":[]}])")
        << QString() << QStringList{"Gig: A B", "Empty: "};
    QTest::newRow("empty list") << "songs.json" << QByteArray(" [ ] ") << QString() << QStringList();
    // Entries are counted from 1: the good song is entry 1 and the number 7 is entry 2.
    QTest::newRow("a number as an entry")
        << "songs.json" << QByteArray("[" + song + ",7]") << "entry 2: A song is a whole number, not an object"
        << QStringList();
    QTest::newRow("a list as an entry")
        << "songs.json" << QByteArray("[" + song + ",[" + song + "]]") << "entry 2: A song is a list, not an object"
        << QStringList();
    QTest::newRow("a wrong field in the first entry")
        << "songs.json" << QByteArray(R"([{"title":5},)" + song + "]")
        << "entry 1: A song has a whole number under \"title\" where text belongs" << QStringList();
    // The 7 is a bad entry near the start, and the closing bracket of the list is absent. The
    // broken JSON is what gets reported, although the parser meets the 7 first.
    QTest::newRow("a bad entry, then broken JSON")
        << "songs.json" << QByteArray("[7," + song) << "the file is not valid JSON" << QStringList();
    QTest::newRow("text after the list") << "songs.json" << QByteArray("[] []") << "the file is not valid JSON"
                                         << QStringList();
    // The list of songs inside the object is not picked out; the outermost value itself has to be
    // the list.
    QTest::newRow("an object") << "songs.json" << QByteArray(R"({"songs":[)" + song + "]}")
                               << "the file holds an object, not a list" << QStringList();
    QTest::newRow("text") << "songs.json" << QByteArray(R"("songs")") << "the file holds text, not a list"
                          << QStringList();
}

void TestMemoryDatabase::filesAreReadEntryByEntry()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QStringList, read);
    const QString path = m_store->storeFolder() + QLatin1Char('/') + file;
    test::writeFile(path, bytes);

    MemoryDatabaseHelper store(m_store->storeFolder());
    const Status status = store.initDB();
    if (!error.isEmpty()) {
        QVERIFY(!status.ok());
        // The full stop after the expected text pins the end of the message, so a longer one that
        // merely begins the same way does not pass.
        QVERIFY2(status.error.contains(path + QStringLiteral(": ") + error + QLatin1Char('.')), qPrintable(status.error));
        // Holds also where the first entry was good: the songs read before the fault are thrown
        // away with the rest.
        QVERIFY(store.content().songs.isEmpty());
        QVERIFY(store.content().setlists.isEmpty());
        return;
    }
    QVERIFY2(status.ok(), qPrintable(status.error));
    // Songs and setlists go into one list. A row writes just one of the files and the other is
    // still the "[]" from init, so only one of the loops adds anything.
    QStringList shown;
    for (const Song& song : store.content().songs)
        shown << song.title;
    for (const Setlist& setlist : store.content().setlists)
        shown << setlist.name + QStringLiteral(": ") + titlesOf(setlist).join(QLatin1Char(' '));
    QCOMPARE(shown, read);
}

void TestMemoryDatabase::equalArtistsAndColoursAreOneText()
{
    test::writeFile(m_store->storeFolder() + QStringLiteral("/songs.json"),
                    R"([{"id":1,"sourceID":1,"title":"A","artist":"Band","color":"b","fileName":"A.txt"},)"
                    R"({"id":2,"sourceID":1,"title":"B","artist":"Other","color":"r","fileName":"B.txt"},)"
                    R"({"id":3,"sourceID":1,"title":"C","artist":"Band","color":"b","fileName":"C.txt"}])");
    MemoryDatabaseHelper store(m_store->storeFolder());
    QVERIFY(store.initDB().ok());
    const QList<Song>& songs = store.content().songs;
    QCOMPARE(songs.size(), qsizetype(3));
    QCOMPARE(songs.at(2).artist, QStringLiteral("Band"));
    // isSharedWith asks whether both strings use the same buffer, which equal text alone does not
    // give. Songs by one artist then hold the name in memory once, even with another artist's song
    // between them.
    QVERIFY(songs.at(0).artist.isSharedWith(songs.at(2).artist));
    QVERIFY(songs.at(0).color.isSharedWith(songs.at(2).color));
    // The counterpart: different names must have separate buffers.
    QVERIFY(!songs.at(0).artist.isSharedWith(songs.at(1).artist));
}

// The songs file has a reader of its own that skips the JSON value per entry; whatever a
// file holds, the songs it reads (or the fault it reports) are those of Song::fromMap.
void TestMemoryDatabase::songsReadAsTheRecordReaderReadsThem_data()
{
    QTest::addColumn<QByteArray>("entries"); // the songs file without its brackets

    QTest::newRow("every key") << QByteArray(
        R"({"id":7,"sourceID":2,"title":"Ünïcode ♪","artist":"A","color":"ff2196f3","energy":4,)"
        R"("fileName":"Ünïcode ♪.cho","midiReceive":"2.5","midiSend":" 1.2.3 "})");
    // The second entry has no keys at all, so every field has to get its default.
    QTest::newRow("keys missing") << QByteArray(R"({"title":"Bare"},{})");
    QTest::newRow("nulls read as absent")
        << QByteArray(R"({"id":null,"sourceID":null,"title":null,"energy":null,"midiReceive":null,"fileName":"n.txt"})");
    // The later value replaces the earlier one even when it is null: energy ends up as absent and
    // not as 1.
    QTest::newRow("a key twice: the last") << QByteArray(R"({"title":"First","title":"Last","energy":1,"energy":null})");
    // The title and the id inside "x" belong to the unknown value. Taking them for the song's own
    // would report a fault or overwrite a field.
    QTest::newRow("unknown keys with anything")
        << QByteArray(R"({"x":{"title":5,"y":[1,{"id":"no"}]},"title":"T","z":[[]],"w":1.5,"v":true,"u":null})");
    // The id is 2^64 - 1, which does not fit a signed 64-bit number, and the energy is 2^63 - 1,
    // the largest that does. Both readers have to agree on what becomes of them.
    QTest::newRow("large and negative numbers")
        << QByteArray(R"({"id":18446744073709551615,"sourceID":-3,"energy":9223372036854775807})");
    QTest::newRow("program changes of every shape")
        << QByteArray(R"({"midiReceive":"129","midiSend":"3.0"},{"midiReceive":"1..2","midiSend":"abc"},)"
                      R"({"midiReceive":"\u0665","midiSend":"16513"})");
    // The first entry is good, so the message has to name entry 2.
    QTest::newRow("text where a number belongs") << QByteArray(R"({"title":"A"},{"id":"1"})");
    QTest::newRow("a number where text belongs") << QByteArray(R"({"artist":3})");
    // Equal to a whole number in value but written as a decimal, which a reader working on the
    // text could take for an integer.
    QTest::newRow("a decimal number") << QByteArray(R"({"energy":1.0})");
    QTest::newRow("true as a title") << QByteArray(R"({"title":true})");
    QTest::newRow("an object as a title") << QByteArray(R"({"title":{}})");
    QTest::newRow("a list as the id") << QByteArray(R"({"id":[1]})");
    QTest::newRow("an entry that is not an object") << QByteArray(R"({"title":"A"},"B")");
    QTest::newRow("an entry that is a list") << QByteArray(R"([{"title":"A"}])");
}

void TestMemoryDatabase::songsReadAsTheRecordReaderReadsThem()
{
    QFETCH(QByteArray, entries);
    const QByteArray file = '[' + entries + ']';
    const QString path = m_store->storeFolder() + QStringLiteral("/songs.json");
    test::writeFile(path, file);

    // What the record reader makes of each entry of the file, parsed whole.
    QString expectedError;
    QList<Song> expected;
    qsizetype position = 0;
    // Builds the expected result from the same bytes by the other route: the whole file is parsed
    // to a JSON value, and Song::fromMap reads each entry. No row needs to spell out its outcome.
    for (const Json& entry : parseJson(file, nullptr)) {
        ++position;
        Result<Song> song = Song::fromMap(entry);
        if (!song) {
            expectedError = QStringLiteral("%1: entry %2: %3").arg(path).arg(position).arg(song.error());
            // The store reports the first fault it meets, so the entries after it do not matter.
            break;
        }
        expected << std::move(song).value();
    }

    MemoryDatabaseHelper store(m_store->storeFolder());
    const Status status = store.initDB();
    if (!expectedError.isEmpty()) {
        QVERIFY(!status.ok());
        // The path, the position counted from 1 and the text of the fault all have to agree with
        // the other reader's, not just the fact that the load failed.
        QVERIFY2(status.error.contains(expectedError), qPrintable(status.error));
        return;
    }
    QVERIFY2(status.ok(), qPrintable(status.error));
    const QList<Song>& songs = store.content().songs;
    QCOMPARE(songs.size(), expected.size());
    // Both sides are compared as the JSON they would be saved as, which covers every field toMap
    // writes.
    for (qsizetype i = 0; i < songs.size(); ++i)
        QCOMPARE(dumpCompact(songs.at(i).toMap()), dumpCompact(expected.at(i).toMap()));
}

void TestMemoryDatabase::firstStartWritesEmptyFiles()
{
    for (const QString& name : test::storeFileNames())
        QCOMPARE(test::readFile(m_store->storeFolder() + QLatin1Char('/') + name), QByteArray("[]"));
    // A finished save leaves nothing of its own behind.
    QCOMPARE(QDir(m_store->storeFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             test::storeFileNames().size());
}

namespace {

// Old and new differ in the songs and in the sources, so a library put together from both saves
// can be told from a whole one.
const QByteArray kOldSongs = R"([{"id":1,"sourceID":1,"title":"Old","artist":"","color":"","energy":0,"fileName":"Old.txt","midiReceive":"","midiSend":""}])";
const QByteArray kNewSongs = R"([{"id":1,"sourceID":1,"title":"New","artist":"","color":"","energy":0,"fileName":"New.txt","midiReceive":"","midiSend":""}])";
const QByteArray kOldSources = R"([{"id":1,"name":"A","localFolder":"A","dropboxFolder":"/a"}])";
const QByteArray kNewSources = R"([{"id":1,"name":"B","localFolder":"B","dropboxFolder":"/b"}])";

// One line of the commit marker: the size in bytes, the SHA-256 in hex and the file name, parted
// by spaces. The bytes "[]" give "2", then 64 hex digits, then the name. The store has to read the
// same layout, so the two must change together.
QByteArray markerLine(const QString& name, const QByteArray& bytes)
{
    return QByteArray::number(bytes.size()) + ' ' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()
           + ' ' + name.toUtf8() + '\n';
}

// Every entry below `folder` with its size, links not followed.
QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    // The System flag makes the iterator list links that lead nowhere as well, which the link
    // cases below depend on.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A link gets -1 instead of the size of what it points to, as a link in a loop has no
        // target to measure.
        entries << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().isSymLink() ? -1 : it.fileInfo().size());
    }
    // The iterator gives no fixed order, and the lists taken before and after a load are compared
    // entry by entry.
    entries.sort();
    return entries;
}

} // namespace

// Leftovers of a save stopped at each of its steps: the staged files, with or without the
// commit marker, some of them already moved over the old ones.
void TestMemoryDatabase::interruptedSaveIsFinishedBeforeLoading_data()
{
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QStringList>("moved");    // staged files already in place
    QTest::addColumn<QByteArray>("marker");    // "" for the right marker
    QTest::addColumn<QString>("expectedTitle"); // "" when the start must refuse
    // Without a marker the staged files may be incomplete, so they are discarded and the old
    // library stays.
    QTest::newRow("staged, not committed") << false << QStringList() << QByteArray() << "Old";
    QTest::newRow("committed, nothing moved") << true << QStringList() << QByteArray() << "New";
    // The folder holds new sources beside old songs here. The marker still lists both files, so
    // the load has to accept one that is already in place and move only the other.
    QTest::newRow("committed, sources moved") << true << QStringList{"sources.json"} << QByteArray() << "New";
    QTest::newRow("committed, all moved") << true << QStringList{"sources.json", "songs.json"} << QByteArray() << "New";
    // The marker describes the two bytes "[]" while the staged songs.json holds other content, so
    // neither the size nor the hash fits.
    QTest::newRow("marker of other bytes") << true << QStringList() << markerLine(QStringLiteral("songs.json"), "[]") << "";
    QTest::newRow("marker damaged") << true << QStringList() << QByteArray("12 zz songs.json\n") << "";
    // Size and hash are those of the staged songs, so the name leading out of the folder is the
    // only ground for refusing.
    QTest::newRow("marker leaves the folder") << true << QStringList() << markerLine(QStringLiteral("../songs.json"), kNewSongs) << "";
}

void TestMemoryDatabase::interruptedSaveIsFinishedBeforeLoading()
{
    QFETCH(bool, committed);
    QFETCH(QStringList, moved);
    QFETCH(QByteArray, marker);
    QFETCH(QString, expectedTitle);
    const QString folder = m_store->storeFolder();
    const QString staging = folder + QStringLiteral("/.saving");
    test::writeFile(folder + QStringLiteral("/sources.json"), kOldSources);
    test::writeFile(folder + QStringLiteral("/songs.json"), kOldSongs);
    const QList<QPair<QString, QByteArray>> staged{{QStringLiteral("sources.json"), kNewSources},
                                                   {QStringLiteral("songs.json"), kNewSongs}};
    // A file counted as moved goes straight to its final place and is absent from the staging
    // folder, as it would be after a rename.
    for (const auto& [name, bytes] : staged)
        test::writeFile((moved.contains(name) ? folder : staging) + QLatin1Char('/') + name, bytes);
    if (committed) {
        if (marker.isEmpty()) {
            // The usual marker names every file of the save, including those that a row has
            // already moved.
            for (const auto& [name, bytes] : staged)
                marker += markerLine(name, bytes);
        }
        test::writeFile(staging + QStringLiteral("/commit"), marker);
    }

    // Has to be set before initDB runs. Qt Test also fails the test if the message never comes, so
    // this checks that the user is told which way the save was settled.
    if (!expectedTitle.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(committed ? QStringLiteral("interrupted after it was complete")
                                                                        : QStringLiteral("interrupted before it was complete")));
    MemoryDatabaseHelper store(folder);
    const Status status = store.initDB();
    if (expectedTitle.isEmpty()) {
        QVERIFY(!status.ok());
        QVERIFY2(status.error.contains(QStringLiteral(".saving")), qPrintable(status.error));
        // Nothing moved, nothing removed: the user or a later version can still look.
        QCOMPARE(test::readFile(folder + QStringLiteral("/songs.json")), kOldSongs);
        QCOMPARE(test::readFile(staging + QStringLiteral("/songs.json")), kNewSongs);
        QVERIFY(!store.saveAll().ok());
        return;
    }
    QVERIFY2(status.ok(), qPrintable(status.error));
    // The staging folder is gone after either outcome, so the next start finds nothing left to
    // settle.
    QVERIFY(!QFileInfo::exists(staging));
    store.setSource(1);
    QCOMPARE(store.getAllSongs().items.size(), qsizetype(1));
    QCOMPARE(store.getAllSongs().items.first().title, expectedTitle);
    // The source must come from the same save as the song: New goes with B and Old with A. Any
    // other pair would mean a mix of two saves.
    QCOMPARE(store.getCurrentSource().name, expectedTitle == QLatin1String("New") ? QStringLiteral("B") : QStringLiteral("A"));
}

// Something at a store path that cannot be read is a damaged library, not a missing one: no
// migration runs and nothing is written.
void TestMemoryDatabase::unreadableEntryIsDamage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path"); // inside the home folder
    // A plain existence test follows links and says no for a loop as well as for a link to
    // nothing. Such a library would look like a first start and be replaced by an empty one.
    QTest::newRow("sources.json a link loop") << "loop" << "Database/sources.json";
    QTest::newRow("sources.json a link to nothing") << "dangling" << "Database/sources.json";
    QTest::newRow("sources.json a folder") << "folder" << "Database/sources.json";
    QTest::newRow("sources.json unreadable") << "unreadable" << "Database/sources.json";
    QTest::newRow("songs.json a link loop") << "loop" << "Database/songs.json";
    QTest::newRow("store folder a file") << "file" << "Database";
    QTest::newRow("store folder a link loop") << "loop" << "Database";
    QTest::newRow("store folder closed") << "closed" << "Database";
}

void TestMemoryDatabase::unreadableEntryIsDamage()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    // The superuser can read files whatever their permissions say, so these two kinds would load
    // without an error.
    if ((kind == QLatin1String("unreadable") || kind == QLatin1String("closed")) && ::geteuid() == 0)
        QSKIP("permissions do not stop the superuser");
    QTemporaryDir home;
    const QString target = home.path() + QLatin1Char('/') + path;
    const QString storeFolder = home.path() + QStringLiteral("/Database");
    QDir().mkpath(storeFolder);
    // Where another entry is to fail, sources.json is made valid first, so the error can only come
    // from the target.
    if (path != QLatin1String("Database/sources.json"))
        test::writeFile(storeFolder + QStringLiteral("/sources.json"), kOldSources);
    if (path == QLatin1String("Database"))
        QDir(storeFolder).removeRecursively();
    if (kind == QLatin1String("loop")) {
        // QFile::link takes what is pointed to first and the new link second. The target leads to
        // ".other" and ".other" leads back to the target.
        QVERIFY(QFile::link(target + QStringLiteral(".other"), target));
        QVERIFY(QFile::link(target, target + QStringLiteral(".other")));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(home.path() + QStringLiteral("/nowhere"), target));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(target));
    } else if (kind == QLatin1String("unreadable")) {
        test::writeFile(target, kOldSources);
        QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("file")) {
        test::writeFile(target, "not a folder");
    } else if (kind == QLatin1String("closed")) {
        QDir().mkpath(target);
        test::writeFile(target + QStringLiteral("/sources.json"), kOldSources);
        // Without the read and execute rights the folder can be neither listed nor entered, though
        // the good sources.json is inside it.
        QVERIFY(QFile::setPermissions(target, QFileDevice::WriteOwner));
    }

    // Taken after the damage is set up and before the store is opened, so any difference found
    // later is the work of the store.
    const QStringList before = entriesBelow(home.path());
    bool migrated = false;
    MemoryDatabaseHelper store(storeFolder);
    // Notes whether the store asked for a migration. That would be right for a library that is not
    // there yet, but here it could write over one that merely cannot be read.
    store.setLegacyMigration([&migrated](MemoryDatabaseHelper&) {
        migrated = true;
        return Status::success();
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The library cannot be loaded")));
    const Status status = store.initDB();
    QVERIFY(!status.ok());
    QVERIFY2(status.error.contains(target), qPrintable(status.error));
    QVERIFY(!migrated);
    QVERIFY(!store.saveAll().ok());
    // Names and sizes must be unchanged after both the failed load and the refused save.
    QCOMPARE(entriesBelow(home.path()), before);
    // Gives the owner full rights again, as QTemporaryDir could not empty a closed folder when it
    // goes out of scope.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestMemoryDatabase::temporaryFilesOfOlderSavesAreRemoved()
{
    const QString folder = m_store->storeFolder();
    // The name is that of a store file with a dot and six characters after it, the pattern
    // QSaveFile uses for its temporary files. The content is cut off as if the writing had stopped
    // midway.
    test::writeFile(folder + QStringLiteral("/songs.json.Ab12Cd"), "[{");
    // A file that does not fit the pattern belongs to the user and has to survive the clean-up
    // with its content.
    test::writeFile(folder + QStringLiteral("/my notes.txt"), "mine");
    // The removal must be announced with the name of the file; the test fails if no such warning
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("songs.json.Ab12Cd")));
    MemoryDatabaseHelper store(folder);
    QVERIFY(store.initDB().ok());
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/songs.json.Ab12Cd")));
    QCOMPARE(test::readFile(folder + QStringLiteral("/my notes.txt")), QByteArray("mine"));
}

TAVRINE_TEST_GUILESS_MAIN(TestMemoryDatabase)
#include "tst_memory_database.moc"
