/*
 * Keeps a slave connected to a master over TCP and passes the master's messages on as callbacks.
 * `startClient` browses for services and starts a timer; a tick scans the services found so far
 * and dials those with the wanted name in a coroutine. Once one connects, the timer goes away and
 * incoming bytes run through the decoder to the song and command callbacks; a lost connection
 * starts the timer again. Several attempts can be suspended at once, so `m_clientGeneration` and
 * `m_masterSocket` decide whether a resuming one still counts. Status, alerts, logging and
 * discovery notices also cover the master role.
 */
#include "core/links/tl_connect_helper.h"

#include "core/platform/platform_registry.h"
#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace tavrine {

namespace {

// Limits one connection attempt, not the whole search.
constexpr std::chrono::milliseconds kConnectTimeOut{1000};
// Counted in timer ticks since the search began: ticks 1 to 60 scan, tick 61 gives up.
constexpr int kMaxConnectAttempts = 60;

QString extractIP(const NetworkService& service)
{
    // Only the first address is ever dialled. A service without addresses gives "", which
    // `openConnection` rejects as an invalid address.
    return service.addresses.isEmpty() ? QString() : service.addresses.first();
}

} // namespace

// Ends one connection attempt: the first of connected, error, time-out or the helper's
// destruction decides, and the awaiting coroutine goes on.
class ConnectAttempt final : public QObject {
    Q_OBJECT
public:
    void finish(bool ok, const QString& error)
    {
        // Several signals can report on the same attempt, for example a socket error after the
        // time-out; the first result stands.
        if (m_finished)
            return;
        m_finished = true;
        m_ok = ok;
        m_error = error;
        // Emitted last, because the coroutine waiting for it reads `ok()` and `error()` when it
        // resumes.
        Q_EMIT finished();
    }
    bool isFinished() const { return m_finished; }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

Q_SIGNALS:
    void finished();

private:
    bool m_finished = false;
    bool m_ok = false;
    QString m_error;
};

TLConnectHelper::TLConnectHelper(Clock& clock, PlatformRegistry& platform) : m_clock(clock), m_platform(platform)
{
    clearCallbacks();
}

TLConnectHelper::~TLConnectHelper()
{
    // The listener is removed only when the registry still hands out the service it was installed
    // on.
    if (m_noticeSource
        && m_platform.get<ServiceDiscovery>(QString::fromLatin1(platform_names::kServiceDiscovery)) == m_noticeSource)
        m_noticeSource->setNoticeListener({});
    // From here on, anything that still logs or reports reaches the empty callbacks, not the
    // owner's.
    clearCallbacks();
    tearDownClient();
    m_registrationHandle.reset();
    for (QTcpSocket* socket : std::as_const(m_clientSockets)) {
        // Disconnected first, because `abort()` can emit signals that would call into a helper
        // already being destroyed.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    m_clientSockets.clear();
    m_serverSocket.reset();
}

// ---- slave ----------------------------------------------------------------------------------

void TLConnectHelper::startClient(const QString& name)
{
    log(QStringLiteral("starting network client"));
    // A repeated start replaces whatever an earlier one left running, so there is always at
    // most one discovery, one connect timer and one connection to the master.
    tearDownClient();
    m_serverName = name;
    // Emptied before browsing starts, so nothing the new search reports is wiped.
    m_foundServices.clear();
    log(QStringLiteral("Initializing discovery"));
    // Without a discovery service the timer below still runs: its ticks find an empty list and,
    // unless `m_noTimeOut` is set, the search ends at the usual limit.
    if (ServiceDiscovery* service = discovery()) {
        m_discoveryHandle = service->browse(QString::fromLatin1(kServiceType),
                                            [this](const NetworkService& found, ServiceEventStatus status) {
                                                onServiceEvent(found, status);
                                            });
        log(QStringLiteral("Network discovery started"));
    }
    m_connectAttempts = 0;
    m_stoppedOnPurpose = false;
    startConnectTimer();
    setClientStatus(ConnectionStatus::connecting);
    log(QStringLiteral("connection Timer started"));
}

// Replaces any running timer. It scans nothing itself: the first scan comes with the first
// timeout. The attempt count is left to the callers, which reset it when a fresh search begins.
void TLConnectHelper::startConnectTimer()
{
    m_stoppedOnPurpose = false;
    if (m_connectTimer) {
        m_connectTimer->stop();
        m_connectTimer.release()->deleteLater();
    }
    m_connectTimer = m_clock.createTimer();
    connect(m_connectTimer.get(), &Timer::timeout, this, &TLConnectHelper::onConnectTimer);
    m_connectTimer->start(kConnectInterval);
}

const QTcpSocket* TLConnectHelper::masterConnection() const { return m_masterSocket.data(); }

bool TLConnectHelper::isConnectTimerActive() const { return m_connectTimer && m_connectTimer->isActive(); }

void TLConnectHelper::stopClient()
{
    log(QStringLiteral("stopping network connection"));
    // Makes suspended scans stale. A scan started under generation 4 resumes to find 5, aborts its
    // socket even if it connected, and leaves the client alone.
    ++m_clientGeneration;
    if (m_connectTimer) {
        // stopClient may run inside the timer's own tick: delete it from the event loop.
        m_connectTimer->stop();
        m_connectTimer.release()->deleteLater();
    }
    if (m_discoveryHandle) {
        log(QStringLiteral("stopping network discovery"));
        m_discoveryHandle.reset();
    }
    cancelMasterSubscription();
    m_stoppedOnPurpose = true;
    dropMasterSocket();
    setClientStatus(ConnectionStatus::disconnected);
    log(QStringLiteral("disconnected from service"));
}

void TLConnectHelper::restartClient()
{
    // An already disconnected client skips the stop, so the status callback does not get a second
    // `disconnected`.
    if (m_clientStatus != ConnectionStatus::disconnected)
        stopClient();
    m_stoppedOnPurpose = false;
    startClient(m_serverName);
}

// Ends the same things as `stopClient`, but silently: no status change, no log, and
// `m_stoppedOnPurpose` stays as it is. That suits a start that replaces an earlier one, and the
// destructor.
void TLConnectHelper::tearDownClient()
{
    ++m_clientGeneration;
    if (m_connectTimer) {
        m_connectTimer->stop();
        m_connectTimer.release()->deleteLater();
    }
    m_discoveryHandle.reset();
    cancelMasterSubscription();
    dropMasterSocket();
}

// Must run before `dropMasterSocket`: closing the socket can emit `disconnected`, which would
// otherwise reach `onDoneReceived` and be handled as a lost master.
void TLConnectHelper::cancelMasterSubscription()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_masterSubscription))
        QObject::disconnect(connection);
    m_masterSubscription.clear();
}

void TLConnectHelper::dropMasterSocket()
{
    // Whatever part of a message came on this connection has lost its end.
    m_decoder.clear();
    if (m_messageGapTimer)
        m_messageGapTimer->stop();
    if (!m_masterSocket)
        return;
    QTcpSocket* socket = m_masterSocket;
    // Cleared before closing, so whatever runs during `close()` already sees that there is no
    // connection.
    m_masterSocket = nullptr;
    socket->close();
    // This can run inside one of the socket's own signals, so the deletion waits for the event
    // loop.
    socket->deleteLater();
}

void TLConnectHelper::onServiceEvent(const NetworkService& service, ServiceEventStatus status)
{
    log(QStringLiteral("Network event received"));
    log(QStringLiteral("event is: ")
        + (status == ServiceEventStatus::found ? QStringLiteral("found") : QStringLiteral("lost")));
    if (status == ServiceEventStatus::found) {
        log(QStringLiteral("Service found: ") + service.name + QStringLiteral(" - ") + extractIP(service)
            + QLatin1Char(':') + QString::number(service.port));
        // An announcement that compares equal is kept once. One that differs is added beside the
        // old entry, and scans try both in order of arrival until the old one is reported lost.
        if (!m_foundServices.contains(service))
            m_foundServices.append(service);
        // The master announced at another address or port (it restarted there after a power
        // loss or a new network address): the connection to the old place is gone even if
        // this side has not noticed yet, so search again.
        if (m_masterSocket && service.name == m_serverName && !service.addresses.isEmpty()
            && (service.port != m_masterPort || !service.addresses.contains(m_masterAddress))) {
            log(QStringLiteral("Master announced at ") + addressAndPort(extractIP(service), service.port)
                + QStringLiteral(", connected to ") + addressAndPort(m_masterAddress, m_masterPort));
            masterLost();
        }
    } else {
        log(QStringLiteral("Network service lost : ") + service.name);
        // Only the candidate list changes. An open connection stays, since a vanished announcement
        // does not prove that the master is gone.
        m_foundServices.removeAll(service);
    }
}

void TLConnectHelper::onConnectTimer()
{
    log(QStringLiteral("Connect Timer ticks..."));
    // With `m_noTimeOut` set, ticks are not counted and the search goes on until it connects or is
    // stopped.
    if (!m_noTimeOut) {
        ++m_connectAttempts;
        if (m_connectAttempts > kMaxConnectAttempts) {
            sendAlert(QStringLiteral("Too many connection timeouts - giving up!"));
            log(QStringLiteral("too many connection timeouts - giving up!"));
            stopClient();
            return;
        }
    }
    if (m_foundServices.isEmpty())
        log(QStringLiteral("no services resolved yet"));
    // The list is passed by value because the scan outlives this tick and discovery events may
    // change `m_foundServices` meanwhile. Nothing waits for the task, so a slow attempt may
    // overlap the next tick's scan.
    scanServices(m_foundServices, m_clientGeneration);
}

QCoro::Task<> TLConnectHelper::scanServices(QList<NetworkService> services, quint64 generation)
{
    // The helper may be destroyed while the coroutine is suspended; `self` must be checked after a
    // wait before any member is used.
    QPointer<TLConnectHelper> self(this);
    for (const NetworkService& service : services) {
        // The search may have ended, or another tick's attempt may have connected, while
        // this one waited.
        if (!self || generation != m_clientGeneration || m_masterSocket)
            co_return;
        log(QStringLiteral("checking services: ") + service.name);
        if (service.name != m_serverName)
            continue;
        const QString address = extractIP(service);
        const QString where = addressAndPort(address, service.port);
        sendAlert(QStringLiteral("Master found at ") + where);
        log(QStringLiteral("Master server found at ") + where);
        log(QStringLiteral("now trying to connect to master"));
        log(QStringLiteral("connection attempt..."));

        // Owned by the coroutine until the connection is accepted, so every early exit deletes it.
        auto socket = std::make_unique<QTcpSocket>();
        // Bounds what the slave buffers from the start, whatever the master sends.
        socket->setReadBufferSize(kMaxBlockBytes);
        QString error;
        const bool ok = co_await openConnection(*socket, address, service.port, error);
        if (!self)
            co_return;
        if (!ok) {
            log(QStringLiteral("connection error: ") + error);
            // One failed service does not end the scan: a later entry of the same name is tried
            // next, and the next tick starts over.
            continue;
        }
        if (generation != m_clientGeneration || m_masterSocket) {
            // Too late: the client was stopped or another attempt got there first.
            socket->abort();
            co_return;
        }
        log(QStringLiteral("connected successfully"));
        socket->setParent(this);
        m_masterSocket = socket.release();
        // Remembered as dialled, so `onServiceEvent` can tell whether a later announcement means
        // another place.
        m_masterAddress = address;
        m_masterPort = service.port;
        // Needs the connected socket's descriptor, so it cannot move before the connection. A
        // failure is only logged; the connection is used anyway.
        const QString keepAliveError = enableTcpKeepAlive(*m_masterSocket, kMasterKeepAlive);
        if (!keepAliveError.isEmpty()) {
            qCWarning(lcConnect).noquote() << "keep-alive on the master connection:" << keepAliveError;
            log(QStringLiteral("a vanished master may go unnoticed: ") + keepAliveError);
        }
        setClientStatus(ConnectionStatus::connected);
        sendAlert(QStringLiteral("Connected to master!"));
        log(QStringLiteral("successfully connected to master!"));
        // Only the timer ends here. Browsing continues, because its events reveal a master that
        // has moved and keep the candidates current for a reconnect.
        if (m_connectTimer) {
            m_connectTimer->stop();
            m_connectTimer.release()->deleteLater();
        }
        m_masterSubscription << connect(m_masterSocket, &QTcpSocket::readyRead, this, &TLConnectHelper::onEventReceived)
                             << connect(m_masterSocket, &QTcpSocket::disconnected, this,
                                        &TLConnectHelper::onDoneReceived)
                             << connect(m_masterSocket, &QTcpSocket::errorOccurred, this,
                                        &TLConnectHelper::onMasterError);
        // Bytes that arrived before `readyRead` was connected raised no signal here; without this
        // call they would wait until the master sent more.
        if (m_masterSocket->bytesAvailable() > 0)
            onEventReceived();
        co_return;
    }
}

// Dials once and resumes the caller with the outcome. `error` is "" on success; on failure the
// socket is aborted. The reference parameters live in the caller's frame, so the task must be
// awaited there at once.
QCoro::Task<bool> TLConnectHelper::openConnection(QTcpSocket& socket, const QString& address, int port,
                                                  QString& error)
{
    ConnectAttempt attempt;
    connect(&socket, &QTcpSocket::connected, &attempt, [&attempt] { attempt.finish(true, {}); });
    connect(&socket, &QTcpSocket::errorOccurred, &attempt,
            [&attempt, &socket] { attempt.finish(false, socket.errorString()); });
    // Wakes the wait when the helper dies, so the coroutine can finish instead of hanging.
    connect(this, &QObject::destroyed, &attempt,
            [&attempt] { attempt.finish(false, QStringLiteral("Connection closed")); });
    std::unique_ptr<Timer> timer = m_clock.createTimer();
    connect(timer.get(), &Timer::timeout, &attempt,
            [&attempt] { attempt.finish(false, QStringLiteral("Connection timed out")); });

    // Only a literal IPv4 address from discovery is dialled: no name look-up on a peer's word.
    QHostAddress host;
    // `setAddress` parses literals only, so a host name or "" fails here, and so does an IPv6
    // literal.
    if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv4Protocol)
        attempt.finish(false, QStringLiteral("Invalid address \"") + address + QLatin1Char('"'));
    else if (port < 1 || port > 65535)
        attempt.finish(false, QStringLiteral("Invalid port ") + QString::number(port));
    else {
        timer->start(kConnectTimeOut, true);
        // The range check above keeps this cast exact: 65537 would otherwise become port 1.
        socket.connectToHost(host, quint16(port));
    }
    // A rejected address or an immediate socket error has already emitted `finished`; waiting for
    // it now would never end.
    if (!attempt.isFinished())
        co_await qCoro(&attempt, &ConnectAttempt::finished);
    // The helper may be gone after the wait, so from here on only locals and the caller's
    // references are used.
    timer->stop();
    QObject::disconnect(&socket, nullptr, &attempt, nullptr);
    if (!attempt.ok())
        socket.abort();
    error = attempt.error();
    co_return attempt.ok();
}

void TLConnectHelper::onEventReceived()
{
    if (!m_masterSocket)
        return;
    // The read buffer's bound keeps a block finite; the decoder joins what one message
    // brought in several blocks.
    const QByteArray bytes = m_masterSocket->readAll();
    if (bytes.isEmpty())
        return;
    log(QStringLiteral("Event received"));
    // For reading only: a block cut inside a UTF-8 sequence shows replacement characters here,
    // while the decoder gets the untouched bytes.
    log(QStringLiteral("received data from master - ") + QString::fromUtf8(bytes));
    const QList<TLConnectDecoder::Message> messages = m_decoder.feed(bytes);
    // Each block that leaves a message open restarts the gap. "Command: play" completes at once,
    // but a song name without a line end is delivered only after `kMessageGap` of quiet.
    if (m_decoder.hasPending()) {
        if (!m_messageGapTimer) {
            m_messageGapTimer = m_clock.createTimer();
            connect(m_messageGapTimer.get(), &Timer::timeout, this, &TLConnectHelper::onMessageGap);
        }
        m_messageGapTimer->start(kMessageGap, true);
    } else if (m_messageGapTimer) {
        m_messageGapTimer->stop();
    }
    // Comes last, because a callback may stop the client or destroy the helper; the timer must be
    // settled by then.
    deliver(messages);
}

void TLConnectHelper::onMessageGap()
{
    if (m_masterSocket)
        deliver(m_decoder.flush());
}

void TLConnectHelper::deliver(const QList<TLConnectDecoder::Message>& messages)
{
    const QPointer<TLConnectHelper> self(this);
    const QTcpSocket* from = m_masterSocket;
    for (const TLConnectDecoder::Message& message : messages) {
        // A callback may stop the client or end the link: the rest then goes with the
        // connection it came on.
        if (!self || m_masterSocket != from)
            return;
        if (!message.valid) {
            log(QStringLiteral("received data is not valid UTF-8"));
            continue;
        }
        handleMessage(message.text);
    }
}

// Cuts the prefix and passes on the rest: "Command: play" loses 9 characters and gives "play".
// Text with neither prefix is dropped.
void TLConnectHelper::handleMessage(const QString& message)
{
    if (message.startsWith(kSongChangeMessagePrefix))
        m_songLoadCallback(message.mid(kSongChangeMessagePrefix.size()));
    else if (message.startsWith(kCommandMessagePrefix))
        m_commandCallback(message.mid(kCommandMessagePrefix.size()));
}

void TLConnectHelper::onMasterError(QAbstractSocket::SocketError error)
{
    // An error that ends the connection (keep-alive gave up, a reset) may come without the
    // end of the connection being reported: either way the master is lost.
    if (!m_masterSocket || error == QAbstractSocket::TemporaryError)
        return;
    // The error text is read before `onDoneReceived` drops the socket. That also cancels the
    // subscriptions, so a `disconnected` that follows is not handled twice.
    log(QStringLiteral("connection error: ") + m_masterSocket->errorString());
    onDoneReceived();
}

void TLConnectHelper::onDoneReceived()
{
    if (m_stoppedOnPurpose) {
        cancelMasterSubscription();
        dropMasterSocket();
        sendAlert(QStringLiteral("Network disconnected"));
        log(QStringLiteral("Disconnect received from network"));
        m_stoppedOnPurpose = false;
        setClientStatus(ConnectionStatus::disconnected);
        return;
    }
    masterLost();
}

// Goes back to searching without a new browse: the services already found stay candidates, and the
// attempt limit starts again from zero. The generation is unchanged, as this is still the same
// search.
void TLConnectHelper::masterLost()
{
    cancelMasterSubscription();
    dropMasterSocket();
    sendAlert(QStringLiteral("Connection lost - reconnecting..."));
    log(QStringLiteral("Connection lost - reconnecting..."));
    setClientStatus(ConnectionStatus::connecting);
    m_connectAttempts = 0;
    startConnectTimer();
}

QString TLConnectHelper::addressAndPort(const QString& address, int port)
{
    return address + QStringLiteral(", port ") + QString::number(port);
}

// ---- both -----------------------------------------------------------------------------------

void TLConnectHelper::clearCallbacks()
{
    // Empty functions rather than null ones, because calling an empty `std::function` throws and
    // the callers do not check.
    m_connectivityCallback = [](ConnectionStatus) {};
    m_songLoadCallback = [](const QString&) {};
    m_commandCallback = [](const QString&) {};
    m_alertCallback = [](const QString&) {};
    m_logCallback = [](const QString&) {};
}

// Shares one callback with `setClientStatus`; the receiver gets the status but not which side it
// belongs to.
void TLConnectHelper::setServerStatus(ConnectionStatus status)
{
    m_serverStatus = status;
    m_connectivityCallback(status);
}

void TLConnectHelper::setClientStatus(ConnectionStatus status)
{
    m_clientStatus = status;
    m_connectivityCallback(status);
}

void TLConnectHelper::sendAlert(const QString& text)
{
    // Alerts can be switched off; callers log separately, so the log keeps the event either way.
    if (m_showAlerts)
        m_alertCallback(text);
}

void TLConnectHelper::log(const QString& text)
{
    qCDebug(lcConnect).noquote() << text;
    m_logCallback(text);
}

ServiceDiscovery* TLConnectHelper::discovery()
{
    auto* service = m_platform.get<ServiceDiscovery>(QString::fromLatin1(platform_names::kServiceDiscovery));
    // Logged once per helper, however often the lookup fails.
    if (!service && !m_discoveryMissingLogged) {
        m_discoveryMissingLogged = true;
        log(QStringLiteral("network discovery is not available"));
    }
    // The listener is installed once for each service the registry hands out. It holds a guarded
    // pointer because the service may outlive the helper.
    if (service && service != m_noticeSource) {
        m_noticeSource = service;
        QPointer<TLConnectHelper> self(this);
        service->setNoticeListener([self](const DiscoveryNotice& notice) {
            if (self)
                self->onDiscoveryNotice(notice);
        });
    }
    return service;
}

// Discovery problems are invisible otherwise: a master nobody finds, a slave that never finds
// its master. They go to the alert (the banner) and the log (the diagnostics screen).
void TLConnectHelper::onDiscoveryNotice(const DiscoveryNotice& notice)
{
    // The handles show which role is active. If both exist, the master's wording wins; if neither
    // does, the notice concerns nobody here.
    const bool announcing = m_registrationHandle != nullptr;
    const bool searching = m_discoveryHandle != nullptr;
    QString text;
    switch (notice.kind) {
    case DiscoveryNotice::Kind::unavailable:
        if (announcing)
            text = QStringLiteral("Slaves cannot find this master: network discovery is not available (");
        else if (searching)
            text = QStringLiteral("The master cannot be found: network discovery is not available (");
        else
            return;
        text += notice.detail + QLatin1Char(')');
        break;
    case DiscoveryNotice::Kind::available:
        // Good news goes to the log only and raises no alert.
        if (announcing || searching)
            log(QStringLiteral("network discovery is available again"));
        return;
    case DiscoveryNotice::Kind::renamed:
        if (!announcing)
            return;
        // `name` is the wanted name and `detail` the one in use: with "Band" and "Band 2", slaves
        // searching for "Band" find nothing, since `scanServices` compares names exactly.
        text = QStringLiteral("The name \"") + notice.name
               + QStringLiteral("\" is taken on the network: this master is announced as \"") + notice.detail
               + QStringLiteral("\", so slaves looking for \"") + notice.name + QStringLiteral("\" do not find it");
        break;
    }
    sendAlert(text);
    log(text);
}

} // namespace tavrine

#include "tl_connect_helper.moc"
