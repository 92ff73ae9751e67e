// tavrine-tool as a song author runs it: the program itself, on small song files.
#include "support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test runs the program in a process of its own and judges it by its exit code, its output or
// the files it wrote. The input lies in temporary folders that are removed when the test function
// ends.
class TestTavrineTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkReportsDuration_data();
    void checkReportsDuration();
    void checkListsWhatIsIgnoredOnStage_data();
    void checkListsWhatIsIgnoredOnStage();
    void checkJsonListsMetaData();
    void syncReadsTheReadableSourcesAndFailsOnTheOthers();
};

namespace {

// The result of one run. When the folder, the file or the process fails, exitCode stays -1 and the
// rest empty, so a test that expects 0 or 1 fails on it.
struct CheckRun {
    int exitCode = -1;
    QStringList lines;
    QByteArray output;
};

// Runs "tavrine-tool check" with `options` on one song file holding `song`.
CheckRun runCheck(const QString& song, const QStringList& options = {})
{
    CheckRun run;
    QTemporaryDir folder;
    if (!folder.isValid())
        return run;
    const QString path = folder.filePath(QStringLiteral("song.cho"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return run;
    file.write(song.toUtf8());
    // Closing flushes the text to disk before the tool opens the file.
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(TAVRINE_TOOL), QStringList{QStringLiteral("check")} + options + QStringList{path});
    // Also false when the program could not be started; a tool still running after 30 seconds is
    // killed as `tool` goes out of scope.
    if (!tool.waitForFinished(30000))
        return run;
    run.exitCode = tool.exitCode();
    run.output = tool.readAllStandardOutput();
    run.lines = QString::fromUtf8(run.output).split(QLatin1Char('\n'));
    return run;
}

} // namespace

void TestTavrineTool::checkReportsDuration_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("duration"); // the "duration:" line of the report

    // Thirty bars of four beats at 120 beats a minute: one minute, with no duration given.
    QTest::newRow("bars at a tempo") << QStringLiteral("{title: Bars}\n{tempo: 120}\n{bpb: 4}\nOne\n{bar: 16}\nTwo\n{bar: 31}\n")
                                     << QStringLiteral("  duration: 1:00 (60 s)");
    // The mark for bar 61 ends the song after 60 full bars: 60 x 3 = 180 beats, at 90 a minute 120
    // seconds.
    QTest::newRow("bars, 3 beats at 90") << QStringLiteral("{tempo: 90}\n{bpb: 3}\nOne\nTwo\n{bar: 61}\n")
                                         << QStringLiteral("  duration: 2:00 (120 s)");
    // The last time mark sits at the end: the song lasts until it.
    QTest::newRow("time marks") << QStringLiteral("One\n{d_time: 0:20}\nTwo\n{d_time: 0:45}\n")
                                << QStringLiteral("  duration: 0:45 (45 s)");
    // A duration runs the song over that time, its timed pauses included.
    QTest::newRow("duration with a pause") << QStringLiteral("{duration: 3:25}\n{pause: 5}\nOne\nTwo\n")
                                           << QStringLiteral("  duration: 3:25 (205 s)");
    QTest::newRow("not timed") << QStringLiteral("{title: Free}\nOne\nTwo\n") << QStringLiteral("  duration: 0:00 (0 s)");
    // Eight bars pass before the mark, but without a tempo they have no length, so the report
    // gives zero as for an untimed song.
    QTest::newRow("bar without a tempo") << QStringLiteral("One\n{bar: 9}\nTwo\n") << QStringLiteral("  duration: 0:00 (0 s)");
}

void TestTavrineTool::checkReportsDuration()
{
    QFETCH(QString, song);
    QFETCH(QString, duration);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("song.cho"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(song.toUtf8());
    file.close();

    QProcess tool;
    tool.start(QStringLiteral(TAVRINE_TOOL), {QStringLiteral("check"), path});
    // The error string tells a program that is missing from one that ran too long.
    QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QStringList reported = lines.filter(QStringLiteral("  duration: "));
    // Comparing the whole filtered list demands exactly one duration line, its two leading spaces
    // included; a missing or repeated line fails.
    QCOMPARE(reported, QStringList{duration});
}

void TestTavrineTool::checkListsWhatIsIgnoredOnStage_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("ignored"); // the "ignored on stage:" line, "" for none
    QTest::addColumn<QString>("songs");   // the "songs in the file:" line, "" for none
    QTest::addColumn<int>("exitCode");

    // Layout of printed songbooks is no problem: the file checks clean.
    QTest::newRow("layout directives, grouped by name")
        << QStringLiteral("{title: T}\n{columns: 2}\n{define: G base-fret 1 frets 3 2 0 0 0 3}\n[G]La\n"
                          "{define: C base-fret 1 frets x 3 2 0 1 0}\n{new_page}\n{chordcolour: red}\n")
        << QStringLiteral("  ignored on stage: {columns} line 2; {define} lines 3, 5; {new_page} line 6; {chordcolour} line 7")
        << QString() << 0;
    QTest::newRow("a selector not chosen")
        << QStringLiteral("{c-piano: soft}\n{start_of_chorus-guitar}\nStrum\n{end_of_chorus-guitar}\n")
        << QStringLiteral("  ignored on stage: {c-piano} line 1; {start_of_chorus-guitar} line 2") << QString() << 0;
    QTest::newRow("standard ChordPro directives are all known")
        << QStringLiteral("{t Song}\n{sorttitle: Song}\n{composer: A}\n{time: 3/4}\n{sov: Verse 1}\nla\n{eov}\n"
                          "{soc}\nla\n{eoc}\n{chorus}\n{ci: x}\n{cb: y}\n{highlight: z}\n{start_of_abc}\nX:1\n"
                          "{end_of_abc}\n{image: src=\"none.png\"}\n")
        << QString() << QString() << 1; // only the missing picture is a problem
    // Two separators, the short {ns} and the long {new_song}, part the text into three songs.
    QTest::newRow("several songs") << QStringLiteral("{t: One}\nla\n{ns}\n{t: Two}\nla\n{new_song}\n{t: Three}\n")
                                   << QString() << QStringLiteral("  songs in the file: 3") << 0;
    QTest::newRow("unknown directives are still problems") << QStringLiteral("{colums: 2}\nla\n") << QString()
                                                           << QString() << 1;
}

void TestTavrineTool::checkListsWhatIsIgnoredOnStage()
{
    QFETCH(QString, song);
    QFETCH(QString, ignored);
    QFETCH(QString, songs);
    QFETCH(int, exitCode);
    const CheckRun run = runCheck(song);
    // An empty column means that the line must be absent, so an unexpected report fails the row as
    // well.
    QCOMPARE(run.lines.filter(QStringLiteral("  ignored on stage: ")), ignored.isEmpty() ? QStringList() : QStringList{ignored});
    QCOMPARE(run.lines.filter(QStringLiteral("  songs in the file: ")), songs.isEmpty() ? QStringList() : QStringList{songs});
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 1)
        QVERIFY(!run.lines.filter(QStringLiteral("problem(s)")).isEmpty());
    // A standard directive is never reported unknown.
    const QStringList unknown = run.lines.filter(QStringLiteral("unknown directive"));
    // The row's name decides the expected count: one unknown directive when it begins with
    // "unknown", none otherwise. Renaming a row or adding one has to respect this.
    QCOMPARE(unknown.size(), QByteArray(QTest::currentDataTag()).startsWith("unknown") ? 1 : 0);
}

void TestTavrineTool::checkJsonListsMetaData()
{
    const CheckRun run = runCheck(QStringLiteral("{title: The Old Mill}\n{sorttitle: Old Mill}\n{composer: Ada Reed}\n"
                                                 "{meta: tuning Drop D}\n{np}\nla\n"),
                                  {QStringLiteral("--json")});
    QCOMPARE(run.exitCode, 0);
    const QJsonDocument document = QJsonDocument::fromJson(run.output);
    // A missing key or an empty array yields an empty object here, so malformed output shows up as
    // a failed comparison below and not as a crash.
    const QJsonObject file = document.object().value(QStringLiteral("files")).toArray().at(0).toObject();
    QCOMPARE(file.value(QStringLiteral("model")).toObject().value(QStringLiteral("title")).toString(),
             QStringLiteral("The Old Mill"));
    const QJsonArray meta = file.value(QStringLiteral("meta")).toArray();
    QStringList pairs;
    for (const QJsonValue& entry : meta)
        pairs << entry[QStringLiteral("name")].toString() + QLatin1Char('=') + entry[QStringLiteral("value")].toString();
    // The pairs keep the order of the file, and the title is not among them. {meta: tuning Drop D}
    // is split after its first word, giving the name "tuning" and the value "Drop D".
    QCOMPARE(pairs, (QStringList{"sorttitle=Old Mill", "composer=Ada Reed", "tuning=Drop D"}));
    const QJsonArray ignored = file.value(QStringLiteral("ignoredOnStage")).toArray();
    QCOMPARE(ignored.size(), 1);
    // The directive is reported as it was typed, "np", on the fifth line of the song.
    QCOMPARE(ignored.at(0)[QStringLiteral("directive")].toString(), QStringLiteral("np"));
    QCOMPARE(ignored.at(0)[QStringLiteral("line")].toInt(), 5);
}

namespace {

// QFile creates no folders, so the path to the file is made first. The function returns void
// because QVERIFY contains a plain return.
void writeText(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// One source folder is gone: the other is read and written, the gone one is named, and the
// exit status says that not everything was read.
void TestTavrineTool::syncReadsTheReadableSourcesAndFailsOnTheOthers()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString store = documents + QStringLiteral("/TavrineData/Database");
    const QString band = home.filePath(QStringLiteral("Band"));
    const QString gone = home.filePath(QStringLiteral("Gone"));
    // Writing this file also creates the Band folder; nothing creates Gone, which makes it the
    // unreadable source.
    writeText(band + QStringLiteral("/Alpha.txt"), "{title: Alpha}\n");
    // Both paths go into one arg() call, so a "%" followed by a digit in the first path is not
    // taken for a placeholder.
    const QByteArray sources = QStringLiteral(R"([{"id":1,"name":"Band","localFolder":"Band","dropboxFolder":"%1"},)"
                                              R"({"id":2,"name":"Gone","localFolder":"Gone","dropboxFolder":"%2"}])")
                                   .arg(band, gone)
                                   .toUtf8();
    writeText(store + QStringLiteral("/sources.json"), sources);
    // The lists start empty, so a song found in songs.json afterwards was put there by the sync.
    for (const char* name : {"songs.json", "nonsongs.json", "setlists.json", "books.json"})
        writeText(store + QLatin1Char('/') + QLatin1String(name), "[]");

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These three variables lead the tool to the temporary home, its settings and its documents,
    // and keep it off the data of whoever runs the test. The rest of the environment is passed on
    // unchanged.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documents);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(TAVRINE_TOOL), {QStringLiteral("sync")});
    QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(out.contains(QStringLiteral("could not access files of source \"Gone\" in folder \"%1\"").arg(gone)), qPrintable(out));
    QVERIFY2(err.contains(gone), qPrintable(err));
    QFile songs(store + QStringLiteral("/songs.json"));
    QVERIFY(songs.open(QIODevice::ReadOnly));
    // The readable source was stored although the run ended with status 1; the quotes make the
    // match a whole JSON string.
    QVERIFY(songs.readAll().contains("\"Alpha.txt\""));
}

// Registers the class as "tst_tavrine_tool", the file name up to its first dot. A QCoreApplication
// is enough, since the tests open no window.
TAVRINE_TEST_GUILESS_MAIN(TestTavrineTool)
#include "tst_tavrine_tool.moc"
