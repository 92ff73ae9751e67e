#pragma once

#include "core/platform/service_discovery.h"

#include <QObject>
#include <QTimer>
#include <vector>

struct AvahiClient;
struct AvahiGLibPoll;

namespace tavrine {

class AvahiRegistration;
class AvahiBrowser;

// DNS-SD through the Avahi daemon, driven by avahi-glib on Qt's GLib event dispatcher (the
// default on Linux), so every Avahi callback runs on the event loop's thread.
//
// The daemon need not be running: the client waits for it to appear, announcements and
// browses start once it does, and they start again after a daemon restart. That it is
// missing is logged once.
class AvahiServiceDiscovery final : public ServiceDiscovery {
public:
    AvahiServiceDiscovery();
    ~AvahiServiceDiscovery() override;

    std::unique_ptr<ServiceRegistration> registerService(const QString& name, const QString& type, int port) override;
    std::unique_ptr<ServiceBrowser> browse(const QString& type, Listener listener) override;
    void setNoticeListener(NoticeListener listener) override;

private:
    friend class AvahiRegistration;
    friend class AvahiBrowser;

    void ensureClient();
    void createClient();
    void onClientState(AvahiClient* client, int state);
    void dropClient(bool reportLost);
    void forget(AvahiRegistration* registration);
    void forget(AvahiBrowser* browser);
    // Discovery cannot work for `reason` ("" once it works again).
    void setMissing(const QString& reason);
    void notify(DiscoveryNotice notice);

    AvahiGLibPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    bool m_running = false;
    bool m_unavailable = false;  // the event loop cannot drive Avahi: never try
    bool m_reportedMissing = false;
    QObject m_context;          // receiver of deferred work on the event loop
    QTimer m_retryTimer;        // re-creates a client that could not reach the system bus
    std::vector<AvahiRegistration*> m_registrations;
    std::vector<AvahiBrowser*> m_browsers;
    NoticeListener m_noticeListener;
    QString m_missingReason;
};

} // namespace tavrine
