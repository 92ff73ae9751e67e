/*
 * Holds the editor's rows as a flat Qt list model. Each change is wrapped in the matching begin
 * and end calls, which attached views need to keep in step, and countChanged follows once the new
 * count can be read. What is shown and what is saved are kept apart: data() serves the display
 * fields, entries() gives back the plain entries.
 */
#include "core/screens/setlist_entry_model.h"

namespace tavrine {

namespace {

QString kindName(ItemType type)
{
    switch (type) {
    case ItemType::song: return QStringLiteral("song");
    case ItemType::section: return QStringLiteral("section");
    case ItemType::instruction: return QStringLiteral("instruction");
    }
    return {};
}

} // namespace

void SetlistEntryModel::setRows(QList<Row> rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void SetlistEntryModel::append(Row row)
{
    const int at = count();
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
    Q_EMIT countChanged();
}

bool SetlistEntryModel::move(int from, int to)
{
    // A move onto itself must stop here, because beginMoveRows rejects it and endMoveRows may not
    // follow. Moving row 1 to 3 passes 4 to Qt but 3 to QList::move, which takes the final index;
    // moving 3 to 1 passes 1 to both.
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    // Qt's destination is the row before which the moved row lands, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_rows.move(from, to);
    endMoveRows();
    return true;
}

bool SetlistEntryModel::remove(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    return true;
}

QList<UserSetlistEntry> SetlistEntryModel::entries() const
{
    QList<UserSetlistEntry> entries;
    entries.reserve(m_rows.size());
    for (const Row& row : m_rows)
        entries.append(row.entry);
    return entries;
}

int SetlistEntryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant SetlistEntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    // A missing song is shown as an instruction, yet its entry keeps the type song, so entries()
    // still returns it as one.
    case KindRole: return row.missing ? QStringLiteral("instruction") : kindName(row.entry.type);
    case Qt::DisplayRole:
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case MissingRole: return row.missing;
    default: return {};
    }
}

QHash<int, QByteArray> SetlistEntryModel::roleNames() const
{
    return {{KindRole, "kind"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {MissingRole, "missing"}};
}

} // namespace tavrine
