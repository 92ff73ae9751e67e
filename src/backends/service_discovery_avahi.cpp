/*
 * Announces services and browses for them on the local network through one shared Avahi client.
 * The first registration or browse creates that client, and its state callback then decides when
 * registrations and browsers start, withdraw or stop. Callers own the handles while the two lists
 * hold plain pointers, so a handle removes itself from its list when destroyed, and is detached if
 * the service goes first. A browser resolves the names it hears of and passes the results to its
 * listener. Avahi objects must be freed before the client they belong to, and the client before
 * its poll.
 */
#include "backends/service_discovery_avahi.h"

#include "core/util/logging.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-glib/glib-watch.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace tavrine {

namespace {

// Milliseconds between attempts to create a client after avahi_client_new() has returned null.
constexpr int kClientRetryMs = 5000;

QString avahiError(int error) { return QString::fromUtf8(avahi_strerror(error)); }

} // namespace

// ---- registration ---------------------------------------------------------------------------

class AvahiRegistration final : public ServiceRegistration {
public:
    AvahiRegistration(AvahiServiceDiscovery* owner, const QString& name, const QString& type, int port)
        : m_owner(owner), m_name(name.toUtf8()), m_type(type.toUtf8()), m_port(port)
    {
    }
    // The group goes first, then the entry in the owner's list; after detach() there is no owner
    // left to tell.
    ~AvahiRegistration() override
    {
        withdraw();
        if (m_owner)
            m_owner->forget(this);
    }

    // Adds the service to a new entry group of `client` and commits it.
    void publish(AvahiClient* client)
    {
        // The running state can be reported while a group already exists; a second group would
        // announce the same service twice.
        if (m_group)
            return;
        m_group = avahi_entry_group_new(client, &AvahiRegistration::groupCallback, this);
        if (!m_group) {
            qCWarning(lcConnect) << "cannot create an Avahi entry group:" << avahiError(avahi_client_errno(client));
            return;
        }
        addAndCommit();
    }

    // Freeing the group takes the announcement off the network. Clearing the pointer lets
    // publish() build a new group later, and m_name stays as it is, so a name changed by a
    // collision is used again.
    void withdraw()
    {
        if (m_group) {
            avahi_entry_group_free(m_group);
            m_group = nullptr;
        }
    }

    // Called when the owner is being destroyed: the group must go while its client still exists,
    // and without m_owner the destructor no longer calls into the dead service.
    void detach()
    {
        withdraw();
        m_owner = nullptr;
    }

private:
    void addAndCommit()
    {
        // The range is checked before the cast to uint16_t, which would wrap: 70000 would be
        // announced as port 4464.
        if (m_port < 0 || m_port > 65535) {
            qCWarning(lcConnect) << "cannot announce a service on port" << m_port;
            return;
        }
        int error = avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                                  m_name.constData(), m_type.constData(), nullptr, nullptr,
                                                  uint16_t(m_port), nullptr);
        // A clash with a service known to the local daemon is returned here at once, while a clash
        // with another device arrives later in groupCallback(). Both end in
        // renameAfterCollision().
        if (error == AVAHI_ERR_COLLISION) {
            renameAfterCollision();
            return;
        }
        // Adding only fills the group; the commit makes the daemon announce it. The shared error
        // variable lets one message below cover a failure of either step.
        if (error >= 0)
            error = avahi_entry_group_commit(m_group);
        if (error < 0)
            qCWarning(lcConnect).noquote() << "cannot announce service" << QString::fromUtf8(m_name) << ":"
                                           << avahiError(error);
    }

    // Another device announces the same name: take Avahi's next alternative ("Name #2").
    void renameAfterCollision()
    {
        // Avahi allocates this string, so it has to be released with avahi_free(), after the log,
        // the notice and m_name have taken their copies.
        char* alternative = avahi_alternative_service_name(m_name.constData());
        qCWarning(lcConnect).noquote() << "service name" << QString::fromUtf8(m_name)
                                       << "is taken on the network; announcing as" << QString::fromUtf8(alternative);
        // The notice carries the old and the new name, so it is built before m_name is
        // overwritten.
        if (m_owner) {
            m_owner->notify({DiscoveryNotice::Kind::renamed, QString::fromUtf8(m_name),
                             QString::fromUtf8(alternative)});
        }
        m_name = QByteArray(alternative);
        avahi_free(alternative);
        // The reset empties the group but keeps it usable, so the retry needs no new one. If the
        // new name is taken locally too, addAndCommit() comes back here, and the name moves on
        // from "Name #2" to "Name #3" until one is free.
        avahi_entry_group_reset(m_group);
        addAndCommit();
    }

    static void groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata)
    {
        auto* self = static_cast<AvahiRegistration*>(userdata);
        // The first call can come from inside avahi_entry_group_new, before m_group is set.
        self->m_group = group;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            qCInfo(lcConnect).noquote() << "service" << QString::fromUtf8(self->m_name) << "announced";
            break;
        // The group was committed, but another host holds the name. The rename works on m_group,
        // which was set above.
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->renameAfterCollision();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            qCWarning(lcConnect) << "announcing the service failed:"
                                 << avahiError(avahi_client_errno(avahi_entry_group_get_client(group)));
            break;
        default:
            break;
        }
    }

    AvahiServiceDiscovery* m_owner;
    QByteArray m_name;
    QByteArray m_type;
    int m_port;
    AvahiEntryGroup* m_group = nullptr;
};

// ---- browse ---------------------------------------------------------------------------------

class AvahiBrowser final : public ServiceBrowser {
public:
    AvahiBrowser(AvahiServiceDiscovery* owner, const QString& type, ServiceDiscovery::Listener listener)
        : m_owner(owner), m_type(type.toUtf8()), m_listener(std::move(listener))
    {
    }
    // Stops without reporting services as lost: the listener's side is giving up the browse, not
    // losing the services.
    ~AvahiBrowser() override
    {
        stop(false);
        if (m_owner)
            m_owner->forget(this);
    }

    void start(AvahiClient* client)
    {
        // Keeps a running browse when the client reports the running state again; stop() clears
        // the pointer so that a new client can start it afresh.
        if (m_browser)
            return;
        // browseCallback() creates its resolvers on this client.
        m_client = client;
        m_browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, m_type.constData(), nullptr,
                                              AvahiLookupFlags(0), &AvahiBrowser::browseCallback, this);
        if (!m_browser)
            qCWarning(lcConnect) << "cannot browse for" << QString::fromUtf8(m_type) << ":"
                                 << avahiError(avahi_client_errno(client));
    }

    // Frees the Avahi objects; with `reportLost` the services found so far are reported lost
    // (the daemon that knew of them is gone).
    void stop(bool reportLost)
    {
        // Resolvers still waiting for an answer hold a pointer to this object, so they are freed
        // along with the browser and cannot call back later.
        for (auto& [key, resolver] : m_resolvers)
            avahi_service_resolver_free(resolver);
        m_resolvers.clear();
        if (m_browser) {
            avahi_service_browser_free(m_browser);
            m_browser = nullptr;
        }
        m_client = nullptr;
        // The services are moved out before the listener runs, so the browser is already in its
        // stopped, empty state while the losses are reported.
        const auto found = std::move(m_found);
        m_found.clear();
        if (reportLost) {
            for (const auto& [key, service] : found)
                m_listener(service, ServiceEventStatus::lost);
        }
    }

    // Counterpart of AvahiRegistration::detach(): frees everything while the client is alive and
    // drops the link to the owner.
    void detach()
    {
        stop(false);
        m_owner = nullptr;
    }

private:
    using Key = std::tuple<int, int, QByteArray, QByteArray, QByteArray>;

    static void browseCallback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags, void* userdata)
    {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            const Key key{interface, protocol, name, type, domain};
            // A resolver for this key is already under way and its answer will do; overwriting the
            // map entry would lose the pointer needed to free it.
            if (self->m_resolvers.count(key))
                return;
            AvahiServiceResolver* resolver =
                avahi_service_resolver_new(self->m_client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                           AvahiLookupFlags(0), &AvahiBrowser::resolveCallback, self);
            if (resolver)
                self->m_resolvers[key] = resolver;
            else
                qCWarning(lcConnect) << "cannot resolve service" << QString::fromUtf8(name) << ":"
                                     << avahiError(avahi_client_errno(self->m_client));
            break;
        }
        case AVAHI_BROWSER_REMOVE: {
            const Key key{interface, protocol, name, type, domain};
            // The service went away before it was resolved: freeing the resolver keeps a late
            // answer from reporting it as found.
            if (auto resolver = self->m_resolvers.find(key); resolver != self->m_resolvers.end()) {
                avahi_service_resolver_free(resolver->second);
                self->m_resolvers.erase(resolver);
            }
            // Only services that were reported found are reported lost. The copy is needed because
            // erasing the entry destroys the original before the listener is called.
            if (auto found = self->m_found.find(key); found != self->m_found.end()) {
                const NetworkService service = found->second;
                self->m_found.erase(found);
                self->m_listener(service, ServiceEventStatus::lost);
            }
            break;
        }
        case AVAHI_BROWSER_FAILURE:
            qCWarning(lcConnect) << "browsing for services failed:" << avahiError(avahi_client_errno(self->m_client));
            break;
        default:
            break;
        }
    }

    static void resolveCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList*,
                                AvahiLookupResultFlags, void* userdata)
    {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        const Key key{interface, protocol, name, type, domain};
        // A resolver is used for one answer: it leaves the map here and is freed below on either
        // path, so stop() cannot free it a second time.
        self->m_resolvers.erase(key);
        if (event == AVAHI_RESOLVER_FOUND) {
            NetworkService service;
            service.name = QString::fromUtf8(name);
            service.type = QString::fromUtf8(type);
            service.host = QString::fromUtf8(hostName);
            service.port = port;
            // Only an IPv4 address is turned into text; without one the service is still reported,
            // with its host name and an empty address list.
            if (address && address->proto == AVAHI_PROTO_INET) {
                char text[AVAHI_ADDRESS_STR_MAX];
                avahi_address_snprint(text, sizeof text, address);
                service.addresses << QString::fromLatin1(text);
            }
            auto found = self->m_found.find(key);
            // An answer equal to the stored one is not reported again. A changed one, such as the
            // same name on a new port, is reported as the old service lost and then the new one
            // found.
            const bool changed = found == self->m_found.end() || !(found->second == service);
            if (changed) {
                if (found != self->m_found.end())
                    self->m_listener(found->second, ServiceEventStatus::lost);
                self->m_found[key] = service;
                // Freed before the listener runs, and the return below skips the free at the end
                // of the function, which would otherwise be the second one.
                avahi_service_resolver_free(resolver);
                self->m_listener(service, ServiceEventStatus::found);
                return;
            }
        } else {
            qCWarning(lcConnect) << "cannot resolve service" << QString::fromUtf8(name) << ":"
                                 << avahiError(avahi_client_errno(avahi_service_resolver_get_client(resolver)));
        }
        avahi_service_resolver_free(resolver);
    }

    AvahiServiceDiscovery* m_owner;
    QByteArray m_type;
    ServiceDiscovery::Listener m_listener;
    AvahiClient* m_client = nullptr;
    AvahiServiceBrowser* m_browser = nullptr;
    std::map<Key, AvahiServiceResolver*> m_resolvers;
    std::map<Key, NetworkService> m_found;
};

// ---- the service ----------------------------------------------------------------------------

AvahiServiceDiscovery::AvahiServiceDiscovery()
{
    // Single shot: createClient() starts the timer again after each failed attempt, so attempts
    // never pile up.
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kClientRetryMs);
    QObject::connect(&m_retryTimer, &QTimer::timeout, &m_context, [this] { createClient(); });
}

// Handles may outlive the service, so they are detached first. Freeing the client would also free
// its groups and browsers and leave the handles with dangling pointers. The poll goes last because
// the client runs on it.
AvahiServiceDiscovery::~AvahiServiceDiscovery()
{
    for (AvahiRegistration* registration : m_registrations)
        registration->detach();
    for (AvahiBrowser* browser : m_browsers)
        browser->detach();
    m_registrations.clear();
    m_browsers.clear();
    if (m_client)
        avahi_client_free(m_client);
    if (m_poll)
        avahi_glib_poll_free(m_poll);
}

// The caller owns the returned handle and ends the announcement by destroying it. If the client is
// not running yet, the handle just waits in the list until onClientState() publishes it.
std::unique_ptr<ServiceRegistration> AvahiServiceDiscovery::registerService(const QString& name, const QString& type,
                                                                            int port)
{
    auto registration = std::make_unique<AvahiRegistration>(this, name, type, port);
    m_registrations.push_back(registration.get());
    ensureClient();
    if (m_client && m_running)
        registration->publish(m_client);
    return registration;
}

std::unique_ptr<ServiceBrowser> AvahiServiceDiscovery::browse(const QString& type, Listener listener)
{
    auto browser = std::make_unique<AvahiBrowser>(this, type, std::move(listener));
    m_browsers.push_back(browser.get());
    // The browser is listed before the client is made, because avahi_client_new() can report the
    // running state from inside the call and start it right there. The start() below then finds it
    // running and does nothing.
    ensureClient();
    if (m_client && m_running)
        browser->start(m_client);
    return browser;
}

void AvahiServiceDiscovery::ensureClient()
{
    // Nothing to do if a client exists, if the event loop was found unsuitable, or if the retry
    // timer will soon try anyway.
    if (m_client || m_unavailable || m_retryTimer.isActive())
        return;
    if (!m_poll) {
        // avahi-glib attaches to GLib's default main context, which Qt's GLib dispatcher runs
        // on the main thread. Any other event loop would never run Avahi's watches.
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()
                                                                                     ? QCoreApplication::instance()->thread()
                                                                                     : QThread::currentThread());
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib") || QThread::currentThread() != dispatcher->thread()) {
            m_unavailable = true;
            qCWarning(lcConnect) << "network discovery needs Qt's GLib event loop on the main thread; it is off";
            setMissing(QStringLiteral("the program runs without the GLib event loop that Avahi needs"));
            return;
        }
        m_poll = avahi_glib_poll_new(nullptr, G_PRIORITY_DEFAULT);
    }
    createClient();
}

// Also reached from the retry timer and after a client failure, so it checks for itself that no
// client exists and that the poll does.
void AvahiServiceDiscovery::createClient()
{
    if (m_client || !m_poll)
        return;
    int error = 0;
    // With AVAHI_CLIENT_NO_FAIL a stopped daemon is not an error: the client is created in the
    // connecting state and waits. The callback can run before this call returns.
    AvahiClient* client = avahi_client_new(avahi_glib_poll_get(m_poll), AVAHI_CLIENT_NO_FAIL,
                                           [](AvahiClient* c, AvahiClientState state, void* userdata) {
                                               static_cast<AvahiServiceDiscovery*>(userdata)->onClientState(c, state);
                                           },
                                           this, &error);
    if (!client) {
        // Without a system bus the client cannot even wait for the daemon: try again later.
        if (!m_reportedMissing) {
            m_reportedMissing = true;
            qCWarning(lcConnect).noquote() << QStringLiteral("network discovery is not available (") + avahiError(error)
                                                  + QStringLiteral("); retrying in the background");
            setMissing(QStringLiteral("no connection to the Avahi daemon: ") + avahiError(error));
        }
        m_retryTimer.start();
        return;
    }
    m_client = client;
}

// Follows the client's life; the int holds an AvahiClientState value.
void AvahiServiceDiscovery::onClientState(AvahiClient* client, int state)
{
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        // This can run inside avahi_client_new(), before createClient() has stored the pointer.
        m_client = client;
        if (!m_running && m_reportedMissing)
            qCInfo(lcConnect) << "network discovery is available again";
        m_running = true;
        m_reportedMissing = false;
        setMissing(QString());
        // Starts whatever waited for the daemon; handles that are already active ignore the call.
        for (AvahiRegistration* registration : m_registrations)
            registration->publish(client);
        for (AvahiBrowser* browser : m_browsers)
            browser->start(client);
        break;
    // Browsers carry on, since they do not depend on this host's own name. The next running state
    // publishes the withdrawn registrations again.
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The host name is being (re)negotiated: announce again once it is settled.
        for (AvahiRegistration* registration : m_registrations)
            registration->withdraw();
        break;
    case AVAHI_CLIENT_CONNECTING:
        m_running = false;
        if (!m_reportedMissing) {
            m_reportedMissing = true;
            qCWarning(lcConnect) << "the Avahi daemon is not running; network discovery waits for it";
            setMissing(QStringLiteral("the Avahi daemon is not running"));
        }
        break;
    case AVAHI_CLIENT_FAILURE: {
        const int error = avahi_client_errno(client);
        qCWarning(lcConnect) << "network discovery failed:" << avahiError(error);
        m_running = false;
        // The client cannot be freed inside its own callback: do it from the event loop,
        // then wait for the daemon afresh.
        QMetaObject::invokeMethod(
            &m_context,
            [this, client] {
                // By the time this runs the client may have been dropped already, and then there
                // is nothing to free. Otherwise the services found through it are reported lost,
                // and clearing the flag lets the new wait for the daemon be logged.
                if (m_client == client) {
                    dropClient(true);
                    m_reportedMissing = false;
                    createClient();
                }
            },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
}

// Handles let go of their Avahi objects before the client is freed, but stay in the lists, so the
// next client that runs takes them up again.
void AvahiServiceDiscovery::dropClient(bool reportLost)
{
    for (AvahiRegistration* registration : m_registrations)
        registration->withdraw();
    for (AvahiBrowser* browser : m_browsers)
        browser->stop(reportLost);
    if (m_client) {
        avahi_client_free(m_client);
        m_client = nullptr;
    }
    m_running = false;
}

void AvahiServiceDiscovery::forget(AvahiRegistration* registration)
{
    m_registrations.erase(std::remove(m_registrations.begin(), m_registrations.end(), registration),
                          m_registrations.end());
}

// A listener set after discovery became unavailable would have missed that notice, so the current
// reason is sent to it.
void AvahiServiceDiscovery::setNoticeListener(NoticeListener listener)
{
    m_noticeListener = std::move(listener);
    if (m_noticeListener && !m_missingReason.isEmpty())
        notify({DiscoveryNotice::Kind::unavailable, QString(), m_missingReason});
}

// Notifies on changes only: a new reason sends unavailable, even if another reason stood before;
// going back to empty sends available; an unchanged reason, such as empty at the first successful
// start, sends nothing.
void AvahiServiceDiscovery::setMissing(const QString& reason)
{
    if (reason == m_missingReason)
        return;
    const bool wasMissing = !m_missingReason.isEmpty();
    m_missingReason = reason;
    if (!reason.isEmpty())
        notify({DiscoveryNotice::Kind::unavailable, QString(), reason});
    else if (wasMissing)
        notify({DiscoveryNotice::Kind::available, QString(), QString()});
}

// The listener is looked up at delivery, so a notice goes to the one set by then. Queued notices
// are discarded with m_context when the service is destroyed.
void AvahiServiceDiscovery::notify(DiscoveryNotice notice)
{
    // Avahi calls back from inside its own calls (a collision found while announcing): the
    // listener hears of it from the event loop, when those calls are over.
    QMetaObject::invokeMethod(
        &m_context,
        [this, notice = std::move(notice)] {
            if (m_noticeListener)
                m_noticeListener(notice);
        },
        Qt::QueuedConnection);
}

// Called from the browser's destructor; removes the plain pointer so that later state changes do
// not reach a dead object.
void AvahiServiceDiscovery::forget(AvahiBrowser* browser)
{
    m_browsers.erase(std::remove(m_browsers.begin(), m_browsers.end(), browser), m_browsers.end());
}

} // namespace tavrine
