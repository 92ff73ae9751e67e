#include "ui/shell/navigation_stack.h"

#include <QCoroSignal>
#include <QPointer>

namespace tavrine {

NavigationStack::NavigationStack(QObject* parent) : QObject(parent) {}

QCoro::Task<QVariant> NavigationStack::push(QString page, QVariantMap properties)
{
    const int serial = m_nextSerial++;
    m_pages.push_back({serial, page});
    Q_EMIT pushRequested(page, properties);
    Q_EMIT depthChanged();
    QPointer<NavigationStack> self(this);
    while (self) {
        const auto [closed, result] = co_await qCoro(this, &NavigationStack::popped);
        if (closed == serial)
            co_return result;
    }
    co_return QVariant();
}

void NavigationStack::pop(const QVariant& result)
{
    if (m_pages.empty())
        return;
    const int serial = m_pages.back().serial;
    m_pages.pop_back();
    Q_EMIT popRequested();
    Q_EMIT depthChanged();
    Q_EMIT popped(serial, result);
}

} // namespace tavrine
