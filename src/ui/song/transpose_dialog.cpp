/*
 * Lets the user set a transposition and a capo with two sliders, and hands the pair back to a
 * waiting coroutine. The model holds the values: a slider move writes to it, and a refresh then
 * copies the model back to both labels and both sliders. Reset takes the same path, so the widgets
 * do not keep a state of their own.
 */
#include "ui/song/transpose_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace tavrine {

namespace {
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QSlider* slider(int low, int high, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(low, high);
    s->setSingleStep(1);
    // A page step of 1 makes a click beside the handle move by one tick, like an arrow key.
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    return s;
}
} // namespace

TransposeDialog::TransposeDialog(int addTranspose, int capoOverride, QWidget* parent)
    : QDialog(parent), m_model(addTranspose, capoOverride)
{
    setWindowTitle(QStringLiteral("Transpose"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* transposeRow = new QHBoxLayout;
    transposeRow->addWidget(heading(QStringLiteral("Transpose"), this));
    m_transposeValue = new QLabel(this);
    transposeRow->addWidget(m_transposeValue);
    transposeRow->addStretch();
    layout->addLayout(transposeRow);
    m_transposeSlider = slider(TransposeDialogModel::kMinTranspose, TransposeDialogModel::kMaxTranspose, this);
    layout->addWidget(m_transposeSlider);

    auto* capoRow = new QHBoxLayout;
    capoRow->addWidget(heading(QStringLiteral("Capo"), this));
    m_capoValue = new QLabel(this);
    capoRow->addWidget(m_capoValue);
    capoRow->addStretch();
    layout->addLayout(capoRow);
    m_capoSlider = slider(TransposeDialogModel::kMinCapo, TransposeDialogModel::kMaxCapo, this);
    layout->addWidget(m_capoSlider);

    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // Connected after the sliders have their ranges, since setting a range can move a slider's
    // value, which would then overwrite the model's starting values.
    connect(m_transposeSlider, &QSlider::valueChanged, this, [this](int value) {
        m_model.setTranspose(value);
        refresh();
    });
    connect(m_capoSlider, &QSlider::valueChanged, this, [this](int value) {
        m_model.setCapo(value);
        refresh();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        // Changes just the model and leaves the dialog open, so the user still has to press OK for
        // the reset values to be returned.
        m_model.reset();
        refresh();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Brings the starting values from the model into the labels and sliders, which are blank or at
    // their defaults until now.
    refresh();
}

void TransposeDialog::refresh()
{
    m_transposeValue->setText(m_model.transposeText());
    m_capoValue->setText(m_model.capoText());
    // Without the blockers setValue would emit valueChanged, which writes to the model and calls
    // refresh again from inside itself. The sliders still redraw, as that does not depend on their
    // signals.
    const QSignalBlocker blockTranspose(m_transposeSlider);
    const QSignalBlocker blockCapo(m_capoSlider);
    m_transposeSlider->setValue(m_model.transpose());
    m_capoSlider->setValue(m_model.capo());
}

// Completes with the transpose and capo pair after OK, and with no value after Cancel, Escape or
// closing the dialog.
QCoro::Task<std::optional<std::pair<int, int>>> TransposeDialog::ask(QWidget* parent, int addTranspose,
                                                                    int capoOverride)
{
    // The parent may delete the dialog while the coroutine waits; the QPointer then turns null
    // instead of dangling.
    QPointer<TransposeDialog> dialog = new TransposeDialog(addTranspose, capoOverride, parent);
    // Returns at once, unlike exec(), so no nested event loop runs and the wait happens in the
    // co_await below.
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    // Copied out while the dialog still exists, and before the code is looked at, so that accepted
    // and rejected dialogs share one clean-up.
    const std::pair<int, int> values = dialog->model().result();
    // Deleted later and not at once, because the coroutine may be resumed from within the dialog's
    // own signal.
    dialog->deleteLater();
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return values;
}

} // namespace tavrine
