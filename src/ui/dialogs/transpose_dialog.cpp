#include "ui/dialogs/transpose_dialog.h"

#include <QCoroSignal>
#include <QPointer>

namespace tavrine {

TransposeDialog::TransposeDialog(QObject* parent) : QObject(parent) {}

QCoro::Task<std::optional<std::pair<int, int>>> TransposeDialog::ask(int addTranspose, int capoOverride)
{
    QPointer<TransposeDialog> self(this);
    while (self && m_open)
        co_await qCoro(this, &TransposeDialog::closed);
    if (!self)
        co_return std::nullopt;
    m_model = TransposeDialogModel(addTranspose, capoOverride);
    m_open = true;
    Q_EMIT valuesChanged();
    Q_EMIT openChanged();
    const bool accepted = co_await qCoro(this, &TransposeDialog::closed);
    if (!self || !accepted)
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
    Q_EMIT openChanged();
    Q_EMIT closed(accepted);
}

} // namespace tavrine
