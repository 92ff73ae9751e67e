#pragma once

#include <QObject>

namespace tavrine {

class GlobalDataManager;

// Logic of the profiles screen: list, switch, create, rename, copy and delete profiles.
// Not built yet: the screen that uses it comes later.
class ProfilePageManager : public QObject {
    Q_OBJECT
public:
    explicit ProfilePageManager(GlobalDataManager& globals) : m_globals(globals) {}

private:
    [[maybe_unused]] GlobalDataManager& m_globals;
};

} // namespace tavrine
