// Playing, pausing and paging through the song on screen: the status it goes through, timed
// pauses and stop marks, the scroll reaching the song's duration in time, page moves at any
// frame rate.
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

// Drives the song page engine the way a player does: act() presses an action, and frame() or
// framesUntil() moves time on until a condition holds. The tests then read status, position, title
// and scroll ticker back from m_engine. They share the page the fixture sets up, and the tests
// that change profile settings do so before open() loads the song. Most are table-driven, and the
// songs are picked by name for the scroll information or pauses they carry. Positions are measured
// against the focus offset, the header height and kPageViewHeight.
class TestSongPagePlayback : public SongPageFixture {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so the rows of a
    // table do not share one page setup.
    void init() { setUpPage(); }
    void cleanup() { tearDownPage(); }
    // Qt Test finds the table by the test's name plus "_data" and then runs the test once per row.
    // Renaming one of the pair without the other leaves QFETCH with no columns to read.
    void statusTransitions_data();
    void statusTransitions();
    void timedPause_data();
    void timedPause();
    void stopMarkPauses();
    void pageMovesIgnorePausesAndStopAtEnd();
    void playWithoutScrollInfoMovesAFullPage();
    void pageDownFromReadyThenPlayContinues();
    void scrollingReachesTheDurationInTime_data();
    void scrollingReachesTheDurationInTime();
    void universalWithoutScrollInfoPagesDown_data();
    void universalWithoutScrollInfoPagesDown();
    void pageUpMovesHalfAPage_data();
    void pageUpMovesHalfAPage();
    void pageMoveTakesTheSameTimeAtAnyFrameRate_data();
    void pageMoveTakesTheSameTimeAtAnyFrameRate();
    void pageMoveWhilePlayingKeepsScrolling_data();
    void pageMoveWhilePlayingKeepsScrolling();
};

void TestSongPagePlayback::statusTransitions_data()
{
    QTest::addColumn<QString>("song");
    // With this setting a page down from ready starts playback, provided the song has scroll
    // information. The two rows that set it show both outcomes.
    QTest::addColumn<bool>("startOnDown");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<ScrollStatus>("status");
    QTest::addColumn<QString>("word");

    // Steps: play, universal, down, up, restart, end (frames until finished), wait (a few frames).
    QTest::newRow("loaded") << "Timed" << false << "" << ScrollStatus::ready << "Ready";
    QTest::newRow("play") << "Timed" << false << "play" << ScrollStatus::playing << "Playing";
    QTest::newRow("play twice") << "Timed" << false << "play play" << ScrollStatus::paused << "Paused";
    QTest::newRow("resume") << "Timed" << false << "play play play" << ScrollStatus::playing << "Playing";
    QTest::newRow("universal") << "Timed" << false << "universal" << ScrollStatus::playing << "Playing";
    QTest::newRow("universal twice") << "Timed" << false << "universal universal" << ScrollStatus::paused << "Paused";
    // A page down leaves ready for good: the song counts as paused, so a later play goes on from
    // where the page move ended.
    QTest::newRow("down from ready") << "Timed" << false << "down" << ScrollStatus::paused << "Paused";
    QTest::newRow("down starts") << "Timed" << true << "down" << ScrollStatus::playing << "Playing";
    QTest::newRow("down without scroll info") << "Plain" << true << "down" << ScrollStatus::paused << "Paused";
    // The wait step first lets the song scroll past the top of its body, so Ready here shows a
    // restart from the middle of playback.
    QTest::newRow("restart") << "Timed" << false << "play wait restart" << ScrollStatus::ready << "Ready";
    QTest::newRow("end") << "Timed" << false << "play end" << ScrollStatus::finished << "Finished";
    QTest::newRow("up after end") << "Timed" << false << "play end up" << ScrollStatus::paused << "Paused";
    // A finished song stays finished on play and on page down. Page up does leave that status, and
    // the song is then paused.
    QTest::newRow("play when finished") << "Timed" << false << "play end play" << ScrollStatus::finished << "Finished";
    QTest::newRow("down when finished") << "Timed" << false << "play end down" << ScrollStatus::finished << "Finished";
    QTest::newRow("timed pause") << "PauseFive" << false << "play waiting" << ScrollStatus::waiting << "Waiting";
    // During a timed wait play cuts the wait short and scrolling resumes. It does not pause the
    // song, as it would while playing.
    QTest::newRow("play ends wait") << "PauseFive" << false << "play waiting play" << ScrollStatus::playing << "Playing";
    QTest::newRow("stop mark") << "Stop" << false << "play paused" << ScrollStatus::paused << "Paused";
}

void TestSongPagePlayback::statusTransitions()
{
    QFETCH(QString, song);
    QFETCH(bool, startOnDown);
    QFETCH(QString, steps);
    QFETCH(ScrollStatus, status);
    QFETCH(QString, word);

    m_globals->profiles().settings.startOnDown = startOnDown;
    open({songItem(song)});
    // The "loaded" row has no steps. Without SkipEmptyParts, splitting its empty string would give
    // one empty step instead of none.
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Action names are tried first; the other words each run frames until a condition is met.
        // A word that is neither fails the row, so a typing mistake in the table cannot pass
        // unnoticed.
        if (const std::optional<ActionTypes> action = actionNamed(step))
            act(*action);
        else if (step == QLatin1String("wait"))
            QVERIFY(framesUntil([this] { return m_engine->position() > m_engine->song().headerHeight + 1; }));
        else if (step == QLatin1String("end"))
            QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::finished; }));
        else if (step == QLatin1String("waiting"))
            QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::waiting; }));
        else if (step == QLatin1String("paused"))
            QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::paused; }));
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(m_engine->status(), status);
    QCOMPARE(m_engine->titleText(), song + QStringLiteral(" - ") + word);
    // Compared for equality, so the play state is also checked to be off in the ready, waiting,
    // paused and finished rows.
    QCOMPARE(m_engine->playState(), status == ScrollStatus::playing);
}

void TestSongPagePlayback::timedPause_data()
{
    QTest::addColumn<QString>("song");
    // The last elapsed millisecond at which the song still waits. For a 5 s pause, 5999 ms is 5
    // whole seconds, which does not exceed 5, while 6000 ms gives 6 and ends the wait.
    QTest::addColumn<qint64>("lastWaitingMs");
    QTest::addColumn<QString>("move"); // a page move pressed as the wait begins
    QTest::newRow("5 s") << "PauseFive" << qint64(5999) << "";
    // A pause of zero still holds the song for a full second: 999 ms counts as 0 whole seconds,
    // and 1000 ms is the first value above the pause.
    QTest::newRow("0 s") << "PauseZero" << qint64(999) << "";
    // The move ends long before the wait, which must still end by itself.
    QTest::newRow("5 s, page down") << "PauseFive" << qint64(5999) << "down";
    QTest::newRow("5 s, page up") << "PauseFive" << qint64(5999) << "up";
    // The wait ends while the move still runs.
    QTest::newRow("0 s, page down") << "PauseZero" << qint64(999) << "down";
}

void TestSongPagePlayback::timedPause()
{
    QFETCH(QString, song);
    QFETCH(qint64, lastWaitingMs);
    QFETCH(QString, move);

    open({songItem(song)});
    act(ActionTypes::play);
    // The frames stop as soon as the status changes, so the elapsed time counted below starts with
    // the wait itself.
    QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::waiting; }));
    QCOMPARE(m_engine->titleText(), song + QStringLiteral(" - Waiting"));
    QCOMPARE(m_engine->statusColor(), QColor::fromRgba(0xFFF57C00u));
    // A timed wait keeps the ticker running, unlike a stop mark, where stopMarkPauses() expects it
    // to be inactive.
    QVERIFY(scrollTicker()->isActive());
    const double heldAt = m_engine->position();
    if (!move.isEmpty()) {
        act(*actionNamed(move));
        // Confirms that the press was accepted during the wait. Otherwise the rows with a move
        // would test nothing more than the plain ones.
        QVERIFY(m_engine->isManualMove());
    }

    // Whole seconds since the wait began must exceed the pause: one millisecond short of
    // that the song still waits, and does not move by itself.
    for (qint64 elapsed = 0; elapsed + 100 <= lastWaitingMs; elapsed += 100)
        frame(100);
    // The loop covers whole steps of 100 ms and this frame the rest: for 5999 ms that is 59
    // frames, 5900 ms, and then 99 ms. One more millisecond must end the wait.
    frame(double(lastWaitingMs % 100));
    QCOMPARE(m_engine->status(), ScrollStatus::waiting);
    // A page move changes the position during the wait, so the held position can be compared just
    // in the rows without one.
    if (move.isEmpty())
        QCOMPARE(m_engine->position(), heldAt);
    frame(1);
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    QVERIFY(m_engine->playState());
    // A page move can outlast the wait, as in the 0 s row. It has to be over before the position
    // is sampled, or the increase checked below could come from the move instead of playback.
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    const double resumedAt = m_engine->position();
    frame(100);
    QVERIFY(m_engine->position() > resumedAt);
}

void TestSongPagePlayback::stopMarkPauses()
{
    open({songItem(QStringLiteral("Stop"))});
    act(ActionTypes::play);
    QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::paused; }));
    // The song stays at a stop mark until the next press, so no frames are needed in the meantime.
    QVERIFY(!scrollTicker()->isActive());
    // This is a lower bound: the song must not stop before the mark, but a stop slightly past it
    // is accepted.
    QVERIFY(m_engine->position() >= m_engine->song().pauses.first().position);
    // The next play goes on from the mark and does not stop at it again.
    act(ActionTypes::play);
    // Any end of playback leaves the loop. Stopping at the same mark again would show up as
    // paused, which the comparison with finished then rejects.
    QVERIFY(framesUntil([this] { return m_engine->status() != ScrollStatus::playing; }));
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
}

void TestSongPagePlayback::pageMovesIgnorePausesAndStopAtEnd()
{
    open({songItem(QStringLiteral("PauseFive"))});
    const double pauseAt = m_engine->song().pauses.first().position;
    QList<ScrollStatus> seen;
    // The limit of 100 presses keeps a page move that makes no progress from looping forever; the
    // check for finished after the loop then fails.
    for (int presses = 0; presses < 100 && m_engine->status() != ScrollStatus::finished; ++presses) {
        act(ActionTypes::down);
        // The status is recorded both right after the press and once the move has ended, so a wait
        // entered at either moment would be seen.
        seen << m_engine->status();
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
        seen << m_engine->status();
    }
    QVERIFY(!seen.contains(ScrollStatus::waiting));
    // Shows that the moves really went past the pause. Without this, never having seen waiting
    // would prove nothing.
    QVERIFY(m_engine->position() > pauseAt);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
    QCOMPARE(m_engine->position(), m_engine->endPosition());
    QVERIFY(!scrollTicker()->isActive());
    // The view ends with the bottom of the tail at its bottom.
    QCOMPARE(m_engine->scrollOffset(), m_engine->heightWithTail() - kPageViewHeight);
}

void TestSongPagePlayback::playWithoutScrollInfoMovesAFullPage()
{
    // The amount is a percentage of the view height, so 90 becomes the 0.9 view heights expected
    // below.
    m_globals->profiles().settings.fullPageAmount = 90;
    open({songItem(QStringLiteral("Plain"))});
    QVERIFY(!m_engine->song().hasScrollInfo);
    QVERIFY(m_engine->song().height > m_engine->focusOffset());
    act(ActionTypes::play);
    // Without scroll information play never enters playing: the status is already paused while the
    // page move runs, and stays so when it ends.
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    // The first page is counted from the focus offset, not from the top of the body.
    QCOMPARE(m_engine->position(), m_engine->focusOffset() + 0.9 * kPageViewHeight);
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
    QVERIFY(!scrollTicker()->isActive());
}

void TestSongPagePlayback::pageDownFromReadyThenPlayContinues()
{
    open({songItem(QStringLiteral("Timed"))});
    act(ActionTypes::down);
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    const double moved = m_engine->position();
    // No half-page amount is set in this test, so the 0.4 rests on the setting's initial value. A
    // different default would break this line without any fault in the paging.
    QCOMPARE(moved, m_engine->focusOffset() + 0.4 * kPageViewHeight);
    act(ActionTypes::play);
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    // Play from paused keeps the position reached by the page move; a jump back to the top of the
    // body would show here.
    QCOMPARE(m_engine->position(), moved);

    // From ready, play starts at the top of the body instead.
    act(ActionTypes::restart);
    act(ActionTypes::play);
    QCOMPARE(m_engine->position(), m_engine->song().headerHeight);
}

void TestSongPagePlayback::scrollingReachesTheDurationInTime_data()
{
    QTest::addColumn<double>("frameMs");
    QTest::addColumn<qint64>("handlerMs"); // time the screen spends on each new scroll offset
    QTest::newRow("7 ms frames") << 7.0 << qint64(0);
    QTest::newRow("16 ms frames") << 16.0 << qint64(0);
    QTest::newRow("33 ms frames") << 33.0 << qint64(0);
    QTest::newRow("100 ms frames") << 100.0 << qint64(0);
    QTest::newRow("16 ms frames, 1 ms painting") << 16.0 << qint64(1);
    QTest::newRow("33 ms frames, 5 ms painting") << 33.0 << qint64(5);
}

void TestSongPagePlayback::scrollingReachesTheDurationInTime()
{
    QFETCH(double, frameMs);
    QFETCH(qint64, handlerMs);

    // The body scrolls past the focus line in the song's 100 seconds, and after any run of
    // frames the position follows the wall-clock time, whatever the frame length and however
    // long the screen takes to show each offset.
    open({songItem(QStringLiteral("Timed"))});
    const PrompterSong& song = m_engine->song();
    // One scroll entry means one constant speed through the body, which is what lets the expected
    // position be a straight line in time.
    QCOMPARE(song.scrolls.size(), 1);
    const double speed = song.scrolls.first().speed;
    // Speed is in pixels per second: the height of the body divided by the song's 100 seconds.
    QVERIFY(qFuzzyCompare(speed, (song.height - song.headerHeight) / 100.0));
    act(ActionTypes::play);
    const qint64 start = m_clock->elapsedMs();
    // The slot moves the manual clock on while the offset is being delivered, as a slow screen
    // would. Adding up frame lengths would miss that time, so the row passes only if the engine
    // reads the clock.
    QObject::connect(m_engine, &SongPageManager::scrollOffsetChanged, this, [this, handlerMs] { m_clock->advance(handlerMs); });
    // The run can end past 30 s: frames of 7 ms end it at 30002 ms. The expected position is
    // therefore computed from the clock and not from a fixed 30 s.
    while (m_clock->elapsedMs() - start < 30000)
        frame(frameMs);
    // The time spent showing the last offset comes after the last tick.
    const double seconds = double(m_clock->elapsedMs() - handlerMs - start) / 1000.0;
    QVERIFY2(qFuzzyCompare(m_engine->position(), song.headerHeight + speed * seconds),
             qPrintable(QString::number(m_engine->position())));
}

void TestSongPagePlayback::universalWithoutScrollInfoPagesDown_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<bool>("autoScroll");
    QTest::newRow("no scroll information") << "Plain" << true;
    // This song has scroll information, but with automatic scrolling off the universal action has
    // to page through it all the same.
    QTest::newRow("automatic scrolling off") << "Timed" << false;
}

void TestSongPagePlayback::universalWithoutScrollInfoPagesDown()
{
    QFETCH(QString, song);
    QFETCH(bool, autoScroll);

    m_globals->profiles().settings.autoScroll = autoScroll;
    // The second entry is there for the last press, which moves on once the first song is
    // finished.
    open({songItem(song), songItem(QStringLiteral("Tempo"))});
    // Each press moves a full page, as play does, until the song is finished.
    int presses = 0;
    for (; presses < 50 && m_engine->status() != ScrollStatus::finished; ++presses) {
        // The first press starts with the position still above the focus line, so that page counts
        // from the focus offset. Later pages count from where the previous one ended.
        const double from = std::max(m_engine->position(), m_engine->focusOffset());
        act(ActionTypes::universal);
        QVERIFY(m_engine->isManualMove());
        QVERIFY(!m_engine->isPlaying());
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
        QVERIFY(!m_engine->isPlaying());
        // The last page may be cut short by the end of the song, so the full distance is compared
        // just for the pages before it.
        if (m_engine->status() != ScrollStatus::finished) {
            QCOMPARE(m_engine->status(), ScrollStatus::paused);
            QCOMPARE(m_engine->position(), from + 0.9 * kPageViewHeight);
        }
    }
    // More than one press means the first did not finish the song, so the full-page distance was
    // compared at least once.
    QVERIFY(presses > 1);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
    QCOMPARE(m_engine->position(), m_engine->endPosition());
    // Then the next entry, as usual.
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Ready"));
}

void TestSongPagePlayback::pageUpMovesHalfAPage_data()
{
    QTest::addColumn<qint64>("halfPageAmount");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("ups");
    QTest::addColumn<double>("position"); // in view heights; -1 for the top of the body
    // The first page down moves the focus line's position (0.3) down by the amount.
    QTest::newRow("40 %") << qint64(40) << 2 << 1 << 0.7;
    QTest::newRow("25 %") << qint64(25) << 2 << 1 << 0.55;
    // Three downs and two ups of 25 % give 0.3 + 0.75 - 0.5 = 0.55, the same place as one net page
    // down.
    QTest::newRow("25 %, twice") << qint64(25) << 3 << 2 << 0.55;
    // One down and two ups of 40 % would give 0.3 + 0.4 - 0.8 = -0.1, above the body, so the
    // position must stop at the header height instead.
    QTest::newRow("not above the body") << qint64(40) << 1 << 2 << -1.0;
}

void TestSongPagePlayback::pageUpMovesHalfAPage()
{
    QFETCH(qint64, halfPageAmount);
    QFETCH(int, downs);
    QFETCH(int, ups);
    QFETCH(double, position);

    m_globals->profiles().settings.halfPageAmount = halfPageAmount;
    open({songItem(QStringLiteral("Plain"))});
    // Every page down of the table ends before the end of the song.
    QVERIFY(m_engine->endPosition() > 1.2 * kPageViewHeight);
    // Each move must finish before the next press for the amounts to add up. The furthest the
    // downs reach is 1.1 view heights, two of 40 %, which the check above keeps clear of the end.
    for (int i = 0; i < downs + ups; ++i) {
        act(i < downs ? ActionTypes::down : ActionTypes::up);
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    }
    QCOMPARE(m_engine->position(), position < 0 ? m_engine->song().headerHeight : position * kPageViewHeight);
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
}

void TestSongPagePlayback::pageMoveTakesTheSameTimeAtAnyFrameRate_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<int>("droppedFrameAt"); // a frame that comes three intervals late; -1: none
    QTest::newRow("120 Hz") << 1000.0 / 120 << -1;
    QTest::newRow("60 Hz") << 1000.0 / 60 << -1;
    QTest::newRow("30 Hz") << 1000.0 / 30 << -1;
    // The frame with index 3 takes 50 ms instead of about 16.7. A move of a fixed number of pixels
    // per frame would fall behind here.
    QTest::newRow("60 Hz, a dropped frame") << 1000.0 / 60 << 3;
}

// scrollSpeed is pixels per 60 Hz frame: a page takes distance / (scrollSpeed x 60) seconds
// whatever the display's rate, and a late frame catches up instead of slowing the move.
void TestSongPagePlayback::pageMoveTakesTheSameTimeAtAnyFrameRate()
{
    QFETCH(double, interval);
    QFETCH(int, droppedFrameAt);
    m_globals->profiles().settings.scrollSpeed = 8;
    open({songItem(QStringLiteral("Plain"))});
    act(ActionTypes::down);
    // Read after the press, so that a jump made by the press itself would not count towards the
    // distance the frames cover.
    const double start = m_engine->position();
    double elapsed = 0;
    for (int i = 0; i < 1000 && m_engine->isManualMove(); ++i) {
        const double ms = i == droppedFrameAt ? 3 * interval : interval;
        frame(ms);
        elapsed += ms;
    }
    QVERIFY(!m_engine->isManualMove());
    const double distance = m_engine->position() - start;
    // Guards against a move so short that the allowed timing error would hide a wrong speed.
    QVERIFY(distance > 100);
    // At 8 x 60 = 480 pixels per second, a move of 240 pixels should take 500 ms. The upper bound
    // below adds three intervals, the longest single frame in the table, and the small margin
    // under the lower one absorbs rounding.
    const double expectedMs = distance / (8 * 60.0) * 1000;
    // The move ends on the first frame at or past its target.
    QVERIFY2(elapsed >= expectedMs - 0.01 && elapsed < expectedMs + 3 * interval,
             qPrintable(QStringLiteral("%1 ms for %2 ms").arg(elapsed).arg(expectedMs)));
}

void TestSongPagePlayback::pageMoveWhilePlayingKeepsScrolling_data()
{
    QTest::addColumn<ActionTypes>("move");
    QTest::newRow("down") << ActionTypes::down;
    QTest::newRow("up") << ActionTypes::up;
}

void TestSongPagePlayback::pageMoveWhilePlayingKeepsScrolling()
{
    QFETCH(ActionTypes, move);

    open({songItem(QStringLiteral("Timed"))});
    const double speed = m_engine->song().scrolls.first().speed;
    act(ActionTypes::play);
    // Playback runs for a while first, so both moves start from a song already under way.
    for (int i = 0; i < 200; ++i)
        frame();
    act(move);
    QVERIFY(m_engine->isManualMove());
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    // A page move made while playing hands back to playback, unlike one made from ready, which
    // leaves the song paused.
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    QVERIFY(m_engine->playState());
    QVERIFY(scrollTicker()->isActive());
    const double movedTo = m_engine->position();
    for (int i = 0; i < 10; ++i)
        frame(100);
    // Ten frames of 100 ms are one second, so the song gains exactly one second of scrolling. The
    // time spent in the move is not made up afterwards.
    QVERIFY(qFuzzyCompare(m_engine->position(), movedTo + speed));
}

TAVRINE_TEST_MAIN(TestSongPagePlayback)
#include "tst_song_page_playback.moc"
