/*
 * Checks the text, number and JSON forms of the library's record types, together with the list
 * handling of a setlist. Program changes are tested first because songs and non-songs carry them
 * as text inside their JSON. The record tests then feed maps to fromMap, which reports failure
 * through a Result, and compare what toMap gives back. The last two tests build setlists in memory
 * and look at entry order and at what a copy keeps. Each test makes its own records, so none
 * depends on another having run.
 */
#include "core/library/records.h"
#include "support/test_main.h"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace tavrine;

// Qt Test runs the private slots as tests and pairs each with the slot of the same name plus
// _data, so the two must be renamed together. As Q_OBJECT stands in a .cpp, the moc output has to
// be included at the end of the file.
class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programChangeText_data();
    void programChangeText();
    void programValue();
    void setlistItemRequiredKeys_data();
    void setlistItemRequiredKeys();
    void mapFormsRoundTrip();
    void sourceNeedsEveryKey();
    void addItemKeepsSeqNoOrder();
    void copyFromDetachesEntries();
};

// Programs and single numbers count from 1 in text and from 0 in the fields, while bank numbers
// are not shifted. A row with program -1 means no program change, and its text form is empty.
void TestRecords::programChangeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("msb");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<QString>("written");

    QTest::newRow("program only") << "5" << 4 << 0 << 0 << "5";
    // Bank 200 is split as 1 * 128 + 72, and program 10 is stored as 9.
    QTest::newRow("bank.program with blanks") << " 200.10 " << 9 << 1 << 72 << "200.10";
    QTest::newRow("msb.lsb.program") << "1.2.3" << 2 << 1 << 2 << "130.3";
    QTest::newRow("zero raised to program 0") << "0" << 0 << 0 << 0 << "1";
    // A lone number may go past 128 and carry into the bank: 129 less one is 128, which is bank 1,
    // program 0.
    QTest::newRow("129 is a program value") << "129" << 0 << 0 << 1 << "1.1";
    // 16513 less one is 16384 + 128, so both bank halves become 1; written back, the bank is 1 *
    // 128 + 1 = 129.
    QTest::newRow("program value with msb") << "16513" << 0 << 1 << 1 << "129.1";
    QTest::newRow("program 0 in two numbers is none") << "3.0" << -1 << 0 << 3 << "";
    QTest::newRow("letters") << "abc" << -1 << 0 << 0 << "";
    QTest::newRow("four numbers") << "1.2.3.4" << -1 << 0 << 0 << "";
    QTest::newRow("empty") << "" << -1 << 0 << 0 << "";
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0665") << -1 << 0 << 0 << "";
    QTest::newRow("negative") << "-3" << -1 << 0 << 0 << "";
    // Digits and dots alone are read without the patterns: the same shapes must hold.
    QTest::newRow("empty number between dots") << "1..2" << -1 << 0 << 0 << "";
    QTest::newRow("leading dot") << ".5" << -1 << 0 << 0 << "";
    QTest::newRow("trailing dot") << "5." << -1 << 0 << 0 << "";
    QTest::newRow("dot alone") << "." << -1 << 0 << 0 << "";
    QTest::newRow("three numbers and a dot") << "1.2.3." << -1 << 0 << 0 << "";
    QTest::newRow("blanks inside") << "1. 2" << -1 << 0 << 0 << "";
    // The expected fields amount to 127 * 16384 + 127 * 128 + 126 = 2097150, so the program ends
    // at 126 and not at 127.
    QTest::newRow("too long for a number saturates") << "99999999999" << 126 << 127 << 127 << "16383.127";
    QTest::newRow("bank.program plain") << "200.10" << 9 << 1 << 72 << "200.10";
}

void TestRecords::programChangeText()
{
    QFETCH(QString, text);
    QFETCH(int, program);
    QFETCH(int, msb);
    QFETCH(int, lsb);
    QFETCH(QString, written);

    const ProgramChange change = ProgramChange::fromString(text);
    QCOMPARE(change.program, program);
    // Without a program the bank is not compared, so the 3 in the "3.0" row's lsb column is never
    // checked.
    if (program != -1) {
        QCOMPARE(change.bankMsb, msb);
        QCOMPARE(change.bankLsb, lsb);
    }
    QCOMPARE(change.toString(), written);
}

void TestRecords::programValue()
{
    const ProgramChange change = ProgramChange::fromString(QStringLiteral("1.2.3"));
    // The third number, 3, adds only 2 because the program is stored from 0; the sum is 16642.
    QCOMPARE(change.value(), qint64(1 * 16384 + 2 * 128 + 2));
    QCOMPARE(ProgramChange::fromValue(change.value()), change);
    QCOMPARE(ProgramChange().value(), qint64(-1));
}

void TestRecords::setlistItemRequiredKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("title");

    const QByteArray full = R"({"id":-1,"title":"Intro","subtitle":"","seqNo":2,"type":1,"songID":-1,"setlistID":3,"color":"","energy":0})";
    QTest::newRow("complete") << full << true << "Intro";
    QTest::newRow("no title reads empty") << QByteArray(R"({"id":-1,"seqNo":2,"type":0,"songID":4,"setlistID":3})") << true << "";
    QTest::newRow("no seqNo") << QByteArray(R"({"id":-1,"title":"x","type":0,"songID":4,"setlistID":3})") << false << "";
    QTest::newRow("seqNo as text") << QByteArray(R"({"id":-1,"seqNo":"2","type":0,"songID":4,"setlistID":3})") << false << "";
    QTest::newRow("unknown type") << QByteArray(R"({"id":-1,"seqNo":2,"type":7,"songID":4,"setlistID":3})") << false << "";
    // Null in an optional key is accepted like a missing one, whereas a required key needs the
    // right type.
    QTest::newRow("null colour and energy") << QByteArray(R"({"id":-1,"seqNo":2,"type":0,"songID":4,"setlistID":3,"color":null,"energy":null})") << true << "";
    QTest::newRow("not an object") << QByteArray("[1,2]") << false << "";
}

void TestRecords::setlistItemRequiredKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    QFETCH(QString, title);

    const Result<SetlistItem> item = SetlistItem::fromMap(Json::parse(json.toStdString()));
    QCOMPARE(item.ok(), readable);
    // The title may only be read from a successful Result; a failed one must carry an error text.
    if (readable)
        QCOMPARE(item->title, title);
    else
        QVERIFY(!item.error().isEmpty());
}

void TestRecords::mapFormsRoundTrip()
{
    NonSong nonSong;
    nonSong.id = 4;
    nonSong.sourceID = 9;
    nonSong.title = QStringLiteral("Pad Change");
    nonSong.midiSend = ProgramChange::fromString(QStringLiteral("2.5"));
    const Result<NonSong> back = NonSong::fromMap(nonSong.toMap());
    QVERIFY(back.ok());
    QCOMPARE(back->sourceID, qint64(9));
    QCOMPARE(back->midiSend, nonSong.midiSend);

    Song song;
    song.id = 7;
    song.title = QStringLiteral("Über");
    song.midiReceive = ProgramChange::fromString(QStringLiteral("12"));
    // The exact text pins the key order as well as the values. Passing false for ensure_ascii
    // keeps "Ü" as UTF-8 instead of an escape.
    QCOMPARE(QByteArray::fromStdString(song.toMap().dump(-1, ' ', false)),
             QByteArray(R"({"id":7,"sourceID":-1,"title":"Über","artist":"","color":"","energy":0,"fileName":"","midiReceive":"12","midiSend":""})"));
    QCOMPARE(Song::fromMap(song.toMap())->midiReceive, song.midiReceive);

    // A sort title is written after the other keys, and only when the song has one.
    song.sortTitle = QStringLiteral("Uber");
    QVERIFY(QByteArray::fromStdString(song.toMap().dump(-1, ' ', false)).endsWith(R"("midiSend":"","sortTitle":"Uber"})"));
    QCOMPARE(Song::fromMap(song.toMap())->sortTitle, QStringLiteral("Uber"));
}

void TestRecords::sourceNeedsEveryKey()
{
    QVERIFY(Source::fromMap(Json::parse(R"({"id":1,"name":"a","localFolder":"a","dropboxFolder":"/x"})")).ok());
    QVERIFY(!Source::fromMap(Json::parse(R"({"id":1,"name":"a","localFolder":"a"})")).ok());
    // An id given as text is refused, not converted to a number.
    QVERIFY(!Source::fromMap(Json::parse(R"({"id":"1","name":"a","localFolder":"a","dropboxFolder":"/x"})")).ok());
}

void TestRecords::addItemKeepsSeqNoOrder()
{
    Setlist setlist;
    // The numbers arrive unsorted and with 1 twice, so the test covers insertion before existing
    // entries and shows that duplicates are kept.
    for (qint64 seqNo : {3, 1, 2, 1}) {
        SetlistItem item;
        item.seqNo = seqNo;
        setlist.addItem(item);
    }
    QList<qint64> order;
    for (const SetlistItem& item : setlist.items)
        order << item.seqNo;
    QCOMPARE(order, (QList<qint64>{1, 1, 2, 3}));
}

void TestRecords::copyFromDetachesEntries()
{
    Setlist original;
    original.id = 5;
    original.name = QStringLiteral("Gig");
    SetlistItem item;
    item.setlistID = 5;
    item.title = QStringLiteral("Song");
    original.items << item;

    Setlist copy;
    copy.copyFrom(original);
    QCOMPARE(copy.name, original.name);
    QCOMPARE(copy.items.first().title, QStringLiteral("Song"));
    // Copied entries lose their link to the setlist, going from 5 to -1, while the original's
    // entry must still hold 5.
    QCOMPARE(copy.items.first().setlistID, qint64(-1));
    QCOMPARE(original.items.first().setlistID, qint64(5));
    QVERIFY(original.copyWithoutItems().items.isEmpty());
}

TAVRINE_TEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
