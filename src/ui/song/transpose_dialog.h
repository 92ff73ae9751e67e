#pragma once

#include "core/song/transpose_dialog_logic.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>
#include <utility>

class QLabel;
class QSlider;

namespace tavrine {

// Lets the performer choose extra semitones and a capo for the song on screen.
class TransposeDialog : public QDialog {
    Q_OBJECT
public:
    TransposeDialog(int addTranspose, int capoOverride, QWidget* parent = nullptr);

    // Shows the dialog and yields (added semitones, capo) on "OK", nothing on "Cancel".
    static QCoro::Task<std::optional<std::pair<int, int>>> ask(QWidget* parent, int addTranspose, int capoOverride);

    const TransposeDialogModel& model() const { return m_model; }

private:
    void refresh();

    TransposeDialogModel m_model;
    QLabel* m_transposeValue;
    QLabel* m_capoValue;
    QSlider* m_transposeSlider;
    QSlider* m_capoSlider;
};

} // namespace tavrine
