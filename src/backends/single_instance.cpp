#include "backends/single_instance.h"

#include "backends/build_info.h"
#include "core/util/logging.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace tavrine {

namespace {
const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
// Connecting and writing to a local socket finish as soon as the system has queued them; the
// limit only guards against a full socket buffer.
constexpr int kWaitMs = 2000;
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QString::fromLatin1(desktopFileName()) + QStringLiteral(".instance");
}

SingleInstance::Role SingleInstance::claim()
{
    if (askRunningInstanceToRaise())
        return Role::Secondary;
    if (listen())
        return Role::Primary;
    // Another start may have begun listening between the two steps above.
    if (askRunningInstanceToRaise())
        return Role::Secondary;
    // Nobody answers: the socket was left behind by an instance that crashed.
    QLocalServer::removeServer(m_path);
    if (listen())
        return Role::Primary;
    qCWarning(lcPlatform).noquote() << "Cannot watch for a second start of Tavrine at" << m_path << ":"
                                    << m_server.errorString();
    return Role::Unguarded;
}

bool SingleInstance::askRunningInstanceToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWaitMs);
    return true;
}

bool SingleInstance::listen()
{
    // Only the same user may reach the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(m_path);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request is understood; anything else a local program sends is
            // dropped with the connection.
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(kRaiseRequest.size() + 1);
                if (line == kRaiseRequest) {
                    Q_EMIT raiseRequested();
                } else {
                    socket->abort();
                    return;
                }
            }
            if (socket->bytesAvailable() > kRaiseRequest.size())
                socket->abort();
        });
    }
}

} // namespace tavrine
