#pragma once

#include <QObject>

namespace tavrine {

class GlobalDataManager;

// Logic of the content sources screen.
// Not built yet: the screen that uses it comes later.
class SourcePageManager : public QObject {
    Q_OBJECT
public:
    explicit SourcePageManager(GlobalDataManager& globals) : m_globals(globals) {}

private:
    [[maybe_unused]] GlobalDataManager& m_globals;
};

} // namespace tavrine
