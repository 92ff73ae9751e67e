/*
 * Serves a list of names to views, where setNames replaces the whole list in one model reset.
 */
#include "core/screens/name_list_model.h"

namespace tavrine {

void NameListModel::setNames(const QStringList& names)
{
    if (names == m_names)
        return;
    // Taken before the assignment: replacing one of three names resets the views, but the count
    // stays 3 and countChanged isn't emitted.
    const bool countChanges = names.size() != m_names.size();
    beginResetModel();
    m_names = names;
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int NameListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_names.size()); }

QVariant NameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_names.size())
        return {};
    if (role == NameRole || role == Qt::DisplayRole)
        return m_names.at(index.row());
    return {};
}

QHash<int, QByteArray> NameListModel::roleNames() const { return {{NameRole, "name"}}; }

} // namespace tavrine
