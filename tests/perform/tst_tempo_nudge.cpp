// The tempo nudge: the steps and limits of a song's scroll speed, the scroll engine at a
// nudged speed, and the memory of nudged speeds in their file.

#include "core/perform/scroll_engine.h"
#include "core/perform/song_speed_memory.h"
#include "core/perform/tempo_nudge.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

const QString kSongA = SongSpeedMemory::songName(QStringLiteral("Band"), QStringLiteral("Harbour Lights.cho"));
const QString kSongB = SongSpeedMemory::songName(QStringLiteral("Band"), QStringLiteral("Slow Train.txt"));
const QString kOtherSource = SongSpeedMemory::songName(QStringLiteral("Duo"), QStringLiteral("Harbour Lights.cho"));

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A tall song with the scroll table `scrolls` in a 1000-pixel view, on the manual clock.
struct ScrollingSong {
    explicit ScrollingSong(QList<ScrollEntry> scrolls) : scroll(clock)
    {
        auto owned = std::make_unique<ManualFrameTicker>();
        ticker = owned.get();
        scroll.setTicker(std::move(owned));
        scroll.setViewSize(QSizeF(1000, 1000));
        PrompterSong song;
        song.height = 10000;
        song.hasScrollInfo = true;
        song.scrolls = std::move(scrolls);
        scroll.setSong(song);
    }
    // `frames` frames of a tenth of a second each.
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock.advance(100);
            ticker->tick(100);
        }
    }

    ManualClock clock;
    ScrollEngine scroll;
    ManualFrameTicker* ticker = nullptr;
};

} // namespace

class TestTempoNudge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsAndLimits_data();
    void stepsAndLimits();
    void nothingToNudgeWithoutASong();
    void speedAfterATimeMark_data();
    void speedAfterATimeMark();
    void nudgeWhilePlayingActsAtOnce();
    void rememberedAcrossARestart();
    void damagedFileStartsEmptyAndIsKeptAside();
};

void TestTempoNudge::stepsAndLimits_data()
{
    QTest::addColumn<QString>("presses"); // "+" faster, "-" slower
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << "" << 100 << "";
    QTest::newRow("one faster") << "+" << 110 << "Speed 110%";
    QTest::newRow("two faster") << "++" << 120 << "Speed 120%";
    QTest::newRow("one slower") << "-" << 90 << "Speed 90%";
    QTest::newRow("back to normal") << "++--" << 100 << "";
    QTest::newRow("slowest") << "-----" << 50 << "Speed 50%";
    QTest::newRow("not below the slowest") << "--------" << 50 << "Speed 50%";
    QTest::newRow("fastest") << QString(10, QLatin1Char('+')) << 200 << "Speed 200%";
    QTest::newRow("not above the fastest") << QString(14, QLatin1Char('+')) << 200 << "Speed 200%";
    QTest::newRow("down from the top") << QString(14, QLatin1Char('+')) + QLatin1Char('-') << 190 << "Speed 190%";
}

void TestTempoNudge::stepsAndLimits()
{
    QFETCH(QString, presses);
    QFETCH(int, speed);
    QFETCH(QString, text);

    ManualClock clock;
    ScrollEngine scroll(clock);
    TempoNudge nudge(scroll);
    QTemporaryDir store;
    nudge.open(store.path());
    nudge.show(kSongA);
    for (const QChar press : presses)
        QVERIFY(nudge.nudge(press == QLatin1Char('+') ? 1 : -1));
    QCOMPARE(nudge.speed(), speed);
    QCOMPARE(nudge.text(), text);
    QCOMPARE(scroll.speedPercent(), speed);
}

void TestTempoNudge::nothingToNudgeWithoutASong()
{
    ManualClock clock;
    ScrollEngine scroll(clock);
    TempoNudge nudge(scroll);
    QTemporaryDir store;
    nudge.open(store.path());
    nudge.show(kSongA);
    QVERIFY(nudge.nudge(1));
    // A section or an instruction: nothing scrolls by itself, and nothing is kept for it.
    nudge.show(QString());
    QCOMPARE(nudge.speed(), 100);
    QVERIFY(!nudge.nudge(1));
    QCOMPARE(scroll.speedPercent(), 100);
    // The song shown again plays at its nudged speed.
    nudge.show(kSongA);
    QCOMPARE(scroll.speedPercent(), 110);
}

void TestTempoNudge::speedAfterATimeMark_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("position"); // after two seconds, frames of 100 ms
    // 100 px/s to 150, then 50 px/s: at 100 % the mark is passed at 1.5 s.
    QTest::newRow("100 %") << 100 << 175.0;
    // 120 px/s reaches 156 at 1.3 s, then 60 px/s for 0.7 s.
    QTest::newRow("120 %") << 120 << 198.0;
    // 50 px/s never reaches the mark in two seconds.
    QTest::newRow("50 %") << 50 << 100.0;
    // 200 px/s reaches 160 at 0.8 s, then 100 px/s for 1.2 s.
    QTest::newRow("200 %") << 200 << 280.0;
}

void TestTempoNudge::speedAfterATimeMark()
{
    QFETCH(int, percent);
    QFETCH(double, position);

    ScrollingSong playing({{0, 0, 100}, {150, 0, 50}});
    playing.scroll.setSpeedPercent(percent);
    playing.scroll.startFromTop();
    playing.run(20);
    QCOMPARE(playing.scroll.position(), position);
}

void TestTempoNudge::nudgeWhilePlayingActsAtOnce()
{
    ScrollingSong playing({{0, 0, 100}});
    TempoNudge nudge(playing.scroll);
    QTemporaryDir store;
    nudge.open(store.path());
    nudge.show(kSongA);
    playing.scroll.startFromTop();
    playing.run(10);
    QCOMPARE(playing.scroll.position(), 100.0);
    for (int i = 0; i < 5; ++i)
        nudge.nudge(1);
    playing.run(10);
    QCOMPARE(playing.scroll.position(), 250.0);
    QCOMPARE(playing.scroll.status(), ScrollStatus::playing);
}

void TestTempoNudge::rememberedAcrossARestart()
{
    QTemporaryDir store;
    const QString path = store.filePath(QString(SongSpeedMemory::kFileName));
    {
        SongSpeedMemory memory;
        memory.open(store.path());
        QCOMPARE(memory.speedOf(kSongA), 100);
        QVERIFY(memory.remember(kSongA, 120));
        QVERIFY(memory.remember(kSongB, 80));
        QVERIFY(QFile::exists(path));
    }
    SongSpeedMemory restarted;
    restarted.open(store.path());
    QCOMPARE(restarted.speedOf(kSongA), 120);
    QCOMPARE(restarted.speedOf(kSongB), 80);
    // The same file name in another source is another song.
    QCOMPARE(restarted.speedOf(kOtherSource), 100);

    // Back at 100 % the song is forgotten, in the file too.
    QVERIFY(restarted.remember(kSongA, 100));
    QVERIFY(!fileBytes(path).contains("Harbour Lights"));
    SongSpeedMemory again;
    again.open(store.path());
    QCOMPARE(again.speedOf(kSongA), 100);
    QCOMPARE(again.speedOf(kSongB), 80);
    // Nothing is left beside the file by its saves.
    QCOMPARE(QDir(store.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString(SongSpeedMemory::kFileName)});
}

void TestTempoNudge::damagedFileStartsEmptyAndIsKeptAside()
{
    QTemporaryDir store;
    const QString path = store.filePath(QString(SongSpeedMemory::kFileName));
    const QByteArray damaged = QByteArrayLiteral("{\"Band/Harbour Lights.cho\": 120, \"Band/Slow");
    writeBytes(path, damaged);

    SongSpeedMemory memory;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("song speeds .* are damaged")));
    memory.open(store.path());
    QCOMPARE(memory.speedOf(kSongA), 100);
    // Until a speed changes the damaged file stays as it is.
    QCOMPARE(fileBytes(path), damaged);
    QVERIFY(memory.remember(kSongB, 90));
    QCOMPARE(fileBytes(path + QStringLiteral(".damaged")), damaged);

    SongSpeedMemory restarted;
    restarted.open(store.path());
    QCOMPARE(restarted.speedOf(kSongB), 90);
}

TAVRINE_TEST_GUILESS_MAIN(TestTempoNudge)
#include "tst_tempo_nudge.moc"
