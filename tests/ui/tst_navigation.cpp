#include "ui/shell/navigation_stack.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace tavrine;

namespace {

// Pushes a page and records the value it popped with.
QCoro::Task<> pushAndRecord(NavigationStack& stack, QString page, QVariant* result, bool* done)
{
    *result = co_await stack.push(std::move(page));
    *done = true;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pushedPageHandsBackItsResult();
    void twoPopsInOneTurnReachTheirCallers();
    void rootIsNeverPopped();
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

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
