// tavrine-tool as a song author runs it: the program itself, on small song files.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestTavrineTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkReportsDuration_data();
    void checkReportsDuration();
    void syncReadsTheReadableSourcesAndFailsOnTheOthers();
};

void TestTavrineTool::checkReportsDuration_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("duration"); // the "duration:" line of the report

    // Thirty bars of four beats at 120 beats a minute: one minute, with no duration given.
    QTest::newRow("bars at a tempo") << QStringLiteral("{title: Bars}\n{tempo: 120}\n{bpb: 4}\nOne\n{bar: 16}\nTwo\n{bar: 31}\n")
                                     << QStringLiteral("  duration: 1:00 (60 s)");
    QTest::newRow("bars, 3 beats at 90") << QStringLiteral("{tempo: 90}\n{bpb: 3}\nOne\nTwo\n{bar: 61}\n")
                                         << QStringLiteral("  duration: 2:00 (120 s)");
    // The last time mark sits at the end: the song lasts until it.
    QTest::newRow("time marks") << QStringLiteral("One\n{d_time: 0:20}\nTwo\n{d_time: 0:45}\n")
                                << QStringLiteral("  duration: 0:45 (45 s)");
    // A duration runs the song over that time, its timed pauses included.
    QTest::newRow("duration with a pause") << QStringLiteral("{duration: 3:25}\n{pause: 5}\nOne\nTwo\n")
                                           << QStringLiteral("  duration: 3:25 (205 s)");
    QTest::newRow("not timed") << QStringLiteral("{title: Free}\nOne\nTwo\n") << QStringLiteral("  duration: 0:00 (0 s)");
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
    QVERIFY2(tool.waitForFinished(30000), qPrintable(tool.errorString()));
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QStringList reported = lines.filter(QStringLiteral("  duration: "));
    QCOMPARE(reported, QStringList{duration});
}

namespace {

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
    writeText(band + QStringLiteral("/Alpha.txt"), "{title: Alpha}\n");
    const QByteArray sources = QStringLiteral(R"([{"id":1,"name":"Band","localFolder":"Band","dropboxFolder":"%1"},)"
                                              R"({"id":2,"name":"Gone","localFolder":"Gone","dropboxFolder":"%2"}])")
                                   .arg(band, gone)
                                   .toUtf8();
    writeText(store + QStringLiteral("/sources.json"), sources);
    for (const char* name : {"songs.json", "nonsongs.json", "setlists.json", "books.json"})
        writeText(store + QLatin1Char('/') + QLatin1String(name), "[]");

    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
    QVERIFY(songs.readAll().contains("\"Alpha.txt\""));
}

QTEST_GUILESS_MAIN(TestTavrineTool)
#include "tst_tavrine_tool.moc"
