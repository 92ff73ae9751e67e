#include "ui/shell/navigation_stack.h"

#include <QCoroSignal>
#include <QPointer>

namespace tavrine {

NavigationStack::NavigationStack(QWidget* parent) : QStackedWidget(parent) {}

void NavigationStack::setRoot(QWidget* screen)
{
    insertWidget(0, screen);
    if (count() == 1)
        setCurrentWidget(screen);
}

QCoro::Task<QVariant> NavigationStack::push(QWidget* screen)
{
    addWidget(screen);
    setCurrentWidget(screen);
    screen->setFocus();
    const QPointer<QWidget> pushed(screen);
    QPointer<NavigationStack> self(this);
    while (self) {
        const auto [closed, result] = co_await qCoro(this, &NavigationStack::popped);
        if (closed == pushed.data() || !pushed)
            co_return result;
    }
    co_return QVariant();
}

void NavigationStack::pop(const QVariant& result)
{
    if (count() <= 1)
        return;
    QWidget* screen = widget(count() - 1);
    removeWidget(screen);
    setCurrentIndex(count() - 1);
    if (QWidget* current = currentWidget())
        current->setFocus();
    Q_EMIT popped(screen, result);
    screen->deleteLater();
}

QWidget* NavigationStack::top() const { return currentWidget(); }

} // namespace tavrine
