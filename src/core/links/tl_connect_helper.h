#pragma once

#include "core/links/connection_status.h"
#include "core/links/tcp_keep_alive.h"
#include "core/links/tl_connect_decoder.h"
#include "core/platform/service_discovery.h"

#include <QAbstractSocket>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tavrine {

class Clock;
class PlatformRegistry;
class Timer;

// The TL Connect link. As master it serves TCP on `serverPort`, announces itself by DNS-SD
// as "_tavrine._tcp" under `serverName` and sends song changes and commands to every
// connected slave. As slave it browses for the master's name, connects to it and hands
// what it receives to the callbacks. Which role it plays depends on which operations are
// called; everything runs on the event loop.
class TLConnectHelper : public QObject {
    Q_OBJECT
public:
    using StatusCallback = std::function<void(ConnectionStatus)>;
    using TextCallback = std::function<void(const QString&)>;

    static constexpr char kServiceType[] = "_tavrine._tcp";
    // A slave looking for its master tries every this often.
    static constexpr std::chrono::milliseconds kConnectInterval{2000};
    // Upper bound of one block read from the master; a longer block is read in pieces.
    static constexpr qint64 kMaxBlockBytes = 64 * 1024;
    // A master keeps at most this much unsent for one slave (a message is a few dozen bytes):
    // a slave that stops reading is closed rather than buffered for without end.
    static constexpr qint64 kMaxUnsentBytes = 256 * 1024;
    // The slave only ever receives, so without keep-alive it could not tell a quiet master
    // from one that vanished without closing (power loss, a dropped Wi-Fi): with these
    // timings it notices after about five seconds.
    static constexpr TcpKeepAlive kMasterKeepAlive{std::chrono::seconds(2), std::chrono::seconds(1), 3};
    // The master only ever sends, so a slave that vanished without closing (switched off,
    // out of Wi-Fi range) would stay in its list for as long as the system keeps the
    // connection: with keep-alive it is dropped after the same five seconds.
    static constexpr TcpKeepAlive kSlaveKeepAlive = kMasterKeepAlive;
    // Messages carry no terminator: a song name cut across two reads is complete once the
    // master has been quiet this long (a little longer than TCP's shortest retransmission
    // time-out, 200 ms, so a resent piece still joins its message). Messages whose end can
    // be seen (a command word, a line end, the next message) do not wait.
    static constexpr std::chrono::milliseconds kMessageGap{250};

    TLConnectHelper(Clock& clock, PlatformRegistry& platform);
    ~TLConnectHelper() override;

    // Master.
    void startServer(const QString& name);
    void stopServer();
    void restartServer();
    void sendSongChange(const QString& text);
    void sendCommand(const QString& text);

    // Slave.
    void startClient(const QString& name);
    void stopClient();
    void restartClient();

    void clearCallbacks();
    void setConnectivityCallback(StatusCallback callback) { m_connectivityCallback = std::move(callback); }
    void setSongLoadCallback(TextCallback callback) { m_songLoadCallback = std::move(callback); }
    void setCommandCallback(TextCallback callback) { m_commandCallback = std::move(callback); }
    void setAlertCallback(TextCallback callback) { m_alertCallback = std::move(callback); }
    void setLogCallback(TextCallback callback) { m_logCallback = std::move(callback); }

    ConnectionStatus serverStatus() const { return m_serverStatus; }
    ConnectionStatus clientStatus() const { return m_clientStatus; }
    QString serverName() const { return m_serverName; }
    bool showAlerts() const { return m_showAlerts; }
    void setShowAlerts(bool show) { m_showAlerts = show; }
    int serverPort() const { return m_serverPort; }
    void setServerPort(int port) { m_serverPort = port; }
    bool noTimeOut() const { return m_noTimeOut; }
    void setNoTimeOut(bool noTimeOut) { m_noTimeOut = noTimeOut; }

    int connectAttempts() const { return m_connectAttempts; }
    bool isConnectTimerActive() const;
    bool isDiscovering() const { return m_discoveryHandle != nullptr; }
    bool isRegistered() const { return m_registrationHandle != nullptr; }
    bool isListening() const;
    // The port the server listens on (useful when `serverPort` is 0), or 0 when it does not.
    int listeningPort() const;
    int clientCount() const { return int(m_clientSockets.size()); }
    // A master's connections to its slaves, in the order they came.
    QList<const QTcpSocket*> clientConnections() const;
    // Whether part of a message from the master waits for its end (see kMessageGap).
    bool hasPendingMessage() const { return m_decoder.hasPending(); }
    const QList<NetworkService>& foundServices() const { return m_foundServices; }
    // A slave's connection to its master, or null.
    const QTcpSocket* masterConnection() const;

private:
    void onConnect();
    void onClientDone(QTcpSocket* socket);
    void onClientError(QTcpSocket* socket, QAbstractSocket::SocketError error);
    void closeSlowClient(QTcpSocket* socket);
    void sendMessage(const QString& text);

    void startConnectTimer();
    void onConnectTimer();
    QCoro::Task<> scanServices(QList<NetworkService> services, quint64 generation);
    QCoro::Task<bool> openConnection(QTcpSocket& socket, const QString& address, int port, QString& error);
    void onServiceEvent(const NetworkService& service, ServiceEventStatus status);
    void onEventReceived();
    void onDoneReceived();
    void onMasterError(QAbstractSocket::SocketError error);
    void masterLost();
    void onMessageGap();
    void deliver(const QList<TLConnectDecoder::Message>& messages);
    void handleMessage(const QString& message);
    void cancelMasterSubscription();
    void dropMasterSocket();
    void tearDownClient();

    void setServerStatus(ConnectionStatus status);
    void setClientStatus(ConnectionStatus status);
    void sendAlert(const QString& text);
    void log(const QString& text);
    // "address, port N", as the log shows where a link runs.
    static QString addressAndPort(const QString& address, int port);
    ServiceDiscovery* discovery();
    void onDiscoveryNotice(const DiscoveryNotice& notice);

    Clock& m_clock;
    PlatformRegistry& m_platform;

    ConnectionStatus m_serverStatus = ConnectionStatus::disconnected;
    ConnectionStatus m_clientStatus = ConnectionStatus::disconnected;
    std::unique_ptr<Timer> m_connectTimer;
    int m_connectAttempts = 0;
    QString m_serverName = QStringLiteral("Tavrine");
    bool m_showAlerts = false;
    int m_serverPort = 3000;
    bool m_noTimeOut = false;
    std::unique_ptr<QTcpServer> m_serverSocket;
    QPointer<QTcpSocket> m_masterSocket;
    // Where the slave's master connection goes, as discovery reported it.
    QString m_masterAddress;
    int m_masterPort = 0;
    QList<QMetaObject::Connection> m_masterSubscription;
    // What the master sent, put back into messages, and the quiet time that ends a message.
    TLConnectDecoder m_decoder{kMaxBlockBytes};
    std::unique_ptr<Timer> m_messageGapTimer;
    QList<QTcpSocket*> m_clientSockets;
    std::unique_ptr<ServiceBrowser> m_discoveryHandle;
    std::unique_ptr<ServiceRegistration> m_registrationHandle;
    QList<NetworkService> m_foundServices;
    bool m_stoppedOnPurpose = false;
    bool m_discoveryMissingLogged = false;
    // The discovery service that tells this link of its problems.
    ServiceDiscovery* m_noticeSource = nullptr;
    // Advanced whenever the client is stopped or started anew, so a connection attempt
    // that finishes afterwards knows it belongs to a search that is over.
    quint64 m_clientGeneration = 0;

    StatusCallback m_connectivityCallback;
    TextCallback m_songLoadCallback;
    TextCallback m_commandCallback;
    TextCallback m_alertCallback;
    TextCallback m_logCallback;
};

} // namespace tavrine
