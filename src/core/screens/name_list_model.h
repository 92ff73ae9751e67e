#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace tavrine {

// A list of names for the screens to bind to: the drawer's setlists and books, the profile
// selector's profiles. Setting the same names again leaves the views alone.
class NameListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1 };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    void setNames(const QStringList& names);
    const QStringList& names() const { return m_names; }
    int count() const { return int(m_names.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QStringList m_names;
};

} // namespace tavrine
