/*
 * Stands in for a network of services inside the test process. Registrations and browsers add
 * themselves to lists in their owner when built and leave them when destroyed, so holding the
 * returned handle is what keeps one live. Each change goes through deliver, which notes the ids of
 * the matching browsers at once and queues the listener calls on m_context; browse queues a
 * snapshot for the new browser in the same way. Ids rather than pointers cross the event loop,
 * since a browser may be gone by the time its call runs.
 */
#include "support/fake_service_discovery.h"

#include <QMetaObject>
#include <algorithm>

namespace tavrine::test {

class FakeServiceDiscovery::FakeRegistration final : public ServiceRegistration {
public:
    FakeRegistration(FakeServiceDiscovery* owner, Registration registration)
        : m_owner(owner), m_registration(std::move(registration))
    {
        m_owner->m_registrations.push_back(this);
        m_owner->deliver(m_registration.type, serviceOf(m_registration), ServiceEventStatus::found);
    }
    ~FakeRegistration() override
    {
        // The owner clears this pointer when it is destroyed first; there is then no list to leave
        // and nobody to tell.
        if (!m_owner)
            return;
        auto& list = m_owner->m_registrations;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // The service is copied into the queued call here, so the event can still arrive after
        // this object is gone.
        m_owner->deliver(m_registration.type, serviceOf(m_registration), ServiceEventStatus::lost);
    }

    FakeServiceDiscovery* m_owner;
    Registration m_registration;
};

class FakeServiceDiscovery::FakeBrowser final : public ServiceBrowser {
public:
    // Ids count up from 1 and are not reused, so a queued event cannot reach a later browser that
    // happens to get the same address.
    FakeBrowser(FakeServiceDiscovery* owner, QString type, Listener listener)
        : m_owner(owner), m_id(++owner->m_nextBrowserId), m_type(std::move(type)), m_listener(std::move(listener))
    {
        m_owner->m_browsers.push_back(this);
    }
    ~FakeBrowser() override
    {
        if (!m_owner)
            return;
        auto& list = m_owner->m_browsers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    FakeServiceDiscovery* m_owner;
    quint64 m_id;
    QString m_type;
    Listener m_listener;
};

FakeServiceDiscovery::FakeServiceDiscovery() = default;

FakeServiceDiscovery::~FakeServiceDiscovery()
{
    // Handles may outlive the fake, so their destructors must not reach back into these lists.
    for (FakeRegistration* registration : m_registrations)
        registration->m_owner = nullptr;
    for (FakeBrowser* browser : m_browsers)
        browser->m_owner = nullptr;
}

NetworkService FakeServiceDiscovery::serviceOf(const Registration& registration)
{
    return {registration.name, registration.type, QStringLiteral("localhost.local"), registration.port,
            {QStringLiteral("127.0.0.1")}};
}

std::unique_ptr<ServiceRegistration> FakeServiceDiscovery::registerService(const QString& name, const QString& type,
                                                                           int port)
{
    return std::make_unique<FakeRegistration>(this, Registration{name, type, port});
}

std::unique_ptr<ServiceBrowser> FakeServiceDiscovery::browse(const QString& type, Listener listener)
{
    auto browser = std::make_unique<FakeBrowser>(this, type, std::move(listener));
    // The services already on the network are found by the new browse only.
    const quint64 target = browser->m_id;
    // Services that appear after this copy reach the browser through deliver, as it is already in
    // m_browsers. If one in the copy is withdrawn before the event loop runs, its found event
    // still comes first and the lost event follows.
    QList<NetworkService> present;
    for (FakeRegistration* registration : m_registrations) {
        if (registration->m_registration.type == type)
            present << serviceOf(registration->m_registration);
    }
    for (const NetworkService& service : std::as_const(m_announced)) {
        if (service.type == type)
            present << service;
    }
    QMetaObject::invokeMethod(
        &m_context,
        [this, target, present] {
            for (const NetworkService& service : present) {
                if (FakeBrowser* browser = browserWithId(target))
                    browser->m_listener(service, ServiceEventStatus::found);
            }
        },
        Qt::QueuedConnection);
    return browser;
}

void FakeServiceDiscovery::announce(const NetworkService& service)
{
    m_announced << service;
    deliver(service.type, service, ServiceEventStatus::found);
}

void FakeServiceDiscovery::withdraw(const NetworkService& service)
{
    // Removes every equal entry, so a service announced twice is withdrawn by one call with one
    // lost event. That event is sent even if nothing was removed.
    m_announced.removeAll(service);
    deliver(service.type, service, ServiceEventStatus::lost);
}

FakeServiceDiscovery::FakeBrowser* FakeServiceDiscovery::browserWithId(quint64 id) const
{
    for (FakeBrowser* browser : m_browsers) {
        if (browser->m_id == id)
            return browser;
    }
    return nullptr;
}

QList<FakeServiceDiscovery::Registration> FakeServiceDiscovery::registrations() const
{
    QList<Registration> list;
    for (const FakeRegistration* registration : m_registrations)
        list << registration->m_registration;
    return list;
}

void FakeServiceDiscovery::deliver(const QString& type, const NetworkService& service, ServiceEventStatus status)
{
    // Only the browsers running now hear of it, when the event loop comes round.
    std::vector<quint64> targets;
    for (FakeBrowser* browser : m_browsers) {
        if (browser->m_type == type)
            targets.push_back(browser->m_id);
    }
    QMetaObject::invokeMethod(
        &m_context,
        [this, targets, service, status] {
            for (quint64 id : targets) {
                if (FakeBrowser* browser = browserWithId(id))
                    browser->m_listener(service, status);
            }
        },
        Qt::QueuedConnection);
}

void FakeServiceDiscovery::notify(const DiscoveryNotice& notice)
{
    QMetaObject::invokeMethod(
        &m_context,
        [this, notice] {
            // The listener is read when the call runs, so one set after notify but before the
            // event loop turns still gets the notice.
            if (m_noticeListener)
                m_noticeListener(notice);
        },
        Qt::QueuedConnection);
}

} // namespace tavrine::test
