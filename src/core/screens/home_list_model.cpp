/*
 * Serves a copied Setlist and its drawing options to a view, working out each role's value when it
 * is asked for. setList swaps list and options together inside a model reset, while setSelectedRow
 * touches only the rows whose highlight changes. The row count is one more than the number of
 * items, so code that reads an item must first deal with the extra last row.
 */
#include "core/screens/home_list_model.h"

#include "core/song/color.h"

#include <algorithm>
#include <cctype>

namespace tavrine {

QColor listIconColor(const QString& text)
{
    const QString value = text.trimmed();
    // Single characters are settled here, so "b" and "c" are colour letters and never hexadecimal
    // digits; "a" gives an invalid colour.
    if (value.size() == 1) {
        switch (value.at(0).toLower().unicode()) {
        case 'r': return QColor(0xF4, 0x43, 0x36);
        case 'g': return QColor(0x4C, 0xAF, 0x50);
        case 'b': return QColor(0x21, 0x96, 0xF3);
        case 'p': return QColor(0x9C, 0x27, 0xB0);
        case 'c': return QColor(0x00, 0xBC, 0xD4);
        case 'y': return QColor(0xFF, 0xC1, 0x07);
        default: return {};
        }
    }
    const QString digits = value.startsWith(QLatin1Char('#')) ? value.mid(1) : value;
    // The limit of 128 keeps std::isxdigit within the values it accepts. An empty text passes
    // all_of, and the length test below turns it away.
    const bool hex = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
    if (hex && (digits.size() == 6 || digits.size() == 8))
        return hex2Color(digits);
    return {};
}

void HomeListModel::setList(const Setlist& list, const Options& options)
{
    beginResetModel();
    m_list = list;
    m_options = options;
    // A row number of the old list means nothing in the new one.
    m_selectedRow = -1;
    endResetModel();
}

void HomeListModel::setSelectedRow(qint64 row)
{
    if (row == m_selectedRow)
        return;
    const qint64 before = m_selectedRow;
    // Stored before the signals go out, because a view may read SelectedRole back at once. Going
    // from 2 to 5 announces both rows, from -1 to 3 only row 3; a row out of range is stored but
    // not announced.
    m_selectedRow = row;
    for (qint64 changed : {before, row}) {
        if (changed >= 0 && changed < rowCount())
            Q_EMIT dataChanged(index(int(changed)), index(int(changed)), {SelectedRole});
    }
}

int HomeListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children under a valid parent.
    return parent.isValid() ? 0 : int(m_list.items.size()) + 1;
}

QVariant HomeListModel::data(const QModelIndex& index, int role) const
{
    // A row equal to the item count is let through: it is the empty last row, answered next,
    // before items.at() could be reached with it.
    if (!index.isValid() || index.row() < 0 || index.row() > m_list.items.size())
        return {};
    if (index.row() == m_list.items.size())
        return role == KindRole || role == TitleRole || role == SubtitleRole ? QVariant(QString()) : QVariant();
    const SetlistItem& item = m_list.items.at(index.row());
    switch (role) {
    case KindRole:
        switch (item.type) {
        case ItemType::song: return QStringLiteral("song");
        case ItemType::section: return QStringLiteral("section");
        case ItemType::instruction: return QStringLiteral("instruction");
        }
        return QString();
    case TitleRole:
    case Qt::DisplayRole:
        return item.title;
    case SubtitleRole:
        return m_options.hideArtist ? QString() : item.subtitle;
    case IconColorRole:
        return m_options.useColor ? listIconColor(item.color) : QColor();
    case EnergyRole:
        // Energy 0 or below gives 0, 7 gives 7 and 14 is cut to 10.
        return m_options.useEnergy && item.energy >= 1 ? int(std::min<qint64>(item.energy, 10)) : 0;
    case HighlightedRole:
        return m_options.highlightLastViewed && index.row() == m_options.lastViewedIndex;
    case SelectedRole:
        return index.row() == m_selectedRow;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeListModel::roleNames() const
{
    // These names are the contract with QML. They replace the base class's names, and
    // HighlightedRole goes by "lastViewed" there.
    return {{KindRole, "kind"},         {TitleRole, "title"},   {SubtitleRole, "subtitle"},
            {IconColorRole, "iconColor"}, {EnergyRole, "energy"}, {HighlightedRole, "lastViewed"},
            {SelectedRole, "selected"}};
}

} // namespace tavrine
