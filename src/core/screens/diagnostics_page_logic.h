#pragma once

#include <QObject>

namespace tavrine {

class GlobalDataManager;

// Logic of the diagnostics screen.
// Not built yet: the screen that uses it comes later.
class DiagnosticsPageManager : public QObject {
    Q_OBJECT
public:
    explicit DiagnosticsPageManager(GlobalDataManager& globals) : m_globals(globals) {}

private:
    [[maybe_unused]] GlobalDataManager& m_globals;
};

} // namespace tavrine
