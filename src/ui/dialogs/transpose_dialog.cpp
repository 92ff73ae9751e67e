#include "ui/dialogs/transpose_dialog.h"

#include <utility>

namespace tavrine {

TransposeDialog::TransposeDialog(QObject* parent) : QObject(parent) {}

TransposeDialog::~TransposeDialog()
{
    // The askers end now, as cancelled, rather than wait for good on a dialog that is gone.
    m_closing = true;
    m_open = false;
    for (Waiter* waiter : std::exchange(m_waiters, {})) {
        waiter->ended = true;
        waiter->accepted = false;
        waiter->closing = true;
        if (waiter->caller)
            std::exchange(waiter->caller, nullptr).resume();
    }
}

// Suspends an asker until the dialog closes. The waiter lives in the asker's frame; the
// dialog hands it the answer and resumes it from the event loop, or at once when it goes.
class TransposeDialog::CloseAwaiter {
public:
    CloseAwaiter(TransposeDialog& dialog, Waiter& waiter) : m_dialog(dialog), m_waiter(waiter) {}
    bool await_ready()
    {
        m_waiter = Waiter{};
        m_waiter.closing = m_dialog.m_closing;
        return m_waiter.closing;
    }
    void await_suspend(std::coroutine_handle<> caller)
    {
        m_waiter.caller = caller;
        m_dialog.m_waiters.push_back(&m_waiter);
    }
    bool await_resume() const { return m_waiter.ended && m_waiter.accepted; }

private:
    TransposeDialog& m_dialog;
    Waiter& m_waiter;
};

QCoro::Task<std::optional<std::pair<int, int>>> TransposeDialog::ask(int addTranspose, int capoOverride)
{
    // Nothing of the dialog is touched after it went: `m_closing` is read only while it lives,
    // since a dialog that goes resumes its askers from its destructor.
    Waiter waiter;
    while (m_open) {
        co_await CloseAwaiter(*this, waiter);
        if (waiter.closing)
            co_return std::nullopt;
    }
    if (m_closing)
        co_return std::nullopt;
    m_model = TransposeDialogModel(addTranspose, capoOverride);
    m_open = true;
    Q_EMIT valuesChanged();
    Q_EMIT openChanged();
    const bool accepted = co_await CloseAwaiter(*this, waiter);
    if (waiter.closing || !accepted)
        co_return std::nullopt;
    co_return m_model.result();
}

void TransposeDialog::setTranspose(double value)
{
    m_model.setTranspose(value);
    Q_EMIT valuesChanged();
}

void TransposeDialog::setCapo(double value)
{
    m_model.setCapo(value);
    Q_EMIT valuesChanged();
}

void TransposeDialog::reset()
{
    m_model.reset();
    Q_EMIT valuesChanged();
}

void TransposeDialog::accept() { close(true); }

void TransposeDialog::cancel() { close(false); }

void TransposeDialog::close(bool accepted)
{
    if (!m_open)
        return;
    m_open = false;
    for (Waiter* waiter : m_waiters) {
        waiter->ended = true;
        waiter->accepted = accepted;
    }
    Q_EMIT openChanged();
    Q_EMIT closed(accepted);
    // The askers go on from the event loop, not inside the QML handler that closed the dialog.
    QMetaObject::invokeMethod(this, &TransposeDialog::resumeEnded, Qt::QueuedConnection);
}

void TransposeDialog::resumeEnded()
{
    std::vector<Waiter*> ended;
    std::erase_if(m_waiters, [&ended](Waiter* waiter) {
        if (!waiter->ended)
            return false;
        ended.push_back(waiter);
        return true;
    });
    for (Waiter* waiter : ended)
        std::exchange(waiter->caller, nullptr).resume();
}

} // namespace tavrine
