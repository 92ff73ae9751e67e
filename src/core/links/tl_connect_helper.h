#pragma once

#include <QObject>

namespace tavrine {

class ServiceRegistry;

// The TL Connect link: master and slave over TCP with DNS-SD discovery.
// Not built yet: it holds no state and does nothing until its own work lands.
class TLConnectHelper : public QObject {
    Q_OBJECT
public:
    explicit TLConnectHelper(ServiceRegistry& services);

private:
    ServiceRegistry& m_services;
};

} // namespace tavrine
