/*
 * Stores preferences through QSettings and syncs each write at once, so the result of setValue
 * covers writing the file too; reading a key that was never set gives an invalid QVariant.
 */
#include "backends/preferences_store_qsettings.h"

namespace tavrine {

QSettingsPreferencesStore::QSettingsPreferencesStore()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tavrine"), QStringLiteral("Tavrine"))
{
}

QVariant QSettingsPreferencesStore::value(const QString& key) const { return m_settings.value(key); }

bool QSettingsPreferencesStore::setValue(const QString& key, const QVariant& value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}

bool QSettingsPreferencesStore::contains(const QString& key) const { return m_settings.contains(key); }

} // namespace tavrine
