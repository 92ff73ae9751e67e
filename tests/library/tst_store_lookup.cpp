/*
 * Fills an in-memory song store and checks which song a bare file name finds, and that the MIDI
 * send and receive updates by name reach the same song. The table-driven test replaces the whole
 * content with songs built from short strings and asks as source 1. The other test repeats one
 * query after each change made through the store's own calls, so that an outdated answer would
 * show. In both, a song id of -1 stands for not found.
 */
#include "core/library/memory_database.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tavrine;
using tavrine::test::strings;

namespace {

Song songFile(qint64 sourceId, const QString& fileName)
{
    Song song;
    song.sourceID = sourceId;
    song.fileName = fileName;
    song.title = fileName;
    return song;
}

} // namespace

// Look-up of songs by file name without extension, which setlists and MIDI mapping files use.
class TestStoreLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void songByFilename_data();
    void songByFilename();
    void lookupFollowsChanges();
};

void TestStoreLookup::songByFilename_data()
{
    QTest::addColumn<QStringList>("files"); // "<source id>:<file name>", in list order
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // file name, or empty for the not-found song

    QTest::newRow("exact base name") << strings({"1:Intro2.cho", "1:Intro.cho"}) << "Intro" << "Intro.cho";
    // A name may end at any dot of the file name, so Intro.live.txt answers to "Intro" here and to
    // "Intro.live" in the next row. List order decides, not the closer match.
    QTest::newRow("first in the list wins") << strings({"1:Intro.live.txt", "1:Intro.cho"}) << "Intro" << "Intro.live.txt";
    QTest::newRow("base name with a dot") << strings({"1:Intro.cho", "1:Intro.live.txt"}) << "Intro.live" << "Intro.live.txt";
    QTest::newRow("longer name only") << strings({"1:Intro2.cho"}) << "Intro" << "";
    QTest::newRow("case-sensitive") << strings({"1:Intro.cho"}) << "intro" << "";
    QTest::newRow("whole file name") << strings({"1:Intro.cho"}) << "Intro.cho" << "";
    QTest::newRow("other source only") << strings({"2:Intro.cho"}) << "Intro" << "";
    QTest::newRow("current source after another") << strings({"2:Intro.txt", "1:Intro.cho"}) << "Intro" << "Intro.cho";
    // The empty name matches what stands before the leading dot, so Intro.cho is passed over.
    QTest::newRow("empty name and a leading dot") << strings({"1:Intro.cho", "1:.hidden.txt"}) << "" << ".hidden.txt";
    QTest::newRow("name ending in a dot") << strings({"1:Intro..txt"}) << "Intro." << "Intro..txt";
    QTest::newRow("no dot in the file") << strings({"1:Intro"}) << "Intro" << "";
}

void TestStoreLookup::songByFilename()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(QString, found);

    QTemporaryDir dir;
    MemoryDatabaseHelper store(dir.path());
    LibraryContent content;
    qint64 id = 0;
    for (const QString& file : files) {
        // "2:Intro.txt" splits at the colon into source 2 and file name Intro.txt.
        Song song = songFile(file.section(QLatin1Char(':'), 0, 0).toLongLong(), file.section(QLatin1Char(':'), 1));
        song.id = ++id;
        content.songs.append(song);
    }
    store.replaceContent(content);
    store.setSource(1);

    const Song song = store.getSongByFilename(name);
    QCOMPARE(song.fileName, found);
    QCOMPARE(song.id == -1, found.isEmpty());
    // For an unmatched name the two updates differ: send gives -2 and receive gives -1.
    QCOMPARE(store.updateMidiSend(name, QStringLiteral("5")), found.isEmpty() ? -2 : 1);
    QCOMPARE(store.updateMidiReceive(name, QStringLiteral("6")), found.isEmpty() ? -1 : 1);
    if (!found.isEmpty()) {
        QCOMPARE(store.getSongByFilename(name).midiSendS(), QStringLiteral("5"));
        QCOMPARE(store.getSongByFilename(name).midiReceiveS(), QStringLiteral("6"));
    }
}

void TestStoreLookup::lookupFollowsChanges()
{
    QTemporaryDir dir;
    MemoryDatabaseHelper store(dir.path());
    store.createSource(Source{-1, QStringLiteral("A"), QStringLiteral("A"), dir.path()});
    store.setSource(1);
    QCOMPARE(store.getSongByFilename(QStringLiteral("Intro")).id, qint64(-1));

    const qint64 second = store.createSong(songFile(-1, QStringLiteral("Intro.txt")));
    QCOMPARE(store.getSongByFilename(QStringLiteral("Intro")).id, second);
    // A later match must not displace the earlier one.
    store.createSong(songFile(-1, QStringLiteral("Intro.cho")));
    QCOMPARE(store.getSongByFilename(QStringLiteral("Intro")).id, second);

    store.clearContent();
    QCOMPARE(store.getSongByFilename(QStringLiteral("Intro")).id, qint64(-1));
    const qint64 afterClear = store.createSong(songFile(-1, QStringLiteral("Intro.cho")));
    QCOMPARE(store.getSongByFilename(QStringLiteral("Intro")).fileName, QStringLiteral("Intro.cho"));

    store.deleteSource(1);
    QCOMPARE(store.getSongByFilename(QStringLiteral("Intro")).id, qint64(-1));
    // Song ids start again at 1 after clearContent(), although two songs had been created before
    // it.
    QCOMPARE(afterClear, qint64(1));

    store.setSource(-1);
    // Without a selected source send gives -1, which differs from the -2 for an unmatched name.
    QCOMPARE(store.updateMidiSend(QStringLiteral("Intro"), QStringLiteral("1")), -1);
}

TAVRINE_TEST_GUILESS_MAIN(TestStoreLookup)
#include "tst_store_lookup.moc"
