#pragma once

#include "core/library/user_setlists.h"

#include <QAbstractListModel>

namespace tavrine {

// The entries of the setlist in the editor, in order, as the editor's rows show them.
class SetlistEntryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "song", "section" or "instruction"
        TitleRole,                   // the song's title ("missing: <name>" without it), or the text
        SubtitleRole,                // the song's artist
        MissingRole,                 // a song that is not in the library
    };
    Q_ENUM(Role)

    struct Row {
        UserSetlistEntry entry;
        QString title;
        QString subtitle;
        bool missing = false;
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<Row> rows);
    void append(Row row);
    // Each false when a row is out of range (nothing changes).
    bool move(int from, int to);
    bool remove(int row);

    const QList<Row>& rows() const { return m_rows; }
    QList<UserSetlistEntry> entries() const;
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace tavrine
