#pragma once

#include <QObject>

namespace tavrine {

class GlobalDataManager;

// Logic of the settings screen.
// Not built yet: the screen that uses it comes later.
class SettingsPageManager : public QObject {
    Q_OBJECT
public:
    explicit SettingsPageManager(GlobalDataManager& globals) : m_globals(globals) {}

private:
    [[maybe_unused]] GlobalDataManager& m_globals;
};

} // namespace tavrine
