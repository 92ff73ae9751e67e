#pragma once

#include "core/song/transpose_dialog_logic.h"

#include <QCoroTask>
#include <QObject>
#include <optional>
#include <utility>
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
    void close(bool accepted);

    TransposeDialogModel m_model{0, -1};
    bool m_open = false;
};

} // namespace tavrine
