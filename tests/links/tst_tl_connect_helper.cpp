#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "support/fake_service_discovery.h"
#include "support/manual_clock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavrine;
using tavrine::test::FakeServiceDiscovery;
using tavrine::test::ManualClock;

namespace {

const QString kType = QStringLiteral("_tavrine._tcp");

// One device: a link with its own clock and discovery, and everything it reported.
struct Device {
    ManualClock clock;
    PlatformRegistry platform;
    FakeServiceDiscovery* discovery;
    std::unique_ptr<TLConnectHelper> link;
    QList<ConnectionStatus> statuses;
    QStringList songs, commands, alerts, logs;

    Device()
    {
        auto fake = std::make_unique<FakeServiceDiscovery>();
        discovery = fake.get();
        platform.registerService(QString::fromLatin1(platform_names::kServiceDiscovery), std::move(fake));
        link = std::make_unique<TLConnectHelper>(clock, platform);
        link->setShowAlerts(true);
        link->setServerPort(0); // any free port: tests never depend on 3000 being free
        link->setConnectivityCallback([this](ConnectionStatus s) { statuses << s; });
        link->setSongLoadCallback([this](const QString& t) { songs << t; });
        link->setCommandCallback([this](const QString& t) { commands << t; });
        link->setAlertCallback([this](const QString& t) { alerts << t; });
        link->setLogCallback([this](const QString& t) { logs << t; });
    }
    // One tick of the slave's connect timer.
    void tick() { clock.advance(2000); }
};

// A master stand-in: a plain TCP server on loopback whose accepted socket the test writes to.
struct RawMaster {
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    RawMaster()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { peer = server.nextPendingConnection(); });
    }
    NetworkService service(const QString& name) const
    {
        return {name, kType, QStringLiteral("master.local"), int(server.serverPort()), {QStringLiteral("127.0.0.1")}};
    }
};

} // namespace

class TestTLConnectHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masterStartsAndAnnounces();
    void masterSendsWireTexts_data();
    void masterSendsWireTexts();
    void masterIgnoresSlaveBytes();
    void masterPortInUse();
    void startServerTwiceKeepsOneServer();
    void slaveParsesBlocks_data();
    void slaveParsesBlocks();
    void twoMessagesInOneBlock();
    void slaveBoundsBlocks();
    void nameMatchesExactly_data();
    void nameMatchesExactly();
    void unreachableServiceIsRetried();
    void connectAttemptTimesOut();
    void lossAndReconnect();
    void givesUpAfterSixtyTicks_data();
    void givesUpAfterSixtyTicks();
    void startClientTwiceKeepsOneSearch();
    void stopClientReportsDisconnectedOnce();
};

void TestTLConnectHelper::masterStartsAndAnnounces()
{
    Device master;
    master.link->startServer(QStringLiteral("Stage Left"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    QVERIFY(master.link->isListening());
    const int port = master.link->listeningPort();
    const QString where = QStringLiteral("0.0.0.0, port ") + QString::number(port);
    QCOMPARE(master.statuses, (QList<ConnectionStatus>{ConnectionStatus::disconnected, ConnectionStatus::connected}));
    QCOMPARE(master.alerts, QStringList{QStringLiteral("Server started at \n") + where});
    QVERIFY(master.logs.contains(QStringLiteral("server successfully bound to ip: \n     ") + where));
    QCOMPARE(master.logs.last(), QStringLiteral("Server successfully started at \n     ") + where);
    const auto registrations = master.discovery->registrations();
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(registrations.first().name, QStringLiteral("Stage Left"));
    QCOMPARE(registrations.first().type, kType);
    QCOMPARE(registrations.first().port, port);

    master.alerts.clear();
    master.link->stopServer();
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::disconnected);
    QVERIFY(!master.link->isListening());
    QVERIFY(master.discovery->registrations().isEmpty());
    QCOMPARE(master.alerts, QStringList{QStringLiteral("Connection Server stopped")});
    QVERIFY(master.logs.contains(QStringLiteral("Network broadcast for server stopped")));
}

void TestTLConnectHelper::masterSendsWireTexts_data()
{
    QTest::addColumn<bool>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("song") << false << QStringLiteral("Amazing Grace.txt") << QByteArray("SongChange: Amazing Grace.txt");
    QTest::newRow("section title") << false << QStringLiteral("Interval") << QByteArray("SongChange: Interval");
    QTest::newRow("non-ASCII as UTF-8") << false << QStringLiteral("Über €.txt")
                                        << QByteArray("SongChange: \xc3\x9c" "ber \xe2\x82\xac.txt");
    QTest::newRow("play") << true << QStringLiteral("play") << QByteArray("Command: play");
    QTest::newRow("reset") << true << QStringLiteral("reset") << QByteArray("Command: reset");
}

void TestTLConnectHelper::masterSendsWireTexts()
{
    QFETCH(bool, command);
    QFETCH(QString, text);
    QFETCH(QByteArray, wire);
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    QTcpSocket first, second;
    first.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    second.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    QTRY_COMPARE(master.link->clientCount(), 2);
    QCOMPARE(master.alerts.count(QStringLiteral("Server: new client connecting")), 2);

    if (command)
        master.link->sendCommand(text);
    else
        master.link->sendSongChange(text);
    QVERIFY(master.logs.last().startsWith(QStringLiteral("sending message to all clients: ")));
    for (QTcpSocket* slave : {&first, &second}) {
        QByteArray received;
        QTRY_VERIFY((received += slave->readAll()).size() >= wire.size());
        QCOMPARE(received, wire);
    }

    first.disconnectFromHost();
    QTRY_COMPARE(master.link->clientCount(), 1);
    QVERIFY(master.alerts.contains(QStringLiteral("Server: client disconnecting")));
}

void TestTLConnectHelper::masterIgnoresSlaveBytes()
{
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    QTcpSocket slave;
    slave.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    QTRY_COMPARE(master.link->clientCount(), 1);
    // A chatty peer: a megabyte of noise, including text that looks like a message.
    slave.write(QByteArray("Command: play"));
    slave.write(QByteArray(1 << 20, '\xff'));
    QTRY_COMPARE(slave.bytesToWrite(), qint64(0));
    master.link->sendCommand(QStringLiteral("up"));
    QByteArray received;
    QTRY_COMPARE((received += slave.readAll()), QByteArray("Command: up"));
    QCOMPARE(master.link->clientCount(), 1);
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
}

void TestTLConnectHelper::masterPortInUse()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::AnyIPv4));
    Device master;
    master.link->setServerPort(occupant.serverPort());
    master.link->startServer(QStringLiteral("Tavrine"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::disconnected);
    QCOMPARE(master.alerts, QStringList{QStringLiteral("Error starting connection server!")});
    QCOMPARE(master.logs.last(), QStringLiteral("error starting server"));
    QVERIFY(master.discovery->registrations().isEmpty());

    // Once the port is free, starting again works and leaves one server.
    const quint16 port = occupant.serverPort();
    occupant.close();
    master.link->startServer(QStringLiteral("Tavrine"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    QCOMPARE(master.link->listeningPort(), int(port));
    QCOMPARE(master.discovery->registrations().size(), 1);
}

void TestTLConnectHelper::startServerTwiceKeepsOneServer()
{
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    const int port = master.link->listeningPort();
    master.link->startServer(QStringLiteral("Other"));
    QCOMPARE(master.link->listeningPort(), port);
    QCOMPARE(master.link->serverName(), QStringLiteral("Tavrine"));
    QCOMPARE(master.discovery->registrations().size(), 1);
    QCOMPARE(master.logs.count(QStringLiteral("starting server")), 1);
    QCOMPARE(master.statuses.size(), 2);

    // A restart stops first, then starts with the same name.
    master.link->restartServer();
    QCOMPARE(master.logs.count(QStringLiteral("server stopped")), 1);
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    QCOMPARE(master.discovery->registrations().size(), 1);
    QCOMPARE(master.discovery->registrations().first().name, QStringLiteral("Tavrine"));
}

void TestTLConnectHelper::slaveParsesBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QStringList>("songs");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("logged");
    QTest::newRow("song") << QByteArray("SongChange: Amazing Grace.txt") << QStringList{QStringLiteral("Amazing Grace.txt")}
                          << QStringList{} << QStringLiteral("received data from master - SongChange: Amazing Grace.txt");
    QTest::newRow("untrimmed") << QByteArray("SongChange:  Blue Moon \n") << QStringList{QStringLiteral(" Blue Moon \n")}
                               << QStringList{} << QString();
    QTest::newRow("UTF-8 title") << QByteArray("SongChange: \xc3\x9c" "ber") << QStringList{QStringLiteral("Über")}
                                 << QStringList{} << QString();
    QTest::newRow("empty song") << QByteArray("SongChange: ") << QStringList{QString()} << QStringList{} << QString();
    QTest::newRow("command") << QByteArray("Command: pause") << QStringList{} << QStringList{QStringLiteral("pause")}
                             << QString();
    QTest::newRow("unknown command passed on") << QByteArray("Command: jump") << QStringList{}
                                               << QStringList{QStringLiteral("jump")} << QString();
    QTest::newRow("prefix case differs") << QByteArray("songchange: X") << QStringList{} << QStringList{}
                                         << QStringLiteral("received data from master - songchange: X");
    QTest::newRow("prefix without space") << QByteArray("Command:play") << QStringList{} << QStringList{}
                                          << QStringLiteral("received data from master - Command:play");
    QTest::newRow("path-like name is only a name") << QByteArray("SongChange: ../../etc/passwd") << QStringList{QStringLiteral("../../etc/passwd")}
                                                   << QStringList{} << QString();
    QTest::newRow("invalid UTF-8") << QByteArray("SongChange: \xff\xfe") << QStringList{} << QStringList{}
                                   << QStringLiteral("received data is not valid UTF-8");
    QTest::newRow("cut UTF-8 sequence") << QByteArray("Command: \xc3") << QStringList{} << QStringList{}
                                        << QStringLiteral("received data is not valid UTF-8");
}

void TestTLConnectHelper::slaveParsesBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(QStringList, songs);
    QFETCH(QStringList, commands);
    QFETCH(QString, logged);
    RawMaster master;
    Device slave;
    slave.discovery->announce(master.service(QStringLiteral("Tavrine")));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_VERIFY(master.peer);

    const int before = slave.logs.count(QStringLiteral("Event received"));
    master.peer->write(block);
    QTRY_COMPARE(slave.logs.count(QStringLiteral("Event received")), before + 1);
    QCOMPARE(slave.songs, songs);
    QCOMPARE(slave.commands, commands);
    if (!logged.isEmpty())
        QVERIFY2(slave.logs.contains(logged), qPrintable(slave.logs.join(QLatin1Char('|'))));
}

void TestTLConnectHelper::twoMessagesInOneBlock()
{
    // Master and slave links on one machine; the slave finds the master by its registration.
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    Device slave;
    QCOMPARE(master.discovery->registrations().size(), 1);
    slave.discovery->announce(FakeServiceDiscovery::serviceOf(master.discovery->registrations().first()));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_COMPARE(master.link->clientCount(), 1);

    // Both writes leave in one block before the event loop runs: the slave sees one message.
    master.link->sendSongChange(QStringLiteral("First.txt"));
    master.link->sendSongChange(QStringLiteral("Second.txt"));
    QTRY_COMPARE(slave.songs, QStringList{QStringLiteral("First.txtSongChange: Second.txt")});
    master.link->sendCommand(QStringLiteral("play"));
    QTRY_COMPARE(slave.commands, QStringList{QStringLiteral("play")});
}

void TestTLConnectHelper::slaveBoundsBlocks()
{
    RawMaster master;
    Device slave;
    slave.discovery->announce(master.service(QStringLiteral("Tavrine")));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_VERIFY(master.peer);

    // A "song name" four times the block bound: read in bounded pieces, only the first of
    // which looks like a message.
    const QByteArray flood = QByteArray("SongChange: ") + QByteArray(4 * TLConnectHelper::kMaxBlockBytes, 'x');
    master.peer->write(flood);
    const QString prefix = QStringLiteral("received data from master - ");
    const auto receivedBytes = [&] {
        qsizetype total = 0;
        for (const QString& line : std::as_const(slave.logs)) {
            if (line.startsWith(prefix))
                total += line.size() - prefix.size();
        }
        return total;
    };
    QTRY_COMPARE(receivedBytes(), flood.size());
    QVERIFY(slave.logs.count(QStringLiteral("Event received")) >= 4);
    QCOMPARE(slave.songs.size(), 1);
    QVERIFY(slave.songs.first().size() <= TLConnectHelper::kMaxBlockBytes);
    QVERIFY(slave.songs.first().startsWith(QStringLiteral("xxx")));
}

void TestTLConnectHelper::nameMatchesExactly_data()
{
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("connects");
    QTest::newRow("same") << QStringLiteral("Tavrine") << true;
    QTest::newRow("other case") << QStringLiteral("tavrine") << false;
    QTest::newRow("trailing space") << QStringLiteral("Tavrine ") << false;
    QTest::newRow("prefix") << QStringLiteral("Tavrin") << false;
}

void TestTLConnectHelper::nameMatchesExactly()
{
    QFETCH(QString, announced);
    QFETCH(bool, connects);
    RawMaster master;
    Device slave;
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.discovery->announce(master.service(announced));
    slave.tick();
    QVERIFY(slave.logs.contains(QStringLiteral("checking services: ") + announced));
    const QString found = QStringLiteral("Master found at 127.0.0.1, port ") + QString::number(master.server.serverPort());
    QCOMPARE(slave.alerts.contains(found), connects);
    if (connects) {
        QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
        QVERIFY(slave.alerts.contains(QStringLiteral("Connected to master!")));
        QVERIFY(!slave.link->isConnectTimerActive());
        QVERIFY(slave.link->isDiscovering()); // discovery keeps running while connected
    } else {
        QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
        QVERIFY(slave.link->isConnectTimerActive());
    }
}

void TestTLConnectHelper::unreachableServiceIsRetried()
{
    RawMaster closed;
    NetworkService noAddress = closed.service(QStringLiteral("Tavrine"));
    noAddress.addresses.clear();
    closed.server.close(); // nobody listens there any more
    Device slave;
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.discovery->announce(noAddress);
    slave.tick();
    QVERIFY(slave.alerts.contains(QStringLiteral("Master found at , port ") + QString::number(noAddress.port)));
    QVERIFY(slave.logs.contains(QStringLiteral("connection error: Invalid address \"\"")));
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);

    // Now the service resolves, to a port where nothing listens: refused, and still searching.
    slave.discovery->withdraw(noAddress);
    NetworkService refused = noAddress;
    refused.addresses = QStringList{QStringLiteral("127.0.0.1")};
    slave.discovery->announce(refused);
    const int errors = slave.logs.filter(QStringLiteral("connection error: ")).size();
    slave.tick();
    QTRY_COMPARE(slave.logs.filter(QStringLiteral("connection error: ")).size(), errors + 1);
    QCOMPARE(slave.link->foundServices(), QList<NetworkService>{refused});
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
    QVERIFY(slave.link->isConnectTimerActive());
}

void TestTLConnectHelper::connectAttemptTimesOut()
{
    // A listener on loopback that never accepts and whose queue is full: the kernel drops
    // further handshakes, so a connection attempt hangs until its time-out.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(filler.state(), QAbstractSocket::ConnectedState);

    Device slave;
    slave.discovery->announce({QStringLiteral("Tavrine"), kType, QStringLiteral("busy.local"), port,
                               {QStringLiteral("127.0.0.1")}});
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QVERIFY(slave.logs.contains(QStringLiteral("connection attempt...")));
    QVERIFY(!slave.logs.join(QLatin1Char('|')).contains(QStringLiteral("connection error: ")));
    slave.clock.advance(999);
    QVERIFY(!slave.logs.join(QLatin1Char('|')).contains(QStringLiteral("connection error: ")));
    slave.clock.advance(1);
    QTRY_VERIFY(slave.logs.contains(QStringLiteral("connection error: Connection timed out")));
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
    QVERIFY(slave.link->isConnectTimerActive());
}

void TestTLConnectHelper::lossAndReconnect()
{
    Device master;
    Device slave;
    master.link->startServer(QStringLiteral("Tavrine"));
    slave.discovery->announce(FakeServiceDiscovery::serviceOf(master.discovery->registrations().first()));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    slave.tick(); // the timer is gone: ticks count no further
    QCOMPARE(slave.link->connectAttempts(), 1);

    slave.statuses.clear();
    master.link->stopServer();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
    QCOMPARE(slave.statuses, QList<ConnectionStatus>{ConnectionStatus::connecting});
    QVERIFY(slave.alerts.contains(QStringLiteral("Connection lost - reconnecting...")));
    QVERIFY(slave.logs.contains(QStringLiteral("Connection lost - reconnecting...")));
    QCOMPARE(slave.link->connectAttempts(), 0);
    QVERIFY(slave.link->isConnectTimerActive());
    QVERIFY(slave.link->isDiscovering());

    // The master comes back on the same port; the next tick finds it again.
    master.link->setServerPort(slave.link->foundServices().first().port);
    master.link->startServer(QStringLiteral("Tavrine"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_COMPARE(master.link->clientCount(), 1);
    master.link->sendSongChange(QStringLiteral("Again.txt"));
    QTRY_COMPARE(slave.songs, QStringList{QStringLiteral("Again.txt")});
}

void TestTLConnectHelper::givesUpAfterSixtyTicks_data()
{
    QTest::addColumn<bool>("noTimeOut");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<ConnectionStatus>("status");
    QTest::addColumn<int>("attempts");
    QTest::newRow("60 ticks: still looking") << false << 60 << ConnectionStatus::connecting << 60;
    QTest::newRow("61st tick: gives up") << false << 61 << ConnectionStatus::disconnected << 61;
    QTest::newRow("noTimeOut: never counts") << true << 200 << ConnectionStatus::connecting << 0;
}

void TestTLConnectHelper::givesUpAfterSixtyTicks()
{
    QFETCH(bool, noTimeOut);
    QFETCH(int, ticks);
    QFETCH(ConnectionStatus, status);
    QFETCH(int, attempts);
    Device slave;
    slave.link->setNoTimeOut(noTimeOut);
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.clock.advance(qint64(ticks) * 2000);
    QCOMPARE(slave.logs.count(QStringLiteral("Connect Timer ticks...")), ticks);
    QCOMPARE(slave.logs.count(QStringLiteral("no services resolved yet")), status == ConnectionStatus::disconnected ? ticks - 1 : ticks);
    QCOMPARE(slave.link->clientStatus(), status);
    QCOMPARE(slave.link->connectAttempts(), attempts);
    const bool gaveUp = status == ConnectionStatus::disconnected;
    QCOMPARE(slave.alerts.contains(QStringLiteral("Too many connection timeouts - giving up!")), gaveUp);
    QCOMPARE(slave.link->isConnectTimerActive(), !gaveUp);
    QCOMPARE(slave.link->isDiscovering(), !gaveUp);
    if (gaveUp) {
        QCOMPARE(slave.statuses, (QList<ConnectionStatus>{ConnectionStatus::connecting, ConnectionStatus::disconnected}));
        slave.clock.advance(20000);
        QCOMPARE(slave.logs.count(QStringLiteral("Connect Timer ticks...")), ticks);
    }
}

void TestTLConnectHelper::startClientTwiceKeepsOneSearch()
{
    RawMaster master;
    Device slave;
    slave.discovery->announce(master.service(QStringLiteral("Tavrine")));
    slave.link->startClient(QStringLiteral("Other"));
    slave.link->startClient(QStringLiteral("Tavrine"));
    QCOMPARE(slave.discovery->browserCount(), 1);
    QCOMPARE(slave.clock.activeTimerCount(), 1);
    slave.tick();
    QCOMPARE(slave.logs.count(QStringLiteral("Connect Timer ticks...")), 1);
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QCOMPARE(slave.link->foundServices().size(), 1);

    // Starting again while connected replaces the connection, the discovery and the timer.
    QTRY_VERIFY(master.peer);
    QPointer<QTcpSocket> firstPeer = master.peer;
    slave.link->startClient(QStringLiteral("Tavrine"));
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
    QCOMPARE(slave.discovery->browserCount(), 1);
    QTRY_VERIFY(firstPeer);
    QTRY_COMPARE(firstPeer->state(), QAbstractSocket::UnconnectedState);
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QCOMPARE(slave.logs.count(QStringLiteral("successfully connected to master!")), 2);
}

void TestTLConnectHelper::stopClientReportsDisconnectedOnce()
{
    RawMaster master;
    Device slave;
    slave.discovery->announce(master.service(QStringLiteral("Tavrine")));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_VERIFY(master.peer);

    slave.statuses.clear();
    slave.alerts.clear();
    slave.link->stopClient();
    QCOMPARE(slave.statuses, QList<ConnectionStatus>{ConnectionStatus::disconnected});
    QCOMPARE(slave.logs.last(), QStringLiteral("disconnected from service"));
    QVERIFY(slave.logs.contains(QStringLiteral("stopping network discovery")));
    QVERIFY(!slave.link->isDiscovering());
    QCOMPARE(slave.discovery->browserCount(), 0);

    // The master sees the end; the slave neither reports again nor searches again.
    QTRY_COMPARE(master.peer->state(), QAbstractSocket::UnconnectedState);
    slave.clock.advance(10000);
    QCoreApplication::processEvents();
    QCOMPARE(slave.statuses, QList<ConnectionStatus>{ConnectionStatus::disconnected});
    QVERIFY(slave.alerts.isEmpty());
    QVERIFY(slave.songs.isEmpty());
    QCOMPARE(slave.clock.activeTimerCount(), 0);
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::disconnected);
}

QTEST_GUILESS_MAIN(TestTLConnectHelper)
#include "tst_tl_connect_helper.moc"
