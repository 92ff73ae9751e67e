/*
 * Moves a highlight over a list model's rows, stopping on songs only. The model's selected row is
 * the position, so no second copy can drift from it; moveTo stores the row before it emits
 * rowChanged.
 */
#include "core/screens/pedal_highlight.h"

#include "core/screens/home_list_model.h"

namespace tavrine {

PedalHighlight::PedalHighlight(HomeListModel& model, QObject* parent) : QObject(parent), m_model(model)
{
    // A new list clears the model's highlight.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { Q_EMIT rowChanged(-1); });
}

qint64 PedalHighlight::row() const { return m_model.selectedRow(); }

bool PedalHighlight::isSong(qint64 row) const
{
    const auto& items = m_model.list().items;
    return row >= 0 && row < items.size() && items.at(row).type == ItemType::song;
}

void PedalHighlight::next()
{
    // From row -1 the search starts at 0: with a section at 0 and a song at 1, the first press
    // lands on 1.
    for (qint64 row = this->row() + 1; row < m_model.list().items.size(); ++row) {
        if (isSong(row)) {
            moveTo(row);
            return;
        }
    }
}

void PedalHighlight::previous()
{
    // From row -1 or 0 the loop never runs.
    for (qint64 row = this->row() - 1; row >= 0; --row) {
        if (isSong(row)) {
            moveTo(row);
            return;
        }
    }
}

void PedalHighlight::placeAt(qint64 row)
{
    if (isSong(row))
        moveTo(row);
}

qint64 PedalHighlight::rowToOpen() const
{
    if (isSong(row()))
        return row();
    for (qint64 row = 0; row < m_model.list().items.size(); ++row) {
        if (isSong(row))
            return row;
    }
    return -1;
}

void PedalHighlight::moveTo(qint64 row)
{
    m_model.setSelectedRow(row);
    Q_EMIT rowChanged(row);
}

} // namespace tavrine
