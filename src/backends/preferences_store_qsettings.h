#pragma once

#include "core/platform/platform_services.h"

#include <QSettings>

namespace tavrine {

// Preferences in an INI file under the user's configuration folder
// (~/.config/Tavrine/Tavrine.conf on Linux).
class QSettingsPreferencesStore final : public PreferencesStore {
public:
    QSettingsPreferencesStore();
    QVariant value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    bool contains(const QString& key) const override;

private:
    mutable QSettings m_settings;
};

} // namespace tavrine
