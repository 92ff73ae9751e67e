#pragma once

#include <QObject>

namespace tavrine {

class GlobalDataManager;

// Logic of the sync screen.
// Not built yet: the screen that uses it comes later.
class SyncPageManager : public QObject {
    Q_OBJECT
public:
    explicit SyncPageManager(GlobalDataManager& globals) : m_globals(globals) {}

private:
    [[maybe_unused]] GlobalDataManager& m_globals;
};

} // namespace tavrine
