#pragma once

#include <QObject>

namespace tavrine {

class ServiceRegistry;

// The Cantabile link over the host's WebSocket network API.
// Not built yet: it holds no state and does nothing until its own work lands.
class CantabileHelper : public QObject {
    Q_OBJECT
public:
    explicit CantabileHelper(ServiceRegistry& services);

private:
    ServiceRegistry& m_services;
};

} // namespace tavrine
