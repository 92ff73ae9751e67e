#pragma once

#include "core/library/records.h"

#include <QAbstractListModel>
#include <QColor>

namespace tavrine {

// The rows of the home screen's list: one per entry of the shown list, and one empty row
// at the end so that the last entry can be scrolled clear of the screen's edge.
class HomeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "song", "section", "instruction", or "" for the last row
        TitleRole,
        SubtitleRole,    // empty when hidden or absent
        IconColorRole,   // an invalid colour means "the theme's icon colour"
        EnergyRole,      // 0 for no indicator, else 1 to 10
        HighlightedRole, // the row of the song last shown, when the profile highlights it
        SelectedRole,    // the row a pedal or the keyboard moved to (the hands-free highlight)
    };
    Q_ENUM(Role)

    // How the profile wants the rows drawn.
    struct Options {
        bool useColor = false;
        bool useEnergy = false;
        bool hideArtist = false;
        bool highlightLastViewed = false;
        qint64 lastViewedIndex = -1;
        bool operator==(const Options&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    void setList(const Setlist& list, const Options& options);
    const Setlist& list() const { return m_list; }
    // The row of the hands-free highlight; -1 for none.
    void setSelectedRow(qint64 row);
    qint64 selectedRow() const { return m_selectedRow; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Setlist m_list;
    Options m_options;
    qint64 m_selectedRow = -1;
};

// The colour of a row's note icon for the item's colour text: the letters r, g, b, p, c and y
// (any case) give the Material 500 red, green, blue, purple, cyan and amber; a hexadecimal
// colour as song texts write it (6 or 8 digits, "#" optional) gives that colour. Anything
// else gives an invalid colour: the theme's.
QColor listIconColor(const QString& text);

} // namespace tavrine
