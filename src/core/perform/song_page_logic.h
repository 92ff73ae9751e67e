#pragma once

#include <QObject>

namespace tavrine {

class ServiceRegistry;

// The song page engine: loading, scrolling, actions and list moves.
// Not built yet: it holds no state and does nothing until its own work lands.
class SongPageManager : public QObject {
    Q_OBJECT
public:
    explicit SongPageManager(ServiceRegistry& services);

private:
    ServiceRegistry& m_services;
};

} // namespace tavrine
