#include "core/perform/scroll_engine.h"
#include "support/manual_clock.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QSignalSpy>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr double kViewHeight = 1000;

// A song of `height` pixels that scrolls by `scrolls` and pauses at `pauses`, with no
// header: playing starts at position 0.
PrompterSong songWith(QList<ScrollEntry> scrolls, QList<PauseEntry> pauses = {}, double height = 10000)
{
    PrompterSong song;
    song.title = QStringLiteral("Hand made");
    song.height = height;
    song.hasScrollInfo = true;
    song.scrolls = std::move(scrolls);
    song.pauses = std::move(pauses);
    return song;
}

} // namespace

// The scroll engine alone, on a song whose marks are set by hand: the arithmetic of the
// scroll table, the pause marks and page moves, free of loading and translating.
class TestScrollEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void speedFollowsTheScrollTable_data();
    void speedFollowsTheScrollTable();
    void timedPauseLastsItsSeconds_data();
    void timedPauseLastsItsSeconds();
    void stopMarkPausesUntilPlay();
    void reachingTheEndFinishes();
    void pageMovesNeedAView();

private:
    // Advances the clock and the ticker together by `ms`.
    void frame(double ms);
    ManualFrameTicker* ticker() const { return static_cast<ManualFrameTicker*>(m_engine->ticker()); }

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScrollEngine> m_engine;
};

void TestScrollEngine::init()
{
    m_clock = std::make_unique<ManualClock>();
    m_engine = std::make_unique<ScrollEngine>(*m_clock);
    m_engine->setTicker(std::make_unique<ManualFrameTicker>());
    m_engine->setSettings(Settings{});
    m_engine->setViewSize(QSizeF(1000, kViewHeight));
}

void TestScrollEngine::cleanup()
{
    m_engine.reset();
    m_clock.reset();
}

void TestScrollEngine::frame(double ms)
{
    m_clock->advance(qint64(ms));
    ticker()->tick(ms);
}

void TestScrollEngine::speedFollowsTheScrollTable_data()
{
    QTest::addColumn<QList<ScrollEntry>>("scrolls");
    QTest::addColumn<int>("playMs");
    QTest::addColumn<double>("position");
    QTest::newRow("one speed") << QList<ScrollEntry>{{0, 0, 100}} << 2000 << 200.0;
    // The speed of the mark the position has reached when the frame begins.
    QTest::newRow("slower from 150") << QList<ScrollEntry>{{0, 0, 100}, {150, 0, 50}} << 2000 << 175.0;
    QTest::newRow("faster from 100") << QList<ScrollEntry>{{0, 0, 50}, {100, 0, 200}} << 3000 << 300.0;
    // Before the first mark there is no speed: the song stands still.
    QTest::newRow("first mark further down") << QList<ScrollEntry>{{500, 0, 100}} << 2000 << 0.0;
}

void TestScrollEngine::speedFollowsTheScrollTable()
{
    QFETCH(QList<ScrollEntry>, scrolls);
    QFETCH(int, playMs);
    QFETCH(double, position);

    m_engine->setSong(songWith(scrolls));
    m_engine->standAtTop();
    m_engine->startFromTop();
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    for (int elapsed = 0; elapsed < playMs; elapsed += 100)
        frame(100);
    QCOMPARE(m_engine->position(), position);
}

void TestScrollEngine::timedPauseLastsItsSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("move"); // a page move started as the wait begins
    QTest::addColumn<qint64>("pageSpeed"); // the profile's scrollSpeed
    QTest::newRow("3 s") << 3 << "" << qint64(20);
    QTest::newRow("0 s") << 0 << "" << qint64(20);
    // The move ends long before the wait, which must still end by itself.
    QTest::newRow("3 s, page down") << 3 << "down" << qint64(20);
    QTest::newRow("3 s, page up") << 3 << "up" << qint64(20);
    // 60 px/s: the move takes over six seconds, and the wait ends while it runs.
    QTest::newRow("3 s, slow page down") << 3 << "down" << qint64(1);
    QTest::newRow("0 s, slow page down") << 0 << "down" << qint64(1);
}

void TestScrollEngine::timedPauseLastsItsSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, move);
    QFETCH(qint64, pageSpeed);

    Settings settings;
    settings.scrollSpeed = pageSpeed;
    m_engine->setSettings(settings);
    // 100 px/s from the top reaches the mark at 50 px after 500 ms.
    m_engine->setSong(songWith({{0, 0, 100}}, {{50, seconds}}));
    m_engine->standAtTop();
    m_engine->startFromTop();
    for (int i = 0; i < 5; ++i)
        frame(100);
    QCOMPARE(m_engine->status(), ScrollStatus::waiting);
    QVERIFY(!m_engine->playState());
    QVERIFY(ticker()->isActive());
    const double heldAt = m_engine->position();
    if (move == QLatin1String("down"))
        QVERIFY(m_engine->scrollDown(false));
    else if (move == QLatin1String("up"))
        QVERIFY(m_engine->scrollUp());

    // The wait is over once its whole seconds exceed the mark's: one millisecond short of
    // that it still waits, whether or not a page move ran meanwhile.
    const int waitMs = (seconds + 1) * 1000;
    for (int elapsed = 0; elapsed + 100 < waitMs; elapsed += 100)
        frame(100);
    frame(99);
    QCOMPARE(m_engine->status(), ScrollStatus::waiting);
    if (move.isEmpty())
        QCOMPARE(m_engine->position(), heldAt);
    frame(1);
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    QVERIFY(m_engine->playState());
    QCOMPARE(m_engine->isManualMove(), pageSpeed == 1);
    for (int i = 0; i < 100 && m_engine->isManualMove(); ++i)
        frame(100);
    const double resumedAt = m_engine->position();
    frame(100);
    QCOMPARE(m_engine->position(), resumedAt + 10);
}

void TestScrollEngine::stopMarkPausesUntilPlay()
{
    m_engine->setSong(songWith({{0, 0, 100}}, {{50, -1}}));
    m_engine->startFromTop();
    for (int i = 0; i < 5; ++i)
        frame(100);
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
    QVERIFY(!ticker()->isActive());
    // Play goes on from the mark and does not stop at it again.
    m_engine->startScroll();
    frame(100);
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    QCOMPARE(m_engine->position(), 60.0);
}

void TestScrollEngine::reachingTheEndFinishes()
{
    m_engine->setSong(songWith({{0, 0, 1000}}, {}, 2000));
    QSignalSpy shown(m_engine.get(), &ScrollEngine::statusShown);
    m_engine->startFromTop();
    for (int i = 0; i < 40 && m_engine->status() == ScrollStatus::playing; ++i)
        frame(100);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
    // The end: the bottom of the tail at the bottom of the view.
    QCOMPARE(m_engine->position(), m_engine->endPosition());
    QCOMPARE(m_engine->scrollOffset(), m_engine->heightWithTail() - kViewHeight);
    QVERIFY(!ticker()->isActive());
    QVERIFY(shown.count() >= 2);
}

void TestScrollEngine::pageMovesNeedAView()
{
    m_engine->setSong(songWith({{0, 0, 100}}));
    m_engine->setViewSize(QSizeF(0, 0));
    QVERIFY(!m_engine->scrollDown(false));
    QVERIFY(!m_engine->scrollUp());
    QVERIFY(!m_engine->isManualMove());
    m_engine->setViewSize(QSizeF(1000, kViewHeight));
    QVERIFY(m_engine->scrollDown(false));
    QVERIFY(m_engine->isManualMove());
}

TAVRINE_TEST_GUILESS_MAIN(TestScrollEngine)
#include "tst_scroll_engine.moc"
