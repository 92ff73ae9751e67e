#pragma once

#include "core/platform/service_discovery.h"

#include <QList>
#include <QObject>
#include <vector>

namespace tavrine::test {

// Discovery on one imaginary network: every live registration is seen by every live
// browser of its type as a service on 127.0.0.1, and the test can announce or withdraw
// services of its own. Events reach listeners from the event loop, as real discovery does.
class FakeServiceDiscovery final : public ServiceDiscovery {
public:
    struct Registration {
        QString name;
        QString type;
        int port = 0;
    };

    FakeServiceDiscovery();
    ~FakeServiceDiscovery() override;

    std::unique_ptr<ServiceRegistration> registerService(const QString& name, const QString& type, int port) override;
    std::unique_ptr<ServiceBrowser> browse(const QString& type, Listener listener) override;
    void setNoticeListener(NoticeListener listener) override { m_noticeListener = std::move(listener); }

    // Tells the notice listener of `notice` from the event loop, as a real backend does.
    void notify(const DiscoveryNotice& notice);
    bool hasNoticeListener() const { return static_cast<bool>(m_noticeListener); }

    // Services of the test's own, as if another device announced them.
    void announce(const NetworkService& service);
    void withdraw(const NetworkService& service);

    QList<Registration> registrations() const;
    int browserCount() const { return int(m_browsers.size()); }

    // How a registration appears to browsers.
    static NetworkService serviceOf(const Registration& registration);

private:
    class FakeRegistration;
    class FakeBrowser;
    FakeBrowser* browserWithId(quint64 id) const;
    void deliver(const QString& type, const NetworkService& service, ServiceEventStatus status);

    QObject m_context;
    std::vector<FakeRegistration*> m_registrations;
    std::vector<FakeBrowser*> m_browsers;
    QList<NetworkService> m_announced;
    quint64 m_nextBrowserId = 0;
    NoticeListener m_noticeListener;
};

} // namespace tavrine::test
