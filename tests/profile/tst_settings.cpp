/*
 * Checks how a settings profile moves between its forms: the JSON file, the cache map, the
 * clipboard text and a row of the legacy table. Most tests fill a Settings object or a hand-made
 * map, convert it, and compare the result with literal values, so a change of key order, type or
 * default shows up here. The forms differ on purpose in what a missing or odd value becomes, which
 * is why each has tests of its own. ProfileDirectory is tested on temporary folders, and the MIDI
 * helpers with tables of text and code pairs.
 */
#include "core/profile/profile_directory.h"
#include "core/profile/settings.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace tavrine;

// Qt Test calls the private slots one after another. A slot whose name ends in _data fills the
// table for the test of the same name, which then runs once per row.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absentKeysTakeTheirAbsentValues();
    void newProfileRoundTripsThroughItsFile();
    void fileFormIsCompactAndOrdered();
    void wrongTypesMakeTheProfileUnreadable_data();
    void wrongTypesMakeTheProfileUnreadable();
    void midiStringToCode_data();
    void midiStringToCode();
    void midiCodeToString_data();
    void midiCodeToString();
    void cacheForm();
    void cacheFormReadsBack();
    void clipboardForm();
    void legacyRow();
    void profileNamesListing();
    void missingFileGivesDefaultProfile();
    void makeIntTruncates();
};

// Two sets of defaults exist and must stay apart: what a file without the key means, and what a
// newly made Settings holds. With splashTextSize missing from the file the result is 20, while a
// fresh object has 24. Merging the two sets would change how files with missing keys load.
void TestSettings::absentKeysTakeTheirAbsentValues()
{
    const Result<Settings> loaded = Settings::fromMapFile(Json::parse(R"({"profileName":"Live"})"));
    QVERIFY(loaded.ok());
    const Settings& s = loaded.value();
    const Settings fresh;
    QCOMPARE(s.profileName, QStringLiteral("Live"));
    QVERIFY(!s.chordsBold && !s.autoScroll && !s.clock24Hrs && !s.midiChangeToAllOnPC);
    QVERIFY(fresh.chordsBold && fresh.autoScroll && fresh.clock24Hrs && fresh.midiChangeToAllOnPC);
    QCOMPARE(s.chordColor, QStringLiteral("#FF0000"));
    QCOMPARE(fresh.chordColor, QStringLiteral("#f44336"));
    QCOMPARE(s.splashTextSize, qint64(20));
    QCOMPARE(fresh.splashTextSize, qint64(24));
    QCOMPARE(s.ccColor[9], QStringLiteral("#FF7F00"));
    QCOMPARE(s.dmCcColor[0], QStringLiteral("#09A200"));
    // A missing boolean is not false across the board: this one reads as true, unlike the four
    // flags above.
    QVERIFY(s.connectChangeSongs);
    QCOMPARE(s.cantabileMidiPort, QStringLiteral("Tavrine"));
    QVERIFY(!s.source.has_value());
    QCOMPARE(s.midiInKeyNextSong, qint64(-1));
}

// The Profiles folder does not exist before the first save, so saveToFile() has to cope with that.
// The second save uses the same profile name and must replace the first file's content.
void TestSettings::newProfileRoundTripsThroughItsFile()
{
    QTemporaryDir dir;
    const ProfileDirectory profiles(dir.path() + QStringLiteral("/Profiles"));
    Settings profile;
    profile.profileName = QStringLiteral("Stage");
    QVERIFY(profiles.saveToFile(profile).ok());
    const Result<Settings> back = profiles.fromFile(QStringLiteral("Stage"));
    QVERIFY(back.ok());
    QCOMPARE(back.value(), profile);
    QVERIFY(back->startMaximized);

    profile.source = 4;
    // An unset command is -1. The file holds commands as text, so this value has to survive the
    // way to text and back.
    profile.midiInKeyDown = 0x903C;
    profile.ccColor[3] = QStringLiteral("#ff112233");
    QVERIFY(profiles.saveToFile(profile).ok());
    QCOMPARE(profiles.fromFile(QStringLiteral("Stage")).value(), profile);
}

// The byte-exact start and end pin the key order as well as the compact layout. The empty source
// is written as null, the unset MIDI command as an empty string, and the umlaut as plain UTF-8
// rather than an escape.
void TestSettings::fileFormIsCompactAndOrdered()
{
    Settings profile;
    profile.profileName = QStringLiteral("Gig ä");
    const QByteArray json = profile.toJson();
    QVERIFY(json.startsWith(R"({"id":-1,"profileName":"Gig ä","source":null,"homeDir":"","textSize":18,)"));
    QVERIFY(json.contains(R"("instructionColor":"#7986cb","ccColor0":"#7986cb",)"));
    QVERIFY(json.contains(R"("midiInKeyDown":"",)"));
    QVERIFY(json.endsWith(R"("startMaximized":true,"alertScreen":0})"));
    QVERIFY(!json.contains(' ') || json.count(' ') == 1); // only the blank inside the name
    // Parsing folds repeated keys into one, so equal counts also show that no key is written
    // twice.
    QCOMPARE(settingsKeys().size(), qsizetype(Json::parse(json.toStdString()).size()));
}

// Each row is well-formed JSON, so the failure has to come from the type checks in fromMapFile()
// and not from the parser. There is no silent conversion: "18" is refused for an integer, and so
// is 18.5.
void TestSettings::wrongTypesMakeTheProfileUnreadable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("text for an integer") << QByteArray(R"({"textSize":"18"})");
    QTest::newRow("real for an integer") << QByteArray(R"({"textSize":18.5})");
    QTest::newRow("number for a boolean") << QByteArray(R"({"chordsBold":1})");
    QTest::newRow("number for text") << QByteArray(R"({"textColor":16777215})");
    QTest::newRow("text for the source") << QByteArray(R"({"source":"3"})");
    QTest::newRow("number for a MIDI command") << QByteArray(R"({"midiInKeyUp":60})");
    QTest::newRow("not an object") << QByteArray(R"(["profileName"])");
}

void TestSettings::wrongTypesMakeTheProfileUnreadable()
{
    QFETCH(QByteArray, json);
    const Result<Settings> loaded = Settings::fromMapFile(Json::parse(json.toStdString()));
    QVERIFY(!loaded.ok());
    QVERIFY(!loaded.error().isEmpty());
}

// The high byte is the MIDI status, 0x90 for a note and 0xB0 for a controller, and the low byte is
// the number. A note is (octave + 1) * 12 plus its step in the octave: C4 gives 5 * 12 = 60 =
// 0x3C, and F#3 gives 4 * 12 + 6 = 54 = 0x36.
void TestSettings::midiStringToCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("code");
    QTest::newRow("N C4") << "N C4" << qint64(0x903C);
    QTest::newRow("lower case") << "n c4" << qint64(0x903C);
    QTest::newRow("no blank") << "NC4" << qint64(0x903C);
    QTest::newRow("note number") << "N 60" << qint64(0x903C);
    QTest::newRow("lowest") << "N C-1" << qint64(0x9000);
    QTest::newRow("highest") << "N G9" << qint64(0x907F);
    // A9 would be note 129, above the MIDI limit, and is held at 127. Controller numbers behave
    // differently and wrap at 128, so 130 becomes 2.
    QTest::newRow("clamped") << "N A9" << qint64(0x907F);
    // Without an octave the note lands in octave 1: 2 * 12 = 24 = 0x18.
    QTest::newRow("no octave") << "N C" << qint64(0x9018);
    QTest::newRow("sharp no octave") << "N C#" << qint64(0x9019);
    QTest::newRow("sharp") << "N F#3" << qint64(0x9036);
    QTest::newRow("CC alone") << "CC" << qint64(0xB000);
    QTest::newRow("CC 7") << "CC 7" << qint64(0xB007);
    QTest::newRow("CC wraps") << "CC 130" << qint64(0xB002);
    QTest::newRow("unknown kind") << "X 7" << qint64(-1);
    QTest::newRow("unknown note") << "N H4" << qint64(-1);
    // A lone N is an error and gives -1, although a lone CC stands for controller 0.
    QTest::newRow("N alone") << "N" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestSettings::midiStringToCode()
{
    QFETCH(QString, text);
    QFETCH(qint64, code);
    QCOMPARE(midi2Int(text), code);
}

// The reverse direction gives one spelling per code, with a blank and an octave. A status byte
// other than note or controller, here 0xC0, gives an empty string, just like -1.
void TestSettings::midiCodeToString_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("middle C") << qint64(0x903C) << "N C4";
    QTest::newRow("note 0") << qint64(0x9000) << "N C-1";
    QTest::newRow("note 127") << qint64(0x907F) << "N G9";
    QTest::newRow("controller") << qint64(0xB007) << "CC 7";
    QTest::newRow("none") << qint64(-1) << "";
    QTest::newRow("program change is no command") << qint64(0xC005) << "";
}

void TestSettings::midiCodeToString()
{
    QFETCH(qint64, code);
    QFETCH(QString, text);
    QCOMPARE(int2Midi(code), text);
}

void TestSettings::cacheForm()
{
    Settings profile;
    profile.keyUp = QStringLiteral("{UP}");
    const QVariantMap cache = profile.toMapSet();
    QCOMPARE(cache.value(QStringLiteral("keyDown")), QVariant(QStringLiteral("- none -")));
    QCOMPARE(cache.value(QStringLiteral("keyUp")), QVariant(QStringLiteral("{UP}")));
    QCOMPARE(cache.value(QStringLiteral("textSize")).typeId(), int(QMetaType::Double));
    QCOMPARE(cache.value(QStringLiteral("textSize")).toDouble(), 18.0);
    QCOMPARE(cache.value(QStringLiteral("connectServerPort")), QVariant(QStringLiteral("3000")));
    QCOMPARE(cache.value(QStringLiteral("headerSize")).typeId(), int(QMetaType::LongLong));
    QCOMPARE(cache.value(QStringLiteral("midiInKeyDown")), QVariant(QString()));
}

// Reading undoes the cache's special forms, so "- none -" and the port text must come back as the
// original values.
void TestSettings::cacheFormReadsBack()
{
    Settings profile;
    profile.source = 3;
    profile.keyReset = QStringLiteral("R");
    profile.midiOutKeyUp = 0xB040;
    QCOMPARE(Settings::fromMapSet(profile.toMapSet()), profile);

    // Damaged entries do not fail the read. 30.7 is cut to 30, a port that is no number becomes 0,
    // and a source of -1 stays a real value instead of turning into "no source". A missing
    // cantabileMidiPort is empty here, while the file and legacy forms fill in "Tavrine".
    QVariantMap edited = profile.toMapSet();
    edited.insert(QStringLiteral("textSize"), 30.7);
    edited.insert(QStringLiteral("connectServerPort"), QStringLiteral("port"));
    edited.insert(QStringLiteral("source"), qint64(-1));
    edited.remove(QStringLiteral("cantabileMidiPort"));
    edited.remove(QStringLiteral("chordsBold"));
    const Settings read = Settings::fromMapSet(edited);
    QCOMPARE(read.textSize, qint64(30));
    QCOMPARE(read.connectServerPort, qint64(0));
    QCOMPARE(read.source, std::optional<qint64>(-1));
    QCOMPARE(read.cantabileMidiPort, QString());
    QVERIFY(!read.chordsBold);
}

// The source is left out of the clipboard text, and two extra keys follow the profile's own.
// Checking their place works because Json keeps the order in which the keys were written.
void TestSettings::clipboardForm()
{
    Settings profile;
    profile.source = 2;
    const QByteArray text = profile.toClipboard(QStringLiteral("Band Folder"));
    const Json json = Json::parse(text.toStdString());
    QVERIFY(!json.contains("source"));
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    QCOMPARE(keys.at(keys.size() - 2), std::string("clipboardID"));
    QCOMPARE(keys.back(), std::string("sourceName"));
    QCOMPARE(json["clipboardID"].get<std::string>(), std::string("Tavrine Profile"));
    QCOMPARE(json["sourceName"].get<std::string>(), std::string("Band Folder"));
    QVERIFY(text.startsWith("{\n   \"id\": -1,\n   \"profileName\": \"Default\""));
}

// Booleans arrive as integers in this form, and a null source column means no source. "CC 64"
// becomes 0xB040, since 64 is 0x40.
void TestSettings::legacyRow()
{
    QVariantMap row;
    row.insert(QStringLiteral("profileName"), QStringLiteral("Old"));
    row.insert(QStringLiteral("autoScroll"), qint64(1));
    row.insert(QStringLiteral("clock24Hrs"), qint64(0));
    row.insert(QStringLiteral("hideChords"), qint64(2)); // an integer key, not a boolean
    row.insert(QStringLiteral("midiInKeyUp"), QStringLiteral("CC 64"));
    row.insert(QStringLiteral("source"), QVariant());
    row.insert(QStringLiteral("fullScreen"), qint64(2));
    const Settings s = Settings::fromMapDB(row);
    QCOMPARE(s.profileName, QStringLiteral("Old"));
    QVERIFY(s.autoScroll);
    QVERIFY(!s.clock24Hrs);
    QVERIFY(!s.fullScreen); // only exactly 1 is true
    QVERIFY(!s.chordsBold); // missing column
    QCOMPARE(s.hideChords, qint64(2));
    QCOMPARE(s.midiInKeyUp, qint64(0xB040));
    QCOMPARE(s.cantabileMidiPort, QStringLiteral("Tavrine"));
    QCOMPARE(s.cantabileMessage[4], QString());
    QVERIFY(!s.source);
}

// Names are sorted by code unit, so the dot comes before capitals and capitals before small
// letters. The suffix is dropped whatever it is, ".hidden" keeps its full name, and the folder
// sub.json is skipped. Having both Live.json and live.json needs a file system that tells case
// apart.
void TestSettings::profileNamesListing()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Profiles");
    for (const char* name : {"Live.json", "notes.txt", "Backup.json", "live.json", ".hidden", "alpha.json"})
        test::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "{}");
    QDir().mkpath(folder + QStringLiteral("/sub.json"));
    QCOMPARE(ProfileDirectory(folder).getProfileNames(),
             (QStringList{QStringLiteral(".hidden"), QStringLiteral("Backup"), QStringLiteral("Live"),
                          QStringLiteral("alpha"), QStringLiteral("live"), QStringLiteral("notes")}));
}

// A missing file is no error and yields the default profile, whose name is "Default" and not the
// one asked for. A file that is there but cannot be parsed is an error, and its message must
// contain the path.
void TestSettings::missingFileGivesDefaultProfile()
{
    QTemporaryDir dir;
    const ProfileDirectory profiles(dir.path());
    const Result<Settings> missing = profiles.fromFile(QStringLiteral("Nowhere"));
    QVERIFY(missing.ok());
    QCOMPARE(missing->profileName, QStringLiteral("Default"));

    test::writeFile(profiles.filePath(QStringLiteral("Broken")), "{\"textSize\":");
    const Result<Settings> broken = profiles.fromFile(QStringLiteral("Broken"));
    QVERIFY(!broken.ok());
    QVERIFY(broken.error().contains(profiles.filePath(QStringLiteral("Broken"))));
}

// Truncation goes toward zero: -2.9 gives -2, where rounding down would give -3. Text gives 0 even
// when it holds digits, so a port stored as text has to be read another way.
void TestSettings::makeIntTruncates()
{
    QCOMPARE(makeInt(QVariant(-2.9)), qint64(-2));
    QCOMPARE(makeInt(QVariant(qint64(7))), qint64(7));
    QCOMPARE(makeInt(QVariant(QStringLiteral("7"))), qint64(0));
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated meta-object code has to be
// included below it; otherwise the link fails.
TAVRINE_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
