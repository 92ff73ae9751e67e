/*
 * Holds the two values of the transpose dialog and words them for display. The constructor and
 * both setters clamp to the slider ranges, so the texts never meet a value outside them.
 */
#include "core/song/transpose_dialog_logic.h"

#include <algorithm>
#include <cmath>

namespace tavrine {

namespace {
// NaN is caught first, as std::clamp would pass it on to the cast. Clamping precedes the cast, so
// huge values cannot overflow: 7.2 becomes 6 for the transposition.
int roundInto(double value, int low, int high)
{
    if (std::isnan(value))
        return low;
    return int(std::clamp(std::round(value), double(low), double(high)));
}
} // namespace

TransposeDialogModel::TransposeDialogModel(int addTranspose, int capoOverride)
    : m_transpose(std::clamp(addTranspose, kMinTranspose, kMaxTranspose)),
      m_capo(std::clamp(capoOverride, kMinCapo, kMaxCapo))
{
}

void TransposeDialogModel::setTranspose(double value) { m_transpose = roundInto(value, kMinTranspose, kMaxTranspose); }

void TransposeDialogModel::setCapo(double value) { m_capo = roundInto(value, kMinCapo, kMaxCapo); }

void TransposeDialogModel::reset()
{
    m_transpose = 0;
    m_capo = -1;
}

QString TransposeDialogModel::transposeText() const
{
    return m_transpose > 0 ? QStringLiteral("+%1").arg(m_transpose) : QString::number(m_transpose);
}

QString TransposeDialogModel::capoText() const
{
    return m_capo >= 0 ? QString::number(m_capo) : QStringLiteral("don't change");
}

} // namespace tavrine
