#pragma once

#include <QString>
#include <optional>

namespace tavrine {

class PreferencesStore;

// The per-installation preferences: window geometry, the profile last used and what to do
// at start-up. Readers answer nullopt for a key that was never written (or holds a value
// that does not read as the key's type); each caller supplies its own default.
class PreferencesManager {
public:
    PreferencesManager();

    // Binds the platform store; until then readers answer nullopt and writers do nothing.
    void initPreferences(PreferencesStore* store);
    bool isBound() const { return m_store != nullptr; }

    std::optional<double> windowX() const { return real(QStringLiteral("windowX")); }
    std::optional<double> windowY() const { return real(QStringLiteral("windowY")); }
    std::optional<double> windowWidth() const { return real(QStringLiteral("windowWidth")); }
    std::optional<double> windowHeight() const { return real(QStringLiteral("windowHeight")); }
    std::optional<QString> getSelectedProfile() const;
    std::optional<bool> showWelcomeScreen() const { return boolean(QStringLiteral("showWelcomeScreen")); }
    std::optional<bool> selectProfileOnStart() const { return boolean(QStringLiteral("selectProfileOnStart")); }
    std::optional<bool> syncOnStartup() const { return boolean(QStringLiteral("syncOnStartup")); }
    std::optional<bool> autoCloseSync() const { return boolean(QStringLiteral("autoCloseSync")); }
    std::optional<qint64> startupSyncBehavior() const;

    void setWindowX(double value);
    void setWindowY(double value);
    void setWindowWidth(double value);
    void setWindowHeight(double value);
    void setSelectedProfile(const QString& name);
    void setSelectProfileOnStart(bool value);
    void setSyncOnStartup(bool value);
    void setAutoCloseSync(bool value);
    void setStartupSyncBehavior(qint64 value);
    // The welcome screen is only ever switched off.
    void setShowWelcomeScreen();

private:
    std::optional<double> real(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    void write(const QString& key, const QVariant& value);

    PreferencesStore* m_store = nullptr;
};

} // namespace tavrine
