/*
 * Presents the manager's current list to a view, reading names and entries straight from the
 * manager instead of keeping a copy. Only the row count is held here. Each currentListChanged
 * signal leads to reload(), which renews that count inside a model reset so that views drop their
 * old rows along with it.
 */
#include "core/state/current_list_model.h"

#include "core/state/global_data_manager.h"

namespace tavrine {

CurrentListModel::CurrentListModel(GlobalDataManager& globals, QObject* parent)
    : QAbstractListModel(parent), m_globals(globals), m_rows(int(globals.library().currentList.items.size()))
{
    connect(&m_globals, &GlobalDataManager::currentListChanged, this, &CurrentListModel::reload);
}

void CurrentListModel::reload()
{
    beginResetModel();
    m_rows = int(m_globals.library().currentList.items.size());
    endResetModel();
    Q_EMIT countChanged();
}

int CurrentListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QString CurrentListModel::listName() const { return m_globals.library().currentList.name; }

QVariant CurrentListModel::data(const QModelIndex& index, int role) const
{
    const auto& items = m_globals.library().currentList.items;
    // The manager replaces the list before it emits currentListChanged, so m_rows can briefly
    // count the old one. With 10 cached rows and 3 entries left, row 5 passes the first bound and
    // is stopped by the second.
    if (!index.isValid() || index.row() >= m_rows || index.row() >= items.size())
        return {};
    const SetlistItem& item = items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case SubtitleRole:
        return item.subtitle;
    case KindRole:
        switch (item.type) {
        case ItemType::song:
            return QStringLiteral("song");
        case ItemType::section:
            return QStringLiteral("section");
        case ItemType::instruction:
            return QStringLiteral("instruction");
        }
        return {};
    default:
        return {};
    }
}

QHash<int, QByteArray> CurrentListModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {KindRole, "kind"}};
}

} // namespace tavrine
