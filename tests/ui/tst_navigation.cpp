#include "ui/shell/navigation_stack.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tavrine;

namespace {

// Pushes a page and records the value it popped with.
QCoro::Task<> pushAndRecord(NavigationStack& stack, QString page, QVariant* result, bool* done)
{
    *result = co_await stack.push(std::move(page));
    *done = true;
}

// Pushes a page and, when it closes, pushes another one: a flow that goes on to a next screen.
QCoro::Task<> pushTwice(NavigationStack& stack, int* closes)
{
    co_await stack.push(QStringLiteral("SettingsPage.qml"));
    ++*closes;
    co_await stack.push(QStringLiteral("SourcesPage.qml"));
    ++*closes;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pushedPageHandsBackItsResult();
    void twoPopsInOneTurnReachTheirCallers();
    void rootIsNeverPopped();
    void callersStillWaitingEndWhenTheStackGoes();
};

void TestNavigation::pushedPageHandsBackItsResult()
{
    NavigationStack stack;
    QSignalSpy pushes(&stack, &NavigationStack::pushRequested);
    QSignalSpy pops(&stack, &NavigationStack::popRequested);

    QVariant outer;
    QVariant inner;
    bool outerDone = false;
    bool innerDone = false;
    pushAndRecord(stack, QStringLiteral("SettingsPage.qml"), &outer, &outerDone);
    pushAndRecord(stack, QStringLiteral("SyncPage.qml"), &inner, &innerDone);
    QCOMPARE(stack.top(), QStringLiteral("SyncPage.qml"));
    QCOMPARE(stack.depth(), 3);
    QCOMPARE(pushes.size(), 2);
    QCOMPARE(pushes.at(1).at(0).toString(), QStringLiteral("SyncPage.qml"));

    stack.pop(QStringLiteral("chosen"));
    QTRY_VERIFY(innerDone); // the result arrives through the event loop
    QVERIFY(!outerDone);
    QCOMPARE(inner.toString(), QStringLiteral("chosen"));
    QCOMPARE(stack.top(), QStringLiteral("SettingsPage.qml"));
    QCOMPARE(pops.size(), 1);

    stack.pop(42);
    QTRY_VERIFY(outerDone);
    QCOMPARE(outer.toInt(), 42);
    QCOMPARE(stack.depth(), 1);
    QCOMPARE(pops.size(), 2);
}

void TestNavigation::twoPopsInOneTurnReachTheirCallers()
{
    NavigationStack stack;
    QVariant outer;
    QVariant inner;
    bool outerDone = false;
    bool innerDone = false;
    pushAndRecord(stack, QStringLiteral("SearchPage.qml"), &outer, &outerDone);
    pushAndRecord(stack, QStringLiteral("SongPage.qml"), &inner, &innerDone);
    // Back on both screens before the event loop turns.
    stack.pop(7);
    stack.pop(QStringLiteral("search"));
    QTRY_VERIFY(innerDone && outerDone);
    QCOMPARE(inner.toInt(), 7);
    QCOMPARE(outer.toString(), QStringLiteral("search"));
    QCOMPARE(stack.depth(), 1);
}

void TestNavigation::rootIsNeverPopped()
{
    NavigationStack stack;
    QSignalSpy pops(&stack, &NavigationStack::popRequested);
    stack.pop(1);
    QCOMPARE(stack.depth(), 1);
    QCOMPARE(pops.size(), 0);
}

void TestNavigation::callersStillWaitingEndWhenTheStackGoes()
{
    auto stack = std::make_unique<NavigationStack>();
    QVariant result = QStringLiteral("unset");
    bool done = false;
    int closes = 0;
    pushAndRecord(*stack, QStringLiteral("AboutPage.qml"), &result, &done);
    pushTwice(*stack, &closes);
    // A page popped whose caller has not gone on yet (its resumption is still queued).
    QVariant popped;
    bool poppedDone = false;
    pushAndRecord(*stack, QStringLiteral("SongPage.qml"), &popped, &poppedDone);
    stack->pop(3);

    stack.reset();
    // Every flow ran to its end (a suspended one would keep its frame for good), the one
    // that went on to a next screen included, and a closed screen hands back no result.
    QVERIFY(done);
    QVERIFY(!result.isValid());
    QCOMPARE(closes, 2);
    QVERIFY(poppedDone);
    QCOMPARE(popped.toInt(), 3);
}

TAVRINE_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
