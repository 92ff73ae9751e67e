#pragma once

#include "core/song/transpose_dialog_logic.h"

#include <QCoroTask>
#include <QObject>
#include <coroutine>
#include <optional>
#include <utility>
#include <vector>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

// The transpose dialog as the QML shell shows it: the values and texts of its logic object,
// the slider ranges, and its answer. One per window; ask() opens it.
class TransposeDialog : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TransposeLogic)
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int transpose READ transpose NOTIFY valuesChanged)
    Q_PROPERTY(int capo READ capo NOTIFY valuesChanged)
    Q_PROPERTY(QString transposeText READ transposeText NOTIFY valuesChanged)
    Q_PROPERTY(QString capoText READ capoText NOTIFY valuesChanged)
    Q_PROPERTY(int minTranspose READ minTranspose CONSTANT)
    Q_PROPERTY(int maxTranspose READ maxTranspose CONSTANT)
    Q_PROPERTY(int minCapo READ minCapo CONSTANT)
    Q_PROPERTY(int maxCapo READ maxCapo CONSTANT)
public:
    explicit TransposeDialog(QObject* parent = nullptr);
    // A question still open when the dialog goes is answered as cancelled.
    ~TransposeDialog() override;

    // Opens the dialog at (added semitones, capo override) and yields the pair on "OK",
    // nothing on "Cancel". A second ask while open waits for the first to close.
    QCoro::Task<std::optional<std::pair<int, int>>> ask(int addTranspose, int capoOverride);

    bool isOpen() const { return m_open; }
    int transpose() const { return m_model.transpose(); }
    int capo() const { return m_model.capo(); }
    QString transposeText() const { return m_model.transposeText(); }
    QString capoText() const { return m_model.capoText(); }
    static int minTranspose() { return TransposeDialogModel::kMinTranspose; }
    static int maxTranspose() { return TransposeDialogModel::kMaxTranspose; }
    static int minCapo() { return TransposeDialogModel::kMinCapo; }
    static int maxCapo() { return TransposeDialogModel::kMaxCapo; }

    Q_INVOKABLE void setTranspose(double value);
    Q_INVOKABLE void setCapo(double value);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void openChanged();
    void valuesChanged();
    void closed(bool accepted);

private:
    // One asker waiting for the dialog to close, and what it closed with.
    struct Waiter {
        std::coroutine_handle<> caller;
        bool ended = false;
        bool accepted = false;
        bool closing = false; // the dialog went: nothing of it may be touched
    };
    class CloseAwaiter;

    void close(bool accepted);
    void resumeEnded();

    TransposeDialogModel m_model{0, -1};
    bool m_open = false;
    bool m_closing = false;
    std::vector<Waiter*> m_waiters;
};

} // namespace tavrine
