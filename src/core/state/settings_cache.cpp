/*
 * Holds settings as a map from key to variant, which loadSettings() fills and the typed getters
 * read through getValue(). The fallback also states the expected type, so a missing key and a
 * value of another type both end in the fallback.
 */
#include "core/state/settings_cache.h"

#include "core/profile/settings.h"

namespace tavrine {

namespace {
// Integers of every width count as one type, as the settings-screen kit sees them.
bool sameKind(const QVariant& a, const QVariant& b)
{
    const auto isInteger = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return true;
        default: return false;
        }
    };
    // Lets getInt() read an Int 3 although its fallback is a LongLong; comparing type ids alone
    // would give 0.
    if (isInteger(a) && isInteger(b))
        return true;
    return a.typeId() == b.typeId();
}
} // namespace

QVariant SettingsCache::getValue(const QString& key, const QVariant& fallback) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !sameKind(*it, fallback))
        return fallback;
    return *it;
}

void SettingsCache::setBool(const QString& key, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

bool SettingsCache::getBool(const QString& key) const { return getValue(key, false).toBool(); }

qint64 SettingsCache::getInt(const QString& key) const { return getValue(key, qint64(0)).toLongLong(); }

const QVariantMap& SettingsCache::loadSettings(const Settings& profile)
{
    // Keys that toMapSet() does not supply are lost here, so set extra ones after loading.
    m_values = profile.toMapSet();
    return m_values;
}

} // namespace tavrine
