// The song page's clock text and metronome: the phase, tempo marks and a restart with each song.
#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/song_page_logic.h"
#include "core/song/song_tiles.h"
#include "core/song/translator.h"
#include "core/state/global_data_manager.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_midi_devices.h"
#include "support/manual_clock.h"
#include "support/song_page_fixture.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QCoroTask>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;
using namespace std::chrono_literals;

// Checks the song page's two time-driven displays, the clock text and the metronome flash, against
// a clock and tickers moved by hand. The clock tests jump the manual clock to a time of day. The
// metronome tests either tick the metronome ticker directly or play the song frame by frame. The
// beat's phase is counted from the opening of a song: a tempo mark changes the beat's length
// without resetting the phase, and moving to another song starts it again.
class TestSongPageTiming : public SongPageFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { setUpPage(); }
    void cleanup() { tearDownPage(); }
    void clockText_data();
    void clockText();
    void metronomePhase_data();
    void metronomePhase();
    void metronomeFollowsTempoMarks_data();
    void metronomeFollowsTempoMarks();
    void metronomePhaseRestartsWithTheSong_data();
    void metronomePhaseRestartsWithTheSong();
};

void TestSongPageTiming::clockText_data()
{
    // Minutes after 20:00, the fixture's start time: 65 gives 21:05 and 247 gives 0:07 the next
    // day.
    QTest::addColumn<int>("minutesAfterEight");
    QTest::addColumn<bool>("clock24Hrs");
    QTest::addColumn<QString>("text");
    QTest::newRow("21:05 24 h") << 65 << true << "21:05";
    QTest::newRow("21:05 12 h") << 65 << false << "9:05";
    QTest::newRow("00:07 24 h") << 247 << true << "0:07";
    // Hour 0 is written as 12 in the 12-hour form, while the 24-hour form keeps it as 0. Neither
    // form pads the hour.
    QTest::newRow("00:07 12 h") << 247 << false << "12:07";
    QTest::newRow("12:30 12 h") << 990 << false << "12:30";
    QTest::newRow("09:30 24 h") << 810 << true << "9:30";
}

void TestSongPageTiming::clockText()
{
    QFETCH(int, minutesAfterEight);
    QFETCH(bool, clock24Hrs);
    QFETCH(QString, text);

    m_globals->profiles().settings.clock24Hrs = clock24Hrs;
    open({songItem(QStringLiteral("Timed"))});
    // A newly opened page shows this text until the clock timer first fires.
    QCOMPARE(m_engine->clockText(), QStringLiteral("00:00"));
    m_engine->disposeSongPage(); // the clock timer would fire every second on the way
    // Stops one second short of the wanted time. The reopened page then needs a single second, and
    // so a single update, to reach it.
    m_clock->advance(qint64(minutesAfterEight) * 60000 - 1000);
    open({songItem(QStringLiteral("Timed"))});
    m_clock->advance(1000);
    QCOMPARE(m_engine->clockText(), text);
}

void TestSongPageTiming::metronomePhase_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<QList<int>>("frames");   // elapsed ms of each frame
    // The frames add up to 250, 500, 501, 999, 1000, 1250 and 1750 ms, so both edges of the flash
    // are hit to the millisecond.
    QTest::addColumn<QList<bool>>("flashes"); // the indicator after each frame
    // 120 bpm: a beat of 500 ms, on for [0, 500], off for (500, 1000).
    QTest::newRow("120") << "Tempo" << 120 << QList<int>{250, 250, 1, 498, 1, 250, 500}
                         << QList<bool>{true, true, false, false, true, true, false};
    // Doubled: 250 ms beats.
    QTest::newRow("doubled") << "Double" << 240 << QList<int>{250, 1, 249, 1} << QList<bool>{true, false, true, true};
    // A tempo of 0 and a missing tempo, reported as -1, both leave the metronome off.
    QTest::newRow("off") << "Quiet" << 0 << QList<int>{250, 500} << QList<bool>{false, false};
    QTest::newRow("no tempo") << "Timed" << -1 << QList<int>{250, 500} << QList<bool>{false, false};
}

void TestSongPageTiming::metronomePhase()
{
    QFETCH(QString, song);
    QFETCH(int, tempo);
    QFETCH(QList<int>, frames);
    QFETCH(QList<bool>, flashes);

    open({songItem(song)});
    QCOMPARE(m_engine->metroTempo(), tempo);
    QCOMPARE(metroTicker()->isActive(), tempo >= 1);
    QList<bool> seen;
    for (const int ms : frames) {
        // Ticks the metronome alone without moving the manual clock. In the rows without a beat
        // the ticker is inactive, and the indicator must stay dark even when ticked.
        metroTicker()->tick(ms);
        seen << m_engine->metroFlash();
    }
    QCOMPARE(seen, flashes);
}

void TestSongPageTiming::metronomeFollowsTempoMarks_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("120 then 60") << "TempoChange" << 120 << 60;
    QTest::newRow("doubled") << "DoubleChange" << 240 << 120;
}

void TestSongPageTiming::metronomeFollowsTempoMarks()
{
    QFETCH(QString, song);
    QFETCH(int, first);
    QFETCH(int, second);

    open({songItem(song)});
    QCOMPARE(m_engine->song().tempos.size(), 2);
    const double markAt = m_engine->song().tempos.at(1).position;
    QCOMPARE(m_engine->metroTempo(), first);
    const qint64 start = m_clock->elapsedMs(); // the metronome ticks only in frames from here
    act(ActionTypes::play);
    QVERIFY(framesUntil([&] { return m_engine->position() >= markAt; }));
    QCOMPARE(m_engine->metroTempo(), second);
    QVERIFY(metroTicker()->isActive());
    // The beat gets longer without the phase starting again at the mark.
    const qint64 beat = 60000 / second;
    for (int i = 0; i < 100; ++i) {
        frame(13);
        // The phase is taken from the start of the song, not from the mark. The 100 frames cover
        // 1300 ms, longer than either beat, so at least one change of the flash falls within them.
        const qint64 phase = (m_clock->elapsedMs() - start) % (2 * beat);
        QCOMPARE(m_engine->metroFlash(), phase <= beat);
    }
    act(ActionTypes::restart);
    // A restart goes back before the mark, so the first tempo must apply again.
    QCOMPARE(m_engine->metroTempo(), first);
    QVERIFY(metroTicker()->isActive());
}

void TestSongPageTiming::metronomePhaseRestartsWithTheSong_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("before"); // ms on the first song ("Tempo", 120)
    QTest::addColumn<int>("after");  // ms on the second song
    QTest::addColumn<bool>("flash");
    // The times are chosen so that a phase carried over from the first song gives the opposite
    // result. Here 100 ms is on, but 600 + 100 = 700 ms would be off.
    QTest::newRow("same tempo") << "Tempo" << 600 << 100 << true;
    QTest::newRow("doubled") << "Double" << 700 << 200 << true;
    // With 250 ms beats, 300 ms is off, while a carried-over 700 ms would be 200 ms into the cycle
    // and on.
    QTest::newRow("doubled, off beat") << "Double" << 400 << 300 << false;
}

void TestSongPageTiming::metronomePhaseRestartsWithTheSong()
{
    QFETCH(QString, second);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, flash);

    open({songItem(QStringLiteral("Tempo")), songItem(second)});
    metroTicker()->tick(before);
    act(ActionTypes::next);
    QVERIFY(metroTicker()->isActive());
    metroTicker()->tick(after);
    QCOMPARE(m_engine->metroFlash(), flash);
}

TAVRINE_TEST_MAIN(TestSongPageTiming)
#include "tst_song_page_timing.moc"
