// The master's side of the TL Connect link: the server, its slaves and what it sends them.
// The slave's side and what both share are in tl_connect_helper.cpp.
#include "core/links/tl_connect_helper.h"

#include "core/platform/platform_registry.h"
#include "core/util/logging.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace tavrine {

void TLConnectHelper::startServer(const QString& name)
{
    // Starting is synchronous from here to the end (binding and announcing do not wait), so a
    // second start can only come after the first has finished: it finds the server
    // connected and does nothing, or, after a failed bind, tries again with no server left over.
    if (m_serverStatus == ConnectionStatus::connected)
        return;
    log(QStringLiteral("starting server"));
    m_serverName = name;
    setServerStatus(ConnectionStatus::disconnected);
    m_clientSockets.clear();
    log(QStringLiteral("get IP address"));
    log(QStringLiteral("start server socket"));

    const QHostAddress address(QHostAddress::AnyIPv4);
    auto server = std::make_unique<QTcpServer>();
    const bool portValid = m_serverPort >= 0 && m_serverPort <= 65535;
    if (!portValid || !server->listen(address, quint16(m_serverPort))) {
        qCWarning(lcConnect) << "cannot listen on port" << m_serverPort << ":"
                             << (portValid ? server->errorString() : QStringLiteral("port out of range"));
        sendAlert(QStringLiteral("Error starting connection server!"));
        log(QStringLiteral("error starting server"));
        return;
    }
    m_serverSocket = std::move(server);
    const int port = m_serverSocket->serverPort();
    const QString where = addressAndPort(address.toString(), port);
    log(QStringLiteral("server successfully bound to ip: \n     ") + where);
    connect(m_serverSocket.get(), &QTcpServer::newConnection, this, &TLConnectHelper::onConnect);
    log(QStringLiteral("server now listening for connections"));
    if (ServiceDiscovery* service = discovery())
        m_registrationHandle = service->registerService(m_serverName, QString::fromLatin1(kServiceType), port);
    setServerStatus(ConnectionStatus::connected);
    sendAlert(QStringLiteral("Server started at \n") + where);
    log(QStringLiteral("Server successfully started at \n     ") + where);
}

void TLConnectHelper::onConnect()
{
    while (m_serverSocket && m_serverSocket->hasPendingConnections()) {
        QTcpSocket* socket = m_serverSocket->nextPendingConnection();
        sendAlert(QStringLiteral("Server: new client connecting"));
        log(QStringLiteral("new client connecting to server"));
        m_clientSockets.append(socket);
        const QString keepAliveError = enableTcpKeepAlive(*socket, kSlaveKeepAlive);
        if (!keepAliveError.isEmpty()) {
            qCWarning(lcConnect).noquote() << "keep-alive on a slave connection:" << keepAliveError;
            log(QStringLiteral("a vanished slave may go unnoticed: ") + keepAliveError);
        }
        // Slaves send nothing the master needs: whatever arrives is dropped unread, so no
        // buffer grows however much a peer sends.
        connect(socket, &QTcpSocket::readyRead, this, [socket] { socket->skip(socket->bytesAvailable()); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onClientDone(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) { onClientError(socket, error); });
    }
}

void TLConnectHelper::onClientDone(QTcpSocket* socket)
{
    if (!m_clientSockets.removeOne(socket))
        return;
    sendAlert(QStringLiteral("Server: client disconnecting"));
    log(QStringLiteral("client disconnecting from server"));
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
}

void TLConnectHelper::onClientError(QTcpSocket* socket, QAbstractSocket::SocketError error)
{
    // Keep-alive giving up on a vanished slave, or a reset, ends the connection; the end
    // itself may not be reported, so the slave is dropped here either way.
    if (error == QAbstractSocket::TemporaryError || !m_clientSockets.contains(socket))
        return;
    log(QStringLiteral("client connection error: ") + socket->errorString());
    onClientDone(socket);
    socket->abort();
}

void TLConnectHelper::stopServer()
{
    if (m_serverStatus == ConnectionStatus::disconnected)
        return;
    if (m_registrationHandle) {
        m_registrationHandle.reset();
        log(QStringLiteral("Network broadcast for server stopped"));
    }
    if (m_serverSocket)
        m_serverSocket->close();
    log(QStringLiteral("disconnecting all clients"));
    for (QTcpSocket* socket : std::as_const(m_clientSockets)) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        // The socket may be the sender of the signal being handled right now.
        socket->setParent(nullptr);
        socket->deleteLater();
    }
    m_clientSockets.clear();
    m_serverSocket.reset();
    setServerStatus(ConnectionStatus::disconnected);
    sendAlert(QStringLiteral("Connection Server stopped"));
    log(QStringLiteral("server stopped"));
}

void TLConnectHelper::restartServer()
{
    stopServer();
    startServer(m_serverName);
}

void TLConnectHelper::sendSongChange(const QString& text) { sendMessage(kSongChangeMessagePrefix + text); }

void TLConnectHelper::sendCommand(const QString& text) { sendMessage(kCommandMessagePrefix + text); }

void TLConnectHelper::sendMessage(const QString& text)
{
    log(QStringLiteral("sending message to all clients: ") + text);
    const QByteArray bytes = text.toUtf8();
    const QList<QTcpSocket*> sockets = m_clientSockets;
    for (QTcpSocket* socket : sockets) {
        socket->write(bytes);
        if (socket->bytesToWrite() > kMaxUnsentBytes)
            closeSlowClient(socket);
    }
}

void TLConnectHelper::closeSlowClient(QTcpSocket* socket)
{
    qCWarning(lcConnect) << "a slave has not read" << socket->bytesToWrite() << "bytes: closing its connection";
    log(QStringLiteral("client does not read its messages: closing its connection"));
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    // The same end as a slave that hangs up; it finds the master again once it reads.
    m_clientSockets.removeOne(socket);
    sendAlert(QStringLiteral("Server: client disconnecting"));
    log(QStringLiteral("client disconnecting from server"));
    socket->deleteLater();
}

QList<const QTcpSocket*> TLConnectHelper::clientConnections() const
{
    return {m_clientSockets.cbegin(), m_clientSockets.cend()};
}

bool TLConnectHelper::isListening() const { return m_serverSocket && m_serverSocket->isListening(); }

int TLConnectHelper::listeningPort() const { return isListening() ? m_serverSocket->serverPort() : 0; }

} // namespace tavrine
