#include "core/links/cantabile_helper.h"

#include "core/links/cantabile_wire.h"

#include "core/util/clock.h"
#include "core/util/logging.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <QCoroSignal>

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

namespace tavrine {

using namespace cantabile_wire;

// Resolved once, with a value, by whichever of several events comes first (an answer, a
// socket event, a time-out). Awaiting it resumes the coroutine from the event loop, never
// inside the emitting object's signal.
class CantabileHelper::Latch : public QObject {
    Q_OBJECT
public:
    void release(int value)
    {
        if (m_done)
            return;
        m_done = true;
        m_value = value;
        Q_EMIT released();
    }
    bool done() const { return m_done; }
    int value() const { return m_value; }

    QCoro::Task<int> wait()
    {
        if (!m_done)
            co_await qCoro(this, &Latch::released);
        co_return m_value;
    }

Q_SIGNALS:
    void released();

private:
    bool m_done = false;
    int m_value = 0;
};

// One request waiting for its answer; it lives in the waiting coroutine's frame.
struct CantabileHelper::Waiter {
    int rid = -1;
    quint64 socketSerial = 0;
    Latch latch;
    QString answer;
};

namespace {

// How many requests that gave up waiting are remembered, so their late answers are known.
constexpr qsizetype kMaxLateAnswers = 16;

// Latch values.
constexpr int kTimedOut = 0;
constexpr int kAnswered = 1;
constexpr int kFailed = 2;

int readyStateOf(const QWebSocket& socket, bool handshakeDone)
{
    switch (socket.state()) {
    case QAbstractSocket::ConnectedState:
        return handshakeDone ? CantabileHelper::kSocketOpen : CantabileHelper::kSocketConnecting;
    case QAbstractSocket::ClosingState:
        return CantabileHelper::kSocketClosing;
    case QAbstractSocket::UnconnectedState:
        return handshakeDone ? CantabileHelper::kSocketClosed : CantabileHelper::kSocketConnecting;
    default:
        return CantabileHelper::kSocketConnecting;
    }
}

} // namespace

void CantabileHelper::SocketDeleter::operator()(QWebSocket* socket) const
{
    // A socket may be dropped from inside one of its own signals: delete it from the loop.
    socket->deleteLater();
}

CantabileHelper::CantabileHelper(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_reopenTimer(clock.createTimer()), m_pingTimer(clock.createTimer())
{
    clearCallbacks();
    QObject::connect(m_reopenTimer.get(), &Timer::timeout, this, &CantabileHelper::onReOpenTimer);
    QObject::connect(m_pingTimer.get(), &Timer::timeout, this, &CantabileHelper::onPingTimer);
}

CantabileHelper::~CantabileHelper()
{
    // Requests still waiting end now rather than at their time-outs: the clock that would
    // time them out may go with this link, and their frames would then wait for ever.
    const std::vector<Waiter*> waiting = std::exchange(m_waiters, {});
    for (Waiter* waiter : waiting)
        waiter->latch.release(kFailed);
    if (m_socket) {
        QWebSocket* socket = m_socket.release();
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

// ---------------------------------------------------------------------------------------
// Configuration and callbacks

void CantabileHelper::setURL(const QString& host) { m_socketUrl = QStringLiteral("ws://") + host + QStringLiteral("/api/socket"); }

void CantabileHelper::enableAllMessages()
{
    m_useCC = true;
    m_showAlerts = true;
    m_changeSongs = true;
    m_showChanges = true;
}

void CantabileHelper::setConnectivityCallback(StatusCallback callback)
{
    m_connectivityCallback = callback ? std::move(callback) : [](ConnectionStatus) {};
}
void CantabileHelper::setLogCallback(TextCallback callback)
{
    m_logCallback = callback ? std::move(callback) : [](const QString&) {};
}
void CantabileHelper::setSongStateCallback(TextCallback callback)
{
    m_songStateCallback = callback ? std::move(callback) : [](const QString&) {};
}
void CantabileHelper::setProgramChangeCallback(IntCallback callback)
{
    m_programChangeCallback = callback ? std::move(callback) : [](int) {};
}
void CantabileHelper::setControlChangeCallback(IntCallback callback)
{
    m_controlChangeCallback = callback ? std::move(callback) : [](int) {};
}
void CantabileHelper::setAlertCallback(TextCallback callback)
{
    m_alertCallback = callback ? std::move(callback) : [](const QString&) {};
}

void CantabileHelper::clearCallbacks()
{
    setConnectivityCallback(nullptr);
    setLogCallback(nullptr);
    setSongStateCallback(nullptr);
    setProgramChangeCallback(nullptr);
    setControlChangeCallback(nullptr);
    setAlertCallback(nullptr);
}

void CantabileHelper::setStatus(ConnectionStatus status)
{
    m_linkStatus = status;
    m_connectivityCallback(status);
}

void CantabileHelper::sendAlert(const QString& text)
{
    if (m_showAlerts)
        m_alertCallback(text);
}

void CantabileHelper::log(const QString& text)
{
    qCDebug(lcCantabile).noquote() << text;
    m_logCallback(text);
}

int CantabileHelper::getRequestID()
{
    const int rid = m_nextRequestId;
    m_nextRequestId = rid >= kMaxRequestId ? 1 : rid + 1;
    return rid;
}

bool CantabileHelper::reopenTimerActive() const { return m_reopenTimer->isActive(); }

int CantabileHelper::networkStatus() const { return m_socket ? readyStateOf(*m_socket, m_socketReady) : kNoSocket; }

// ---------------------------------------------------------------------------------------
// Connection

QCoro::Task<> CantabileHelper::connect()
{
    if (m_linkStatus != ConnectionStatus::disconnected)
        co_return;
    const quint64 session = ++m_session;
    setStatus(ConnectionStatus::connecting);
    log(QStringLiteral("Starting connection to Cantabile"));
    m_listening = false;
    m_autoReconnect = true;

    QPointer<CantabileHelper> self(this);
    const int state = co_await openNetwork();
    // A disconnect() while the socket was opening ends this attempt for good.
    if (!self || session != m_session)
        co_return;
    if (state == kSocketOpen) {
        sendAlert(QStringLiteral("Connected to Cantabile"));
        log(QStringLiteral("successfully connected to Cantabile"));
        setStatus(ConnectionStatus::connected);
        if (!m_listening)
            co_await startListening();
    } else {
        sendAlert(QStringLiteral("No connection to Cantabile - will retry"));
        log(QStringLiteral("No connection to Cantabile - will retry"));
        reOpenNetwork();
    }
}

QCoro::Task<> CantabileHelper::disconnect()
{
    ++m_session;
    log(QStringLiteral("Starting disconnect"));
    setStatus(ConnectionStatus::closing);
    QPointer<CantabileHelper> self(this);
    if (m_listening) {
        log(QStringLiteral("Stopping listening"));
        co_await stopListening();
        if (!self)
            co_return;
    }
    log(QStringLiteral("disconnect: closing network"));
    co_await closeNetwork(false);
    if (!self)
        co_return;
    setStatus(ConnectionStatus::disconnected);
}

QCoro::Task<> CantabileHelper::reconnect()
{
    QPointer<CantabileHelper> self(this);
    co_await disconnect();
    if (!self)
        co_return;
    co_await m_clock.sleep(kReconnectPause);
    if (!self)
        co_return;
    co_await connect();
}

QCoro::Task<int> CantabileHelper::openNetwork()
{
    if (m_socket && networkStatus() != kSocketClosed)
        co_return m_networkState = networkStatus();

    log(QStringLiteral("trying to connect to ") + m_socketUrl);
    dropSocket();
    m_socket.reset(new QWebSocket());
    m_socketReady = false;
    QWebSocket* socket = m_socket.get();
    const quint64 serial = ++m_socketSerial;
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageSize);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageSize);

    Latch opened;
    QObject::connect(socket, &QWebSocket::connected, &opened, [&opened] { opened.release(kAnswered); });
    QObject::connect(socket, &QWebSocket::disconnected, &opened, [&opened] { opened.release(kFailed); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &opened, [&opened] { opened.release(kFailed); });
    std::unique_ptr<Timer> timeout = m_clock.createTimer();
    QObject::connect(timeout.get(), &Timer::timeout, &opened, [&opened] { opened.release(kTimedOut); });
    timeout->start(kConnectTimeout, true);

    QPointer<CantabileHelper> self(this);
    socket->open(QUrl(m_socketUrl));
    const int outcome = co_await opened.wait();
    if (!self)
        co_return kNoSocket;
    if (m_socketSerial != serial || !m_socket) // dropped by a disconnect while opening
        co_return kNoSocket;
    QObject::disconnect(socket, nullptr, &opened, nullptr);

    if (outcome == kAnswered && socket->state() == QAbstractSocket::ConnectedState) {
        m_socketReady = true;
        m_awaitingPong = false;
        m_lastPongMs = m_clock.elapsedMs();
        if (m_pingInterval > 0ms)
            m_pingTimer->start(m_pingInterval);
        log(QStringLiteral("Subscribing to connection"));
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, &CantabileHelper::onEventReceived);
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                         [this](const QByteArray& message) { onEventReceived(QString::fromUtf8(message)); });
        QObject::connect(socket, &QWebSocket::pong, this, [this] {
            m_awaitingPong = false;
            m_lastPongMs = m_clock.elapsedMs();
        });
        QObject::connect(socket, &QWebSocket::disconnected, this, &CantabileHelper::onDoneReceived);
    } else {
        dropSocket();
    }
    co_return m_networkState = networkStatus();
}

void CantabileHelper::dropSocket()
{
    ++m_socketSerial;
    m_pingTimer->stop();
    m_socketReady = false;
    // Late answers can only come on the socket their requests went out on.
    m_lateRids.clear();
    updateResponsePending();
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket.get();
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    m_socket.reset();
}

void CantabileHelper::reOpenNetwork()
{
    log(QStringLiteral("retrying to re-open connection"));
    m_reopenAttempts = 0;
    setStatus(ConnectionStatus::connecting);
    m_reopenTimer->start(kReopenInterval);
}

void CantabileHelper::onReOpenTimer()
{
    ++m_reopenAttempts;
    if (m_reopenAttempts > kMaxReopenAttempts) {
        sendAlert(QStringLiteral("Too many connection timeouts - giving up!"));
        log(QStringLiteral("Too many connection timeouts - giving up!"));
        disconnect();
        return;
    }
    if (!m_socketUrl.isEmpty())
        reopenAttempt(m_session);
}

QCoro::Task<> CantabileHelper::reopenAttempt(quint64 session)
{
    QPointer<CantabileHelper> self(this);
    const int state = co_await openNetwork();
    // Only the attempt that opens the socket while the timer still runs finishes the re-open.
    if (!self || session != m_session || !m_reopenTimer->isActive() || state != kSocketOpen)
        co_return;
    log(QStringLiteral("network successfully reconnected"));
    setStatus(ConnectionStatus::connected);
    m_reopenTimer->stop();
    sendAlert(QStringLiteral("Connected to Cantabile"));
    log(QStringLiteral("Successfully connected to Cantabile"));
    co_await openEndpoints();
}

QCoro::Task<> CantabileHelper::closeNetwork(bool keepTimer)
{
    log(QStringLiteral("closing network connection"));
    if (!keepTimer) {
        m_autoReconnect = false;
        m_reopenTimer->stop();
    }
    m_pingTimer->stop();
    if (!m_socket)
        co_return;
    QWebSocket* socket = m_socket.get();
    if (m_socketReady && socket->state() == QAbstractSocket::ConnectedState) {
        // Close politely and wait for the host's reply, but not for ever.
        Latch closed;
        QObject::connect(socket, &QWebSocket::disconnected, &closed, [&closed] { closed.release(kAnswered); });
        std::unique_ptr<Timer> timeout = m_clock.createTimer();
        QObject::connect(timeout.get(), &Timer::timeout, &closed, [&closed] { closed.release(kTimedOut); });
        timeout->start(kResponseTimeout, true);
        QPointer<CantabileHelper> self(this);
        const quint64 serial = m_socketSerial;
        socket->close();
        co_await closed.wait();
        if (!self || m_socketSerial != serial || !m_socket)
            co_return;
    }
    dropSocket();
    m_networkState = kNoSocket;
}

void CantabileHelper::onDoneReceived()
{
    log(QStringLiteral("Connection hang-up received"));
    if (m_linkStatus == ConnectionStatus::closing || m_linkStatus == ConnectionStatus::disconnected)
        return;
    // The socket has ended already: closing it does not wait.
    closeNetwork(m_autoReconnect);
    m_linkStatus = ConnectionStatus::disconnected;
    if (m_autoReconnect) {
        sendAlert(QStringLiteral("Connection lost - reconnecting..."));
        log(QStringLiteral("Connection lost - reconnecting..."));
        reOpenNetwork();
    }
}

void CantabileHelper::onPingTimer()
{
    if (!m_socket || !m_socketReady)
        return;
    if (m_clock.elapsedMs() - m_lastPongMs >= kKeepAliveTimeout.count()) {
        // No pong for several seconds: the host or the network is gone. A single late pong
        // (a host busy loading a song) does not get this far.
        log(QStringLiteral("no answer to keep-alive ping"));
        m_pingTimer->stop();
        m_socket->abort();
        return;
    }
    m_awaitingPong = true;
    m_socket->ping();
}

// ---------------------------------------------------------------------------------------
// Requests and events

QCoro::Task<QString> CantabileHelper::sendAndWait(QString text, int rid, std::chrono::milliseconds timeout)
{
    if (!m_socket || networkStatus() != kSocketOpen)
        co_return QString();
    m_socket->sendTextMessage(text);
    m_lastResponse.clear();

    Waiter waiter;
    waiter.rid = rid;
    waiter.socketSerial = m_socketSerial;
    m_waiters.push_back(&waiter);
    updateResponsePending();

    QPointer<CantabileHelper> self(this);
    Waiter* const waiting = &waiter;
    std::unique_ptr<Timer> timer = m_clock.createTimer();
    QObject::connect(timer.get(), &Timer::timeout, &waiter.latch, [self, waiting] {
        if (self)
            self->giveUpWaiting(waiting);
        else
            waiting->latch.release(kTimedOut);
    });
    timer->start(timeout, true);

    const int outcome = co_await waiter.latch.wait();
    if (!self)
        co_return QString();
    std::erase(m_waiters, &waiter);
    co_return outcome == kAnswered ? waiter.answer : QString();
}

void CantabileHelper::giveUpWaiting(Waiter* waiter)
{
    std::erase(m_waiters, waiter);
    // The answer may still come: it is then known as late and dropped.
    if (waiter->socketSerial == m_socketSerial) {
        m_lateRids.append(waiter->rid);
        while (m_lateRids.size() > kMaxLateAnswers)
            m_lateRids.removeFirst();
    }
    updateResponsePending();
    waiter->latch.release(kTimedOut);
}

void CantabileHelper::takeAnswer(const QString& message, int rid)
{
    m_lastResponse = message;
    if (rid != -1 && m_lateRids.removeOne(rid)) {
        updateResponsePending();
        return;
    }
    auto it = std::find_if(m_waiters.begin(), m_waiters.end(), [rid](const Waiter* w) { return w->rid == rid; });
    if (it == m_waiters.end()) {
        if (m_waiters.empty()) {
            // Nothing waits any more: this is the late answer of a request that gave up.
            m_lateRids.clear();
            updateResponsePending();
            return;
        }
        // No rid, or one nobody waits for: the newest request takes it and finds it wrong.
        it = std::prev(m_waiters.end());
    }
    Waiter* waiter = *it;
    m_waiters.erase(it);
    waiter->answer = message;
    updateResponsePending();
    waiter->latch.release(kAnswered);
}

void CantabileHelper::updateResponsePending() { m_responsePending = !m_waiters.empty() || !m_lateRids.isEmpty(); }

void CantabileHelper::onEventReceived(const QString& message)
{
    const std::optional<QJsonObject> object = parseObject(message);
    // Events name themselves and never answer a request: one that comes while a request
    // waits is handled like any other, and the request goes on waiting.
    if (object && object->contains(QLatin1String("eventName"))) {
        const QString eventName = textField(*object, QLatin1String("eventName"), QString());
        if (eventName == QLatin1String("songChanged"))
            processSongChanged(*object);
        else if (eventName == QLatin1String("currentStateChanged"))
            processCurrentStateChanged(*object);
        else if (eventName == QLatin1String("invoked"))
            processInvoked(*object);
        // "", "currentSongChanged" and every other event are not used.
        return;
    }
    // Anything else answers a request; while none waits it is not used.
    if (m_responsePending)
        takeAnswer(message, object ? intField(*object, QLatin1String("rid")) : -1);
}

} // namespace tavrine

#include "cantabile_helper.moc"
