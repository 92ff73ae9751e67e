// The pedal guard's timing on the manual clock.

#include "core/perform/song_change_guard.h"
#include "support/manual_clock.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

class TestSongChangeGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondPressWithinTwoSeconds_data();
    void secondPressWithinTwoSeconds();
    void linksAndOtherActionsPass_data();
    void linksAndOtherActionsPass();
    void offOrStandingStillPasses();
};

void TestSongChangeGuard::secondPressWithinTwoSeconds_data()
{
    // Presses while the song plays: "n" next, "p" previous, each after the wait before it;
    // which of them go ahead ("y") and which are held ("n").
    QTest::addColumn<QString>("presses"); // "n@0 n@500" : action @ milliseconds since the last press
    QTest::addColumn<QString>("verdicts");
    QTest::newRow("once") << "n@0" << "n";
    QTest::newRow("twice at once") << "n@0 n@0" << "ny";
    QTest::newRow("twice within 2 s") << "n@0 n@1999" << "ny";
    QTest::newRow("twice at exactly 2 s") << "n@0 n@2000" << "ny";
    QTest::newRow("too late: held again") << "n@0 n@2001" << "nn";
    QTest::newRow("too late, then in time") << "n@0 n@2001 n@100" << "nny";
    QTest::newRow("each confirmed change needs two presses") << "n@0 n@100 n@100 n@100" << "nyny";
    QTest::newRow("previous after next starts over") << "n@0 p@100 p@100" << "nny";
    QTest::newRow("previous confirmed") << "p@0 p@700" << "ny";
}

void TestSongChangeGuard::secondPressWithinTwoSeconds()
{
    QFETCH(QString, presses);
    QFETCH(QString, verdicts);

    ManualClock clock;
    SongChangeGuard guard(clock);
    guard.setEnabled(true);
    QString seen;
    for (const QString& press : presses.split(QLatin1Char(' '))) {
        const QStringList parts = press.split(QLatin1Char('@'));
        clock.advance(parts.at(1).toLongLong());
        const ActionTypes action = parts.at(0) == QLatin1String("n") ? ActionTypes::next : ActionTypes::previous;
        seen += guard.allows(Command{action, CommandOrigin::key}, true) ? QLatin1Char('y') : QLatin1Char('n');
    }
    QCOMPARE(seen, verdicts);
}

void TestSongChangeGuard::linksAndOtherActionsPass_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<CommandOrigin>("origin");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("key") << int(ActionTypes::next) << CommandOrigin::key << true;
    QTest::newRow("MIDI") << int(ActionTypes::next) << CommandOrigin::midi << true;
    QTest::newRow("button") << int(ActionTypes::previous) << CommandOrigin::button << true;
    QTest::newRow("gesture") << int(ActionTypes::next) << CommandOrigin::gesture << true;
    QTest::newRow("Cantabile") << int(ActionTypes::next) << CommandOrigin::cantabile << false;
    QTest::newRow("TL Connect master") << int(ActionTypes::previous) << CommandOrigin::tlConnect << false;
    QTest::newRow("play is never held") << int(ActionTypes::play) << CommandOrigin::key << false;
    QTest::newRow("down is never held") << int(ActionTypes::down) << CommandOrigin::midi << false;
    QTest::newRow("faster is never held") << int(ActionTypes::faster) << CommandOrigin::key << false;
}

void TestSongChangeGuard::linksAndOtherActionsPass()
{
    QFETCH(int, action);
    QFETCH(CommandOrigin, origin);
    QFETCH(bool, guarded);

    ManualClock clock;
    SongChangeGuard guard(clock);
    guard.setEnabled(true);
    QCOMPARE(guard.allows(Command{ActionTypes(action), origin}, true), !guarded);
}

void TestSongChangeGuard::offOrStandingStillPasses()
{
    ManualClock clock;
    SongChangeGuard guard(clock);
    // Off (the profile's default): every press goes ahead.
    QVERIFY(guard.allows(Command{ActionTypes::next, CommandOrigin::key}, true));
    guard.setEnabled(true);
    // A song that does not play changes at the first press.
    QVERIFY(guard.allows(Command{ActionTypes::next, CommandOrigin::key}, false));
    // A press held, then forgotten (the song changed another way): the next press is a first one.
    QVERIFY(!guard.allows(Command{ActionTypes::next, CommandOrigin::key}, true));
    guard.forget();
    QVERIFY(!guard.allows(Command{ActionTypes::next, CommandOrigin::key}, true));
    QVERIFY(guard.allows(Command{ActionTypes::next, CommandOrigin::key}, true));
}

TAVRINE_TEST_GUILESS_MAIN(TestSongChangeGuard)
#include "tst_song_change_guard.moc"
