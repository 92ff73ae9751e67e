#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tavrine {

struct Settings;

// The working copy of a profile that the settings screen edits: profile keys in their
// cache form plus "promptforProfile", "autoCloseSync", "startupSyncBehavior" and
// "selectedProfile". Never written to disk.
class SettingsCache {
public:
    void init() {}

    // The stored value when present and of the type of `fallback`; otherwise `fallback`.
    QVariant getValue(const QString& key, const QVariant& fallback) const;
    bool containsKey(const QString& key) const { return m_values.contains(key); }
    // Stores a value of any type; an invalid (null) value removes the key.
    void setBool(const QString& key, const QVariant& value);
    void remove(const QString& key) { m_values.remove(key); }
    void removeAll() { m_values.clear(); }

    bool getBool(const QString& key) const;
    qint64 getInt(const QString& key) const;
    void setInt(const QString& key, qint64 value) { m_values.insert(key, value); }
    void setIntSync(qint64 index) { setInt(QStringLiteral("selectedProfile"), index); }

    // Replaces the whole map by the profile's cache form and returns it.
    const QVariantMap& loadSettings(const Settings& profile);
    const QVariantMap& values() const { return m_values; }

private:
    QVariantMap m_values;
};

} // namespace tavrine
