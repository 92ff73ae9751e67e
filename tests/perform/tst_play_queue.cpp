/*
 * Checks the index arithmetic and the display texts of a setlist queue on its own, with no page or
 * clock around it. The tests build a Setlist from short names through listOf(), hand it to a new
 * PlayQueue and compare its answers, so no state passes from one row to the next. The stepping
 * test sets a position first, while the neighbour and text tests pass the index in the call.
 * Absence has two forms: an empty optional for the next and previous index, and -1 for a title
 * that is not found.
 */
#include "core/perform/play_queue.h"
#include "support/test_main.h"

#include <QTest>

using namespace tavrine;

namespace {

// "S…" names a song, "I…" an instruction, anything else a section.
Setlist listOf(const QStringList& names)
{
    Setlist list;
    for (const QString& name : names) {
        SetlistItem item;
        item.title = name;
        // The first letter alone decides the type, so "Intro" becomes an instruction and "Break" a
        // section. The whole name stays the title, which is why the expected texts below contain
        // it unchanged.
        item.type = name.startsWith(QLatin1Char('S'))   ? ItemType::song
                    : name.startsWith(QLatin1Char('I')) ? ItemType::instruction
                                                        : ItemType::section;
        list.items.append(item);
    }
    return list;
}

} // namespace

class TestPlayQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movesStopAtTheEnds_data();
    void movesStopAtTheEnds();
    void songNeighboursNextFirst_data();
    void songNeighboursNextFirst();
    void textsOfEntries();
};

void TestPlayQueue::movesStopAtTheEnds_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("next"); // -1 for none
    QTest::addColumn<qint64>("previous");
    const QStringList three{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")};
    QTest::newRow("first") << three << qint64(0) << qint64(1) << qint64(-1);
    QTest::newRow("middle") << three << qint64(1) << qint64(2) << qint64(0);
    QTest::newRow("last") << three << qint64(2) << qint64(-1) << qint64(1);
    QTest::newRow("one entry") << QStringList{QStringLiteral("S1")} << qint64(0) << qint64(-1) << qint64(-1);
    // Position 0 is no entry of an empty list: 0 < 0 fails, so contains() has to be false here
    // while both neighbours are missing.
    QTest::newRow("empty") << QStringList{} << qint64(0) << qint64(-1) << qint64(-1);
    // A position the list no longer has leads back into it only by previous.
    QTest::newRow("past the end") << three << qint64(5) << qint64(-1) << qint64(4);
}

void TestPlayQueue::movesStopAtTheEnds()
{
    QFETCH(QStringList, names);
    QFETCH(qint64, position);
    QFETCH(qint64, next);
    QFETCH(qint64, previous);
    PlayQueue queue;
    queue.setList(listOf(names));
    queue.setPosition(position);
    // A missing neighbour becomes -1, which lets one integer column cover both cases; it cannot be
    // mistaken for an entry because indices start at 0.
    QCOMPARE(queue.nextIndex().value_or(-1), next);
    QCOMPARE(queue.previousIndex().value_or(-1), previous);
    QCOMPARE(queue.contains(position), position >= 0 && position < names.size());
}

void TestPlayQueue::songNeighboursNextFirst_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QList<qint64>>("neighbours");
    QTest::newRow("both songs") << QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}
                                << qint64(1) << QList<qint64>{2, 0};
    // Neighbours are filtered by type: index 2 exists but is a section, so only 0 remains.
    QTest::newRow("a section after") << QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("Break")}
                                     << qint64(1) << QList<qint64>{0};
    QTest::newRow("an instruction before")
        << QStringList{QStringLiteral("Intro"), QStringLiteral("S2"), QStringLiteral("S3")} << qint64(1)
        << QList<qint64>{2};
    QTest::newRow("first entry") << QStringList{QStringLiteral("S1"), QStringLiteral("S2")} << qint64(0)
                                 << QList<qint64>{1};
    QTest::newRow("outside the list") << QStringList{QStringLiteral("S1")} << qint64(4) << QList<qint64>{};
}

void TestPlayQueue::songNeighboursNextFirst()
{
    QFETCH(QStringList, names);
    QFETCH(qint64, index);
    QFETCH(QList<qint64>, neighbours);
    PlayQueue queue;
    queue.setList(listOf(names));
    QCOMPARE(queue.songNeighbours(index), neighbours);
}

void TestPlayQueue::textsOfEntries()
{
    PlayQueue queue;
    // "S1" stands at 0 and again at 3. The title lookup below therefore also shows that the first
    // match wins, and index 3 is the last entry for the end text.
    queue.setList(listOf({QStringLiteral("S1"), QStringLiteral("Break"), QStringLiteral("Intro"), QStringLiteral("S1")}));
    QCOMPARE(queue.nextText(0), QStringLiteral("- next: Break -"));
    QCOMPARE(queue.nextText(3), QStringLiteral("--- end of setlist ---"));
    QCOMPARE(dividerText(queue.at(1)), QStringLiteral("--- Break ---"));
    QCOMPARE(dividerText(queue.at(2)), QStringLiteral("- Intro -"));
    QCOMPARE(queue.indexOfTitle(QStringLiteral("S1")), qint64(0));
    QCOMPARE(queue.indexOfTitle(QStringLiteral("Missing")), qint64(-1));
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included here, after the class.
TAVRINE_TEST_GUILESS_MAIN(TestPlayQueue)
#include "tst_play_queue.moc"
