#include "ui/shell/navigation_stack.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QCoroTask>

using namespace tavrine;

namespace {

// Pushes a screen and records the value it popped with.
QCoro::Task<> pushAndRecord(NavigationStack& stack, QWidget* screen, QVariant* result, bool* done)
{
    *result = co_await stack.push(screen);
    *done = true;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pushedScreenHandsBackItsResult();
    void rootIsNeverPopped();
};

void TestNavigation::pushedScreenHandsBackItsResult()
{
    NavigationStack stack;
    auto* root = new QLabel(QStringLiteral("home"));
    stack.setRoot(root);

    QVariant outer;
    QVariant inner;
    bool outerDone = false;
    bool innerDone = false;
    auto* settings = new QLabel(QStringLiteral("settings"));
    auto* dialog = new QLabel(QStringLiteral("dialog"));
    pushAndRecord(stack, settings, &outer, &outerDone);
    pushAndRecord(stack, dialog, &inner, &innerDone);
    QCOMPARE(stack.top(), dialog);
    QCOMPARE(stack.depth(), 3);

    stack.pop(QStringLiteral("chosen"));
    QTRY_VERIFY(innerDone); // the result arrives through the event loop
    QVERIFY(!outerDone);
    QCOMPARE(inner.toString(), QStringLiteral("chosen"));
    QCOMPARE(stack.top(), settings);

    QPointer<QLabel> gone(settings);
    stack.pop(42);
    QTRY_VERIFY(outerDone);
    QCOMPARE(outer.toInt(), 42);
    QCOMPARE(stack.top(), root);
    QTRY_VERIFY(gone.isNull()); // popped screens are deleted
}

void TestNavigation::rootIsNeverPopped()
{
    NavigationStack stack;
    auto* root = new QLabel;
    stack.setRoot(root);
    stack.pop(1);
    QCOMPARE(stack.top(), root);
    QCOMPARE(stack.depth(), 1);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
