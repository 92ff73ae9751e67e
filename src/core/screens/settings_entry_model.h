#pragma once

#include "core/screens/settings_entries.h"

#include <QAbstractListModel>

namespace tavrine {

class SettingsPageManager;

// The entries of one settings screen, in the table's order, with their current values from
// the settings cache. The page's QML builds one control per row from `kind`.
class SettingsEntryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString screenId READ screenId CONSTANT)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        LabelRole,
        SubtitleRole,
        KeyRole,
        ValueRole,
        ValueTextRole,
        ChoicesRole,
        ChoiceIndexRole,
        MinimumRole,
        MaximumRole,
        StepRole,
        NumericRole,
        LearnRole,
        TargetRole,
        WarningRole,
    };

    SettingsEntryModel(SettingsPageManager& manager, const SettingsScreen& screen, QObject* parent = nullptr);

    QString title() const { return m_screen.title; }
    QString screenId() const { return m_screen.id; }
    const SettingsScreen& screen() const { return m_screen; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Stores `value` for the entry in `row`: "" when stored, else the message to show
    // (a validator's, or why the value was refused).
    Q_INVOKABLE QString setValue(int row, const QVariant& value);
    // Choice lists: the choice at `index` of the row's choices.
    Q_INVOKABLE QString choose(int row, int index);
    // The row of the entry bound to `key` (-1 for none).
    Q_INVOKABLE int rowOfKey(const QString& key) const;

    void refresh();

private:
    SettingsPageManager& m_manager;
    const SettingsScreen& m_screen;
};

} // namespace tavrine
