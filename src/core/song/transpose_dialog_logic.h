#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace tavrine {

// The values of the transpose dialog, apart from its widget: the added semitones (-6…6)
// and the capo override (-1 = keep the song's capo, else 0…12).
class TransposeDialogModel {
public:
    static constexpr int kMinTranspose = -6;
    static constexpr int kMaxTranspose = 6;
    static constexpr int kMinCapo = -1;
    static constexpr int kMaxCapo = 12;

    TransposeDialogModel(int addTranspose, int capoOverride);

    int transpose() const { return m_transpose; }
    int capo() const { return m_capo; }
    // Slider positions: rounded to whole numbers and kept within the slider's range.
    void setTranspose(double value);
    void setCapo(double value);
    void reset();

    // "+2", "0", "-2"
    QString transposeText() const;
    // "3", or "don't change" for -1
    QString capoText() const;

    // The answer of "OK": (added semitones, capo).
    std::pair<int, int> result() const { return {m_transpose, m_capo}; }

private:
    int m_transpose;
    int m_capo;
};

} // namespace tavrine
