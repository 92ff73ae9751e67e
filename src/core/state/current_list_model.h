#pragma once

#include <QAbstractListModel>

namespace tavrine {

class GlobalDataManager;

// The entries of the global current list (all songs, a setlist or a book) for a list view:
// title, subtitle and kind of each entry. Follows every change of the current list.
class CurrentListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString listName READ listName NOTIFY countChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, KindRole };

    explicit CurrentListModel(GlobalDataManager& globals, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    QString listName() const;

Q_SIGNALS:
    void countChanged();

private:
    void reload();

    GlobalDataManager& m_globals;
    int m_rows = 0;
};

} // namespace tavrine
