/*
 * Keeps the display awake by asking the session's screen saver service for an inhibition and
 * handing back its cookie to end it. The request is asynchronous, so m_wanted records what the
 * caller last asked for, and the reply handler compares it with what arrived.
 */
#include "backends/wake_lock_dbus.h"

#include "core/util/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tavrine {

namespace {
// Serves as both the bus name and the interface name in the calls below.
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
} // namespace

DBusWakeLock::~DBusWakeLock() { disable(); }

void DBusWakeLock::enable()
{
    m_wanted = true;
    // A cookie of 0 means that no inhibition is held. While a request is pending, setting m_wanted
    // is enough: its reply will be kept.
    if (m_cookie != 0 || m_pending)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (!m_reportedUnavailable)
            qCInfo(lcPlatform) << "No session bus: the display may sleep during a song";
        m_reportedUnavailable = true;
        return;
    }
    // Asynchronous, so a slow or hung screen saver service never stalls the stage.
    QDBusMessage inhibit = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("Tavrine") << QStringLiteral("Showing a song on stage");
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), &m_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        m_pending = false;
        const QDBusPendingReply<quint32> reply = *call;
        if (reply.isValid()) {
            m_cookie = reply.value();
            // disable() came before the reply and had no cookie to release, so the inhibition is
            // released now.
            if (!m_wanted)
                disable();
        } else if (!m_reportedUnavailable) {
            qCInfo(lcPlatform) << "The display cannot be kept awake:" << reply.error().message();
            m_reportedUnavailable = true;
        }
    });
}

void DBusWakeLock::disable()
{
    m_wanted = false;
    if (m_cookie == 0)
        return;
    QDBusMessage release = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    release << m_cookie;
    QDBusConnection::sessionBus().asyncCall(release);
    m_cookie = 0;
}

} // namespace tavrine
