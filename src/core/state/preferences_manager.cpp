/*
 * Reads and writes typed preferences by key in a store that is bound after construction. Readers
 * first check that a store is bound and holds the key, then convert the value, so a caller can
 * tell a missing value from a stored zero or false. The setters all go through write(), which
 * turns a missing store or a failed write into a log warning, not an error for the caller. Setter
 * and reader are tied only by the text of the key, so both spellings must change together.
 */
#include "core/state/preferences_manager.h"

#include "core/platform/platform_services.h"
#include "core/util/logging.h"

namespace tavrine {

PreferencesManager::PreferencesManager() = default;

// Keeps only the pointer and never deletes it, so the store must outlive its use here; null
// unbinds it.
void PreferencesManager::initPreferences(PreferencesStore* store) { m_store = store; }

// Stores may give values back as text (an INI file does): each reader converts and checks.
std::optional<double> PreferencesManager::real(const QString& key) const
{
    if (!m_store || !m_store->contains(key))
        return std::nullopt;
    bool ok = false;
    const double value = m_store->value(key).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<bool> PreferencesManager::boolean(const QString& key) const
{
    if (!m_store || !m_store->contains(key))
        return std::nullopt;
    const QVariant value = m_store->value(key);
    // A store that keeps types gives back a real bool. Anything else is compared as text, so "
    // TRUE " and the number 1 read as true, while "yes" and 2 give nullopt; QVariant's own
    // toBool() would take both for true.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QString> PreferencesManager::getSelectedProfile() const
{
    const QString key = QStringLiteral("selectedProfile");
    if (!m_store || !m_store->contains(key))
        return std::nullopt;
    // A name stored empty comes back as an empty string, not as nullopt.
    return m_store->value(key).toString();
}

std::optional<qint64> PreferencesManager::startupSyncBehavior() const
{
    const QString key = QStringLiteral("startupSyncBehavior");
    if (!m_store || !m_store->contains(key))
        return std::nullopt;
    bool ok = false;
    // The number is not range-checked, so callers must cope with values they do not know.
    const qint64 value = m_store->value(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void PreferencesManager::write(const QString& key, const QVariant& value)
{
    if (!m_store) {
        qCWarning(lcApp) << "Preference" << key << "not stored: no preferences store";
        return;
    }
    if (!m_store->setValue(key, value))
        qCWarning(lcApp) << "Preference" << key << "could not be stored";
}

void PreferencesManager::setWindowX(double value) { write(QStringLiteral("windowX"), value); }
void PreferencesManager::setWindowY(double value) { write(QStringLiteral("windowY"), value); }
void PreferencesManager::setWindowWidth(double value) { write(QStringLiteral("windowWidth"), value); }
void PreferencesManager::setWindowHeight(double value) { write(QStringLiteral("windowHeight"), value); }
void PreferencesManager::setSelectedProfile(const QString& name) { write(QStringLiteral("selectedProfile"), name); }
void PreferencesManager::setSelectProfileOnStart(bool value) { write(QStringLiteral("selectProfileOnStart"), value); }
void PreferencesManager::setSyncOnStartup(bool value) { write(QStringLiteral("syncOnStartup"), value); }
void PreferencesManager::setAutoCloseSync(bool value) { write(QStringLiteral("autoCloseSync"), value); }
void PreferencesManager::setStartupSyncBehavior(qint64 value) { write(QStringLiteral("startupSyncBehavior"), value); }
void PreferencesManager::setShowWelcomeScreen() { write(QStringLiteral("showWelcomeScreen"), false); }

} // namespace tavrine
