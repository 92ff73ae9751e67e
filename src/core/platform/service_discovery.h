#pragma once

// Network service discovery (DNS-SD): announcing a service on the local network and
// finding the services of one type. The real backend lives in src/platform; tests use
// the fake in tests/support.

#include "core/platform/platform_registry.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tavrine {

// One service as discovery reports it. `addresses` holds the resolved IPv4 addresses
// in text form, possibly none.
struct NetworkService {
    QString name;
    QString type;
    QString host;
    int port = 0;
    QStringList addresses;

    friend bool operator==(const NetworkService&, const NetworkService&) = default;
};

enum class ServiceEventStatus { found, lost };

// Something that keeps discovery from working as the program asked, told as it happens.
struct DiscoveryNotice {
    enum class Kind {
        unavailable, // nothing can be announced or found; `detail` says why
        available,   // discovery works again
        renamed,     // `name` is taken on the network; the service is announced as `detail`
    };
    Kind kind = Kind::unavailable;
    QString name;
    QString detail;
};

// Keeps a service announced while it lives; destroying it withdraws the announcement.
class ServiceRegistration {
public:
    virtual ~ServiceRegistration() = default;
};

// Keeps a browse running while it lives; destroying it stops the browse, and the
// listener is not called again afterwards.
class ServiceBrowser {
public:
    virtual ~ServiceBrowser() = default;
};

class ServiceDiscovery : public PlatformService {
public:
    using Listener = std::function<void(const NetworkService& service, ServiceEventStatus status)>;

    // Announces `name` of `type` on `port`. The announcement may go out later (for example
    // once a discovery daemon appears); the handle keeps it for as long as it lives.
    virtual std::unique_ptr<ServiceRegistration> registerService(const QString& name, const QString& type,
                                                                 int port) = 0;
    // Browses `type`, resolving each service's IPv4 addresses, and tells `listener` of every
    // service found and lost, always from the event loop and never from inside this call.
    virtual std::unique_ptr<ServiceBrowser> browse(const QString& type, Listener listener) = 0;

    using NoticeListener = std::function<void(const DiscoveryNotice& notice)>;
    // Tells `listener` of the notices from now on (an empty one stops them), always from the
    // event loop. While discovery is unavailable, a new listener hears so at once.
    virtual void setNoticeListener(NoticeListener listener) { Q_UNUSED(listener); }
};

} // namespace tavrine
