/*
 * Presents one settings screen to QML as a flat list with one row per table entry. Labels, ranges
 * and targets come straight from the table, while values, choices and warnings are asked of the
 * manager at each read, so the model holds no copy that could go stale. Edits pass to the manager
 * as well, and its valuesChanged signal returns through refresh, which makes the views read the
 * rows again.
 */
#include "core/screens/settings_entry_model.h"

#include "core/screens/settings_page_logic.h"

namespace tavrine {

SettingsEntryModel::SettingsEntryModel(SettingsPageManager& manager, const SettingsScreen& screen, QObject* parent)
    : QAbstractListModel(parent), m_manager(manager), m_screen(screen)
{
    connect(&manager, &SettingsPageManager::valuesChanged, this, &SettingsEntryModel::refresh);
}

int SettingsEntryModel::rowCount(const QModelIndex& parent) const
{
    // Qt asks for the children of a row by passing a valid parent; a flat list must answer 0
    // there.
    return parent.isValid() ? 0 : int(m_screen.entries.size());
}

QVariant SettingsEntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const SettingsEntry& entry = m_screen.entries[size_t(index.row())];
    switch (role) {
    case KindRole: {
        // Indexed by the number of the EntryKind, so the order must follow the enum. The names are
        // what QML sees: a toggle is called "switch" here.
        static const char* const kNames[] = {"group", "link", "switch", "choice", "slider", "text", "color", "note"};
        return QString::fromLatin1(kNames[int(entry.kind)]);
    }
    case Qt::DisplayRole:
    case LabelRole: return entry.label;
    case SubtitleRole: return entry.subtitle;
    case KeyRole: return entry.key;
    case ValueRole: return entry.key.isEmpty() ? QVariant() : m_manager.valueOf(entry);
    case ValueTextRole: {
        if (entry.key.isEmpty())
            return QString();
        const QVariant value = m_manager.valueOf(entry);
        if (entry.kind == EntryKind::choice) {
            const auto choices = m_manager.choicesFor(entry);
            const int at = SettingsPageManager::indexOfChoice(choices, value);
            // A stored value that has no choice shows as its raw text: a source id of 7 whose
            // source was deleted shows as "7".
            return at >= 0 ? choices[at].second : value.toString();
        }
        if (entry.kind == EntryKind::slider)
            return QString::number(value.toDouble());
        return value.toString();
    }
    case ChoicesRole: {
        QVariantList list;
        if (entry.kind == EntryKind::choice) {
            for (const auto& [value, label] : m_manager.choicesFor(entry))
                list << QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
        }
        return list;
    }
    case ChoiceIndexRole:
        // -1 means either that the row is no choice list or that its stored value matches none of
        // the choices.
        return entry.kind == EntryKind::choice ? SettingsPageManager::indexOfChoice(m_manager.choicesFor(entry), m_manager.valueOf(entry)) : -1;
    case MinimumRole: return entry.minimum;
    case MaximumRole: return entry.maximum;
    case StepRole: return entry.step;
    case NumericRole: return entry.numeric;
    case LearnRole:
        return entry.learn == EntryLearn::midi ? QStringLiteral("midi")
             : entry.learn == EntryLearn::key  ? QStringLiteral("key")
                                               : QString();
    case TargetRole: return entry.target;
    case WarningRole: return m_manager.duplicateBindingOf(entry);
    default: return {};
    }
}

QHash<int, QByteArray> SettingsEntryModel::roleNames() const
{
    return {{KindRole, "kind"},       {LabelRole, "label"},         {SubtitleRole, "subtitle"}, {KeyRole, "key"},
            {ValueRole, "value"},     {ValueTextRole, "valueText"}, {ChoicesRole, "choices"},   {ChoiceIndexRole, "choiceIndex"},
            {MinimumRole, "minimum"}, {MaximumRole, "maximum"},     {StepRole, "step"},         {NumericRole, "numeric"},
            {LearnRole, "learn"},     {TargetRole, "target"},       {WarningRole, "warning"}};
}

QString SettingsEntryModel::setValue(int row, const QVariant& value)
{
    if (row < 0 || row >= rowCount())
        return QStringLiteral("No such setting");
    return m_manager.setValue(m_screen.entries[size_t(row)], value);
}

QString SettingsEntryModel::choose(int row, int index)
{
    if (row < 0 || row >= rowCount())
        return QStringLiteral("No such setting");
    const SettingsEntry& entry = m_screen.entries[size_t(row)];
    // The position is turned into a value against the choices as they are now, so a list that has
    // shrunk since it was drawn gives a message instead of an out-of-range read.
    const auto choices = m_manager.choicesFor(entry);
    if (index < 0 || index >= choices.size())
        return QStringLiteral("Not one of the choices");
    return m_manager.setValue(entry, choices[index].first);
}

int SettingsEntryModel::rowOfKey(const QString& key) const
{
    for (size_t i = 0; i < m_screen.entries.size(); ++i) {
        if (m_screen.entries[i].key == key)
            return int(i);
    }
    return -1;
}

void SettingsEntryModel::refresh()
{
    // Without rows, index(-1) would be invalid. The signal covers the whole screen because one
    // edit can change the duplicate warning of other rows.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

} // namespace tavrine
