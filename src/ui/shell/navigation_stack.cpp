#include "ui/shell/navigation_stack.h"

#include "core/control/input_router.h"

#include <algorithm>
#include <utility>

namespace tavrine {

// Suspends push's caller until pop hands back the result of its screen. Each screen has its
// own entry, so several pops before the event loop turns (back pressed on two screens in a
// row) each reach the right caller exactly once.
class NavigationStack::PopAwaiter {
public:
    PopAwaiter(NavigationStack& stack, int serial) : m_stack(stack), m_serial(serial) {}
    bool await_ready() const
    {
        // A stack on its way out shows nothing more: the screen counts as closed at once.
        if (m_stack.m_closing)
            return true;
        const auto it = m_stack.m_waiters.find(m_serial);
        return it != m_stack.m_waiters.end() && it->second.popped;
    }
    void await_suspend(std::coroutine_handle<> caller) { m_stack.m_waiters[m_serial].caller = caller; }
    QVariant await_resume()
    {
        const auto it = m_stack.m_waiters.find(m_serial);
        if (it == m_stack.m_waiters.end())
            return {};
        QVariant result = std::move(it->second.result);
        m_stack.m_waiters.erase(it);
        return result;
    }

private:
    NavigationStack& m_stack;
    int m_serial;
};

NavigationStack::NavigationStack(QObject* parent) : QObject(parent) {}

NavigationStack::~NavigationStack()
{
    // The callers still waiting end as if their screens were closed with no result, so their
    // flows run to their end and free what they hold instead of staying suspended for good.
    // A flow that pushes again on the way out finds the stack closing and is not kept either.
    // A screen popped whose caller has not gone on yet still hands back what it popped with.
    m_closing = true;
    for (;;) {
        const auto it = std::find_if(m_waiters.begin(), m_waiters.end(),
                                     [](const auto& entry) { return bool(entry.second.caller); });
        if (it == m_waiters.end())
            break;
        const std::coroutine_handle<> caller = std::exchange(it->second.caller, nullptr);
        if (!it->second.popped)
            m_waiters.erase(it);
        caller.resume();
    }
}

QCoro::Task<QVariant> NavigationStack::push(QString page, QVariantMap properties)
{
    const int serial = m_nextSerial++;
    m_pages.push_back({serial, page, m_input ? m_input->lease(nullptr) : nullptr});
    Q_EMIT pushRequested(page, properties);
    Q_EMIT depthChanged();
    co_return co_await PopAwaiter(*this, serial);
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
    // The caller goes on once the page has left, from the event loop, not inside the page's
    // handler that popped it.
    Waiter& waiter = m_waiters[serial];
    waiter.result = result;
    waiter.popped = true;
    QMetaObject::invokeMethod(this, [this, serial] { resumeWaiter(serial); }, Qt::QueuedConnection);
}

void NavigationStack::setLeaveStep(const QString& page, std::function<void()> step)
{
    m_leaveSteps[page] = std::move(step);
}

void NavigationStack::leaveAll()
{
    // A copy of the names: a step may push or pop.
    QStringList pages;
    for (const Entry& entry : m_pages)
        pages << entry.page;
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        const auto step = m_leaveSteps.find(*it);
        if (step != m_leaveSteps.end() && step->second)
            step->second();
    }
}

void NavigationStack::resumeWaiter(int serial)
{
    const auto it = m_waiters.find(serial);
    if (it == m_waiters.end() || !it->second.caller)
        return;
    const std::coroutine_handle<> caller = std::exchange(it->second.caller, nullptr);
    caller.resume();
}

} // namespace tavrine
