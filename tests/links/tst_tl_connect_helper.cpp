/*
 * Exercises both roles of one network link: a master that listens on TCP, registers itself with
 * discovery and writes plain texts to its slaves, and a slave that looks up a master by name,
 * dials it and cuts the incoming bytes into messages. The sockets are real and run on loopback,
 * while discovery is a fake and the link's timers run on a manual clock. So the tests wait with
 * QTRY for anything that crosses a socket, and advance the clock for anything a timer decides. The
 * link reports through callbacks, which a Device collects into lists; the tests compare these
 * lists with the link's own state.
 */
#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "support/fake_service_discovery.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavrine;
using tavrine::test::FakeServiceDiscovery;
using tavrine::test::ManualClock;

namespace {

const QString kType = QStringLiteral("_tavrine._tcp");

// One device: a link with its own clock and discovery, and everything it reported.
struct Device {
    // The link is built with the clock and the platform, so both are declared before it: members
    // are destroyed in reverse order, and the link goes before these two.
    ManualClock clock;
    PlatformRegistry platform;
    // Not owned: the platform registry takes the fake over in the constructor. The tests use this
    // pointer to announce services and to look at registrations.
    FakeServiceDiscovery* discovery;
    std::unique_ptr<TLConnectHelper> link;
    QList<ConnectionStatus> statuses;
    QStringList songs, commands, alerts, logs;
    QStringList received; // "song TEXT" and "command TEXT" in the order they came

    // The callbacks capture this, so a Device has to stay where it was built. The tests hold it as
    // a local variable and pass it by reference.
    Device()
    {
        auto fake = std::make_unique<FakeServiceDiscovery>();
        // Taken before the move below, which leaves fake empty.
        discovery = fake.get();
        platform.registerService(QString::fromLatin1(platform_names::kServiceDiscovery), std::move(fake));
        link = std::make_unique<TLConnectHelper>(clock, platform);
        // With alerts off the alert list stays empty and only the log hears of problems, as the
        // last test shows, so the tests that compare alerts depend on this.
        link->setShowAlerts(true);
        link->setServerPort(0); // any free port: tests never depend on 3000 being free
        link->setConnectivityCallback([this](ConnectionStatus s) { statuses << s; });
        link->setSongLoadCallback([this](const QString& t) {
            songs << t;
            received << QStringLiteral("song ") + t;
        });
        link->setCommandCallback([this](const QString& t) {
            commands << t;
            received << QStringLiteral("command ") + t;
        });
        link->setAlertCallback([this](const QString& t) { alerts << t; });
        link->setLogCallback([this](const QString& t) { logs << t; });
    }
    // One tick of the slave's connect timer.
    void tick() { clock.advance(2000); }
};

// A master stand-in: a plain TCP server on loopback whose accepted socket the test writes to.
struct RawMaster {
    QTcpServer server;
    // Null until the event loop has delivered the first connection, so tests wait for it before
    // writing. A later connection overwrites it. The server object owns the socket, so the pointer
    // is good only while the RawMaster lives.
    QTcpSocket* peer = nullptr;
    RawMaster() : RawMaster(QHostAddress(QHostAddress::LocalHost)) {}
    // Port 0 lets the system pick a free port, which service() reads back. A fixed port is for a
    // master that has to come back where an earlier one was.
    explicit RawMaster(const QHostAddress& address, quint16 port = 0)
    {
        server.listen(address, port);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { peer = server.nextPendingConnection(); });
    }
    // Reads address and port from the listening server, so it has to be called before
    // server.close(): a closed QTcpServer reports port 0. Tests that need a dead address take the
    // service first and close afterwards.
    NetworkService service(const QString& name) const
    {
        return {name, kType, QStringLiteral("master.local"), int(server.serverPort()), {server.serverAddress().toString()}};
    }
};

// A slave that has found `master` and connected to it.
bool connectSlave(Device& slave, RawMaster& master)
{
    // The service is known before the search starts, so the first tick of the connect timer
    // already finds it and dials.
    slave.discovery->announce(master.service(QStringLiteral("Tavrine")));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    // Both ends are waited for. The slave can be connected as soon as the system completes the
    // handshake, while peer is set only when the server's own event runs; a test that wrote to
    // peer in between would use a null pointer.
    return QTest::qWaitFor([&] { return slave.link->clientStatus() == ConnectionStatus::connected && master.peer; }, 5000);
}

// A song change read by `slave` ends when the master has been quiet for the gap.
bool endOfMessage(Device& slave)
{
    // Works only for a message whose end cannot be seen, such as a song name without a line end. A
    // complete "Command: play" is handed over at once and leaves nothing pending, so this wait
    // would run out after five seconds and return false.
    if (!QTest::qWaitFor([&] { return slave.link->hasPendingMessage(); }, 5000))
        return false;
    // The bytes arrive in real time but the gap is measured on the manual clock, so it has to be
    // moved by hand, and only after the message has been read.
    slave.clock.advance(TLConnectHelper::kMessageGap.count());
    return !slave.link->hasPendingMessage();
}

} // namespace

// Qt Test runs each private slot as a test and uses a slot with the same name plus _data as its
// table, so the two names have to change together. There is no shared setup: every test builds its
// own devices, and no state passes from one to the next.
class TestTLConnectHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void masterStartsAndAnnounces();
    void discoveryProblemsAreAlertedAndLogged_data();
    void discoveryProblemsAreAlertedAndLogged();
    void masterSendsWireTexts_data();
    void masterSendsWireTexts();
    void masterIgnoresSlaveBytes();
    void masterPortInUse();
    void masterKeepsSlavesAlive();
    void masterDropsSlaveWhoseConnectionFailed();
    void masterClosesSlaveThatDoesNotRead();
    void startServerTwiceKeepsOneServer();
    void slaveParsesBlocks_data();
    void slaveParsesBlocks();
    void twoMessagesInOneBlock();
    void messageSplitAcrossTwoReads_data();
    void messageSplitAcrossTwoReads();
    void stopInACallbackEndsTheBlock();
    void slaveBoundsBlocks();
    void nameMatchesExactly_data();
    void nameMatchesExactly();
    void unreachableServiceIsRetried();
    void connectAttemptTimesOut();
    void lossAndReconnect();
    void masterConnectionKeepsAlive();
    void masterAnnouncedElsewhere_data();
    void masterAnnouncedElsewhere();
    void givesUpAfterSixtyTicks_data();
    void givesUpAfterSixtyTicks();
    void startClientTwiceKeepsOneSearch();
    void stopClientReportsDisconnectedOnce();
};

// Starting and stopping take effect within the call, so status, port and registration are compared
// directly, without waiting for the event loop.
void TestTLConnectHelper::masterStartsAndAnnounces()
{
    Device master;
    master.link->startServer(QStringLiteral("Stage Left"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    QVERIFY(master.link->isListening());
    const int port = master.link->listeningPort();
    // The Device asked for port 0, so the expected texts are built from the port the system really
    // gave.
    const QString where = QStringLiteral("0.0.0.0, port ") + QString::number(port);
    // A start reports disconnected first and connected once the server listens. The list is
    // compared whole, so an extra or missing report fails here.
    QCOMPARE(master.statuses, (QList<ConnectionStatus>{ConnectionStatus::disconnected, ConnectionStatus::connected}));
    QCOMPARE(master.alerts, QStringList{QStringLiteral("Server started at \n") + where});
    QVERIFY(master.logs.contains(QStringLiteral("server successfully bound to ip: \n     ") + where));
    QCOMPARE(master.logs.last(), QStringLiteral("Server successfully started at \n     ") + where);
    const auto registrations = master.discovery->registrations();
    QCOMPARE(registrations.size(), 1);
    QCOMPARE(registrations.first().name, QStringLiteral("Stage Left"));
    QCOMPARE(registrations.first().type, kType);
    // The registration has to carry the real port. Announcing the configured 0 would send slaves
    // to a port that cannot be dialled.
    QCOMPARE(registrations.first().port, port);

    master.alerts.clear();
    master.link->stopServer();
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::disconnected);
    QVERIFY(!master.link->isListening());
    QVERIFY(master.discovery->registrations().isEmpty());
    QCOMPARE(master.alerts, QStringList{QStringLiteral("Connection Server stopped")});
    QVERIFY(master.logs.contains(QStringLiteral("Network broadcast for server stopped")));
}

// The wire form is a prefix and the text, with no length and no line end. That is why a slave has
// to work out by itself where a message stops, which the parsing tests further down cover.
void TestTLConnectHelper::masterSendsWireTexts_data()
{
    QTest::addColumn<bool>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("song") << false << QStringLiteral("Amazing Grace.txt") << QByteArray("SongChange: Amazing Grace.txt");
    QTest::newRow("section title") << false << QStringLiteral("Interval") << QByteArray("SongChange: Interval");
    // The expected literal is split after \x9c because b and e are hex digits: written in one
    // piece, the escape would run on as \x9cbe.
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
    // A message goes only to slaves the master has already accepted, so both have to be counted
    // before anything is sent.
    QTRY_COMPARE(master.link->clientCount(), 2);
    QCOMPARE(master.alerts.count(QStringLiteral("Server: new client connecting")), 2);

    if (command)
        master.link->sendCommand(text);
    else
        master.link->sendSongChange(text);
    QVERIFY(master.logs.last().startsWith(QStringLiteral("sending message to all clients: ")));
    for (QTcpSocket* slave : {&first, &second}) {
        QByteArray received;
        // The text may come in several pieces, so they are added up until enough bytes are there.
        // The exact comparison that follows also catches surplus bytes that came with them.
        QTRY_VERIFY((received += slave->readAll()).size() >= wire.size());
        QCOMPARE(received, wire);
    }

    first.disconnectFromHost();
    QTRY_COMPARE(master.link->clientCount(), 1);
    QVERIFY(master.alerts.contains(QStringLiteral("Server: client disconnecting")));
}

// Bytes from a slave must have no effect: they are not taken as a command, not echoed, and do not
// cost the slave its connection.
void TestTLConnectHelper::masterIgnoresSlaveBytes()
{
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    QTcpSocket slave;
    slave.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    QTRY_COMPARE(master.link->clientCount(), 1);
    // A chatty peer: a megabyte of noise, including text that looks like a message.
    slave.write(QByteArray("Command: play"));
    // 1 << 20 is 1,048,576 bytes, all 0xff, a value that does not occur in valid UTF-8.
    slave.write(QByteArray(1 << 20, '\xff'));
    // Zero means that Qt has handed everything to the system, so the noise is on its way before
    // the master sends its own command.
    QTRY_COMPARE(slave.bytesToWrite(), qint64(0));
    master.link->sendCommand(QStringLiteral("up"));
    QByteArray received;
    // The slave gets exactly the master's own text. An echo of the "Command: play" it sent would
    // show up here.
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
    // A failed start must leave nothing announced, or slaves would find a master that is not
    // there.
    QVERIFY(master.discovery->registrations().isEmpty());

    // Once the port is free, starting again works and leaves one server.
    const quint16 port = occupant.serverPort();
    // The port number is copied before this call, because a closed server reports 0. The link
    // still has the number from setServerPort, so the second start needs no new setting.
    occupant.close();
    master.link->startServer(QStringLiteral("Tavrine"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    QCOMPARE(master.link->listeningPort(), int(port));
    QCOMPARE(master.discovery->registrations().size(), 1);
}

// Sends to two slaves until the one that does not read has too much waiting for it. The master has
// to close that one alone, so that a stuck slave neither fills the memory nor holds up the others.
void TestTLConnectHelper::masterClosesSlaveThatDoesNotRead()
{
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    const quint16 port = quint16(master.link->listeningPort());

    // A slave that never reads, with a small receive buffer so the system holds little for it.
    const int stuck = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(stuck >= 0);
    // A plain descriptor has no owner, so the guard closes it on every way out, including the
    // early return of a failed check.
    auto closeStuck = qScopeGuard([stuck] { ::close(stuck); });
    const int small = 4096;
    // Set before connecting, because the size of the receive buffer shapes the window agreed when
    // the connection opens. A plain socket is used since QTcpSocket would read the data into its
    // own buffer whenever the event loop runs.
    QCOMPARE(::setsockopt(stuck, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // This call blocks the thread that also runs the master's event loop. It returns all the same,
    // because the system completes the handshake from the listen queue before the master accepts.
    QCOMPARE(::connect(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // And one that reads everything.
    QTcpSocket reader;
    reader.connectToHost(QHostAddress::LocalHost, port);
    QTRY_COMPARE(master.link->clientCount(), 2);

    // Long names fill the stuck slave's share quickly; the reader keeps up.
    const QString name(16 * 1024, u'x');
    // One message is 12 bytes of prefix and 16,384 of name, 16,396 in all. The name is ASCII, so
    // characters and bytes agree.
    const QByteArray message = QByteArray("SongChange: ") + name.toUtf8();
    qint64 sent = 0;
    qint64 read = 0;
    // The limit of 64 MiB, reached after 4,094 messages, keeps the test from running on if the
    // slave is not closed. The comparison after the loop then fails.
    while (master.link->clientCount() == 2 && sent < 64 * 1024 * 1024) {
        master.link->sendSongChange(name);
        sent += message.size();
        // Master and reader share this thread. Without running events here nothing would be
        // accepted from the sockets, the reader would fall behind too, and the wrong slave could
        // be cut.
        QCoreApplication::processEvents();
        read += reader.readAll().size();
    }
    QCOMPARE(master.link->clientCount(), 1);
    QVERIFY(master.logs.contains(QStringLiteral("client does not read its messages: closing its connection")));
    QCOMPARE(master.alerts.count(QStringLiteral("Server: client disconnecting")), 1);
    // It was cut once it held more than the bound unsent, not at the first message.
    QVERIFY2(sent > TLConnectHelper::kMaxUnsentBytes, qPrintable(QString::number(sent)));

    // The reading slave goes on getting every message.
    master.link->sendCommand(QStringLiteral("play"));
    // The macro evaluates its expression again on each try, so read keeps growing until all is
    // there. sizeof counts the closing zero, hence the minus one: "Command: play" adds 13 bytes to
    // what was sent before.
    QTRY_COMPARE(read += reader.readAll().size(), sent + qint64(sizeof "Command: play") - 1);
    QCOMPARE(reader.state(), QAbstractSocket::ConnectedState);
}

// The master only sends: without keep-alive a slave that vanished without closing would stay
// in its list, written to, until the system gave up hours later.
void TestTLConnectHelper::masterKeepsSlavesAlive()
{
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    QTcpSocket slave;
    slave.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    QTRY_COMPARE(master.link->clientCount(), 1);
    // value(0) gives a null pointer for an empty list instead of failing, and the next line checks
    // for it.
    const QTcpSocket* accepted = master.link->clientConnections().value(0);
    QVERIFY(accepted);
    // Compares what the accepted socket really has with the constant, so a setting that was never
    // applied to the connection is noticed.
    QCOMPARE(tcpKeepAliveOf(*accepted), std::optional<TcpKeepAlive>(TLConnectHelper::kSlaveKeepAlive));
    QCOMPARE(TLConnectHelper::kSlaveKeepAlive.detectionTime(), std::chrono::seconds(5));
    // contains() on a list compares whole entries. Joining the log first finds the phrase inside
    // any line, here the warning that keep-alive could not be set.
    QVERIFY(!master.logs.join(QLatin1Char('|')).contains(QStringLiteral("may go unnoticed")));
}

// When keep-alive gives up (or the connection is reset) the socket reports an error, and the
// end of the connection may not follow: the slave is dropped on the error.
void TestTLConnectHelper::masterDropsSlaveWhoseConnectionFailed()
{
    Device master;
    master.link->startServer(QStringLiteral("Tavrine"));
    QTcpSocket gone, staying;
    gone.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    // Waiting for the first slave before the second one dials fixes the order: entry 0 of the
    // master's list is then the socket that belongs to gone.
    QTRY_COMPARE(master.link->clientCount(), 1);
    staying.connectToHost(QHostAddress::LocalHost, quint16(master.link->listeningPort()));
    QTRY_COMPARE(master.link->clientCount(), 2);
    auto* accepted = const_cast<QTcpSocket*>(master.link->clientConnections().value(0));
    // The link hands out const pointers and the signal needs a non-const object, hence the cast
    // above. Nothing is wrong with the real connection, so only the error handler can cause the
    // drop.
    Q_EMIT accepted->errorOccurred(QAbstractSocket::NetworkError); // as keep-alive reports it
    // Compared without waiting: the slave has to leave the list while the signal is being handled,
    // before a later message could be written to it.
    QCOMPARE(master.link->clientCount(), 1);
    QVERIFY(master.alerts.contains(QStringLiteral("Server: client disconnecting")));
    // The other end sees the connection close, so the master has ended it and not merely forgotten
    // it.
    QTRY_COMPARE(gone.state(), QAbstractSocket::UnconnectedState);

    // The others still get every message.
    master.link->sendCommand(QStringLiteral("play"));
    QByteArray received;
    QTRY_COMPARE((received += staying.readAll()), QByteArray("Command: play"));
}

// A second start while the server runs changes nothing: port, name and registration stay, and the
// new name is ignored. Using another name takes a stop first.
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
    // The counts compare whole log lines, so one "server stopped" proves that the restart went
    // through a stop. The single registration afterwards shows that the old one was withdrawn.
    QCOMPARE(master.logs.count(QStringLiteral("server stopped")), 1);
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    QCOMPARE(master.discovery->registrations().size(), 1);
    QCOMPARE(master.discovery->registrations().first().name, QStringLiteral("Tavrine"));
}

// The end of a message is seen in three ways: a line end, the start of the next message, or one of
// the five known command words standing complete. Anything else might still go on, so it waits for
// the quiet gap. In "Command: resetSongChange: B.txt" the reset comes at once and the song waits,
// which makes atOnce 1.
void TestTLConnectHelper::slaveParsesBlocks_data()
{
    // How many of the received messages come at once; the rest (a message whose end cannot be
    // seen) come when the master has been quiet for the gap.
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QStringList>("received"); // "song TEXT" / "command TEXT", in order
    QTest::addColumn<QString>("logged");
    const auto song = [](const QString& text) -> QString { return QStringLiteral("song ") + text; };
    const auto command = [](const QString& text) -> QString { return QStringLiteral("command ") + text; };
    QTest::newRow("song") << 0 << QByteArray("SongChange: Amazing Grace.txt") << QStringList{song(QStringLiteral("Amazing Grace.txt"))}
                          << QStringLiteral("received data from master - SongChange: Amazing Grace.txt");
    // One space belongs to the prefix, so the second space is part of the name, and so is the one
    // before the line end. Only the line end is dropped: " Blue Moon " keeps both.
    QTest::newRow("untrimmed but the line end") << 1 << QByteArray("SongChange:  Blue Moon \n")
                                                << QStringList{song(QStringLiteral(" Blue Moon "))} << QString();
    QTest::newRow("CR LF dropped") << 1 << QByteArray("Command: play\r\n") << QStringList{command(QStringLiteral("play"))} << QString();
    QTest::newRow("UTF-8 title") << 0 << QByteArray("SongChange: \xc3\x9c" "ber") << QStringList{song(QStringLiteral("Über"))} << QString();
    // An empty name is a message like any other and reaches the callback as an empty string, but
    // without a line end it has to wait for the gap.
    QTest::newRow("empty song") << 0 << QByteArray("SongChange: ") << QStringList{song(QString())} << QString();
    QTest::newRow("empty song, line end") << 1 << QByteArray("SongChange: \r\n") << QStringList{song(QString())} << QString();
    QTest::newRow("command") << 1 << QByteArray("Command: pause") << QStringList{command(QStringLiteral("pause"))} << QString();
    // A word outside the five may still be growing, so it waits for the gap. It is then passed on,
    // not dropped: judging it is up to the receiver of the callback.
    QTest::newRow("unknown command passed on") << 0 << QByteArray("Command: jump") << QStringList{command(QStringLiteral("jump"))}
                                               << QString();
    // The prefix is compared exactly, including case. Text without a prefix reaches no callback,
    // but the log still shows it.
    QTest::newRow("prefix case differs") << 0 << QByteArray("songchange: X") << QStringList{}
                                         << QStringLiteral("received data from master - songchange: X");
    QTest::newRow("prefix without space") << 0 << QByteArray("Command:play") << QStringList{}
                                          << QStringLiteral("received data from master - Command:play");
    QTest::newRow("path-like name is only a name") << 0 << QByteArray("SongChange: ../../etc/passwd")
                                                   << QStringList{song(QStringLiteral("../../etc/passwd"))} << QString();
    // A message that does not decode is dropped whole and only logged; no replacement characters
    // reach a callback.
    QTest::newRow("invalid UTF-8") << 0 << QByteArray("SongChange: \xff\xfe") << QStringList{}
                                   << QStringLiteral("received data is not valid UTF-8");
    // 0xc3 opens a two-byte character, so the second byte may still be on its way. Only when the
    // gap has passed without it does the text count as invalid.
    QTest::newRow("cut UTF-8 sequence") << 0 << QByteArray("Command: \xc3") << QStringList{}
                                        << QStringLiteral("received data is not valid UTF-8");
    // Messages sent close together reach a busy slave as one block.
    QTest::newRow("song, then command") << 2 << QByteArray("SongChange: A.txtCommand: play")
                                        << QStringList{song(QStringLiteral("A.txt")), command(QStringLiteral("play"))}
                                        << QStringLiteral("received data from master - SongChange: A.txtCommand: play");
    QTest::newRow("command, then song") << 1 << QByteArray("Command: resetSongChange: B.txt")
                                        << QStringList{command(QStringLiteral("reset")), song(QStringLiteral("B.txt"))} << QString();
    QTest::newRow("two songs") << 1 << QByteArray("SongChange: A.txtSongChange: B.txt")
                               << QStringList{song(QStringLiteral("A.txt")), song(QStringLiteral("B.txt"))} << QString();
    QTest::newRow("every command word") << 5 << QByteArray("Command: playCommand: pauseCommand: upCommand: downCommand: reset")
                                        << QStringList{command(QStringLiteral("play")), command(QStringLiteral("pause")),
                                                       command(QStringLiteral("up")), command(QStringLiteral("down")),
                                                       command(QStringLiteral("reset"))}
                                        << QString();
    QTest::newRow("line-ended messages") << 2 << QByteArray("SongChange: A.txt\r\nCommand: down\n")
                                         << QStringList{song(QStringLiteral("A.txt")), command(QStringLiteral("down"))} << QString();
    // Text before the first prefix is thrown away. The song that follows has no visible end, so
    // nothing is received at once.
    QTest::newRow("noise, then a message") << 0 << QByteArray("hello SongChange: A.txt") << QStringList{song(QStringLiteral("A.txt"))}
                                           << QString();
    // "Command: " starts a message only with one of the five words, followed by nothing,
    // a line end or the next message.
    QTest::newRow("command text inside a song name") << 0 << QByteArray("SongChange: Command: play it.txt")
                                                     << QStringList{song(QStringLiteral("Command: play it.txt"))} << QString();
    QTest::newRow("unknown command word does not split") << 0 << QByteArray("SongChange: A Command: jump")
                                                         << QStringList{song(QStringLiteral("A Command: jump"))} << QString();
    // The word begins with play, but "list" follows directly, so it is not taken as play. It comes
    // whole, as playlist, after the gap.
    QTest::newRow("command word run on") << 0 << QByteArray("Command: playlist") << QStringList{command(QStringLiteral("playlist"))}
                                         << QString();
    // On the wire a name that ends like this cannot be told from a song followed by a command, so
    // it is split. The space before the prefix stays with the name: "Intro ".
    QTest::newRow("command word at the end of a name") << 2 << QByteArray("SongChange: Intro Command: up")
                                                       << QStringList{song(QStringLiteral("Intro ")), command(QStringLiteral("up"))}
                                                       << QString();
}

void TestTLConnectHelper::slaveParsesBlocks()
{
    QFETCH(int, atOnce);
    QFETCH(QByteArray, block);
    QFETCH(QStringList, received);
    QFETCH(QString, logged);
    RawMaster master;
    Device slave;
    QVERIFY(connectSlave(slave, master));

    // The log gets one "Event received" for each read. Counting from here lets the test wait until
    // the block has been read, even for rows that hand over nothing.
    const int before = slave.logs.count(QStringLiteral("Event received"));
    master.peer->write(block);
    QTRY_COMPARE(slave.logs.count(QStringLiteral("Event received")), before + 1);
    // The manual clock has not moved since the read, so what is here now came without the gap,
    // however slowly the machine runs.
    QCOMPARE(slave.received, received.mid(0, atOnce));
    slave.clock.advance(TLConnectHelper::kMessageGap.count());
    QCOMPARE(slave.received, received);
    QVERIFY(!slave.link->hasPendingMessage());
    // An empty text in the table means that the row makes no claim about the log.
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
    // Each Device has its own fake discovery, so the master's registration has to be carried over
    // to the slave by hand.
    slave.discovery->announce(FakeServiceDiscovery::serviceOf(master.discovery->registrations().first()));
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    // The slave may be connected before the master has accepted it, and messages sent in that
    // moment would not reach it.
    QTRY_COMPARE(master.link->clientCount(), 1);

    // The writes leave in one block before the event loop runs: the slave reads them apart.
    master.link->sendSongChange(QStringLiteral("First.txt"));
    master.link->sendSongChange(QStringLiteral("Second.txt"));
    master.link->sendCommand(QStringLiteral("play"));
    // No clock step is needed: each song is ended by the prefix behind it, and play is complete by
    // itself.
    QTRY_COMPARE(slave.received, (QStringList{QStringLiteral("song First.txt"), QStringLiteral("song Second.txt"),
                                              QStringLiteral("command play")}));
    QCOMPARE(slave.logs.count(QStringLiteral("Event received")), 1);
}

// TCP may cut one message across two reads (a segment resent with the start of the next
// message, a read that came before the rest): a real socket writes one message in two
// pieces, the slave reads each, and the message arrives whole, once.
void TestTLConnectHelper::messageSplitAcrossTwoReads_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QStringList>("atOnce"); // received when the second piece is read
    QTest::addColumn<QStringList>("received"); // and once the master has been quiet
    const QStringList none;
    QTest::newRow("song name cut") << QByteArray("SongChange: Amazing Gr") << QByteArray("ace.txt") << none
                                   << QStringList{QStringLiteral("song Amazing Grace.txt")};
    // "SongCh" is no message, but it may be the start of a prefix. Throwing it away as noise would
    // leave "ange: Interval", which has no prefix either, and the song would be lost.
    QTest::newRow("prefix cut") << QByteArray("SongCh") << QByteArray("ange: Interval") << none
                                << QStringList{QStringLiteral("song Interval")};
    // The cut falls inside a two-byte character, so decoding has to wait until the bytes are
    // joined.
    QTest::newRow("UTF-8 character cut") << QByteArray("SongChange: \xc3") << QByteArray("\x9c" "ber.txt") << none
                                         << QStringList{QStringLiteral("song Über.txt")};
    // "pa" is none of the known words. The second piece completes pause, which is then handed over
    // at once, so both lists are the same.
    QTest::newRow("command word cut") << QByteArray("Command: pa") << QByteArray("use")
                                      << QStringList{QStringLiteral("command pause")}
                                      << QStringList{QStringLiteral("command pause")};
    // Until the second piece comes, the name might be "A.txtSongCh". The completed prefix shows
    // where A.txt ends, and only B.txt is left to wait for the gap.
    QTest::newRow("next message's prefix cut") << QByteArray("SongChange: A.txtSongCh") << QByteArray("ange: B.txt")
                                               << QStringList{QStringLiteral("song A.txt")}
                                               << QStringList{QStringLiteral("song A.txt"), QStringLiteral("song B.txt")};
    QTest::newRow("line end in the second piece") << QByteArray("SongChange: Blue") << QByteArray(" Moon\n")
                                                  << QStringList{QStringLiteral("song Blue Moon")}
                                                  << QStringList{QStringLiteral("song Blue Moon")};
}

void TestTLConnectHelper::messageSplitAcrossTwoReads()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, received);
    RawMaster master;
    Device slave;
    QVERIFY(connectSlave(slave, master));
    // One millisecond short of the gap. It is used after each piece: a gap counted from the first
    // piece would end one millisecond into the second wait, and the song would arrive too early.
    const qint64 almostQuiet = TLConnectHelper::kMessageGap.count() - 1;

    master.peer->write(first);
    QTRY_COMPARE(slave.logs.count(QStringLiteral("Event received")), 1);
    QCOMPARE(slave.received, QStringList()); // not a message of its own
    QVERIFY(slave.link->hasPendingMessage());
    slave.clock.advance(almostQuiet);
    QCOMPARE(slave.received, QStringList());

    master.peer->write(second);
    // Two reads are expected, so the pieces really came apart. Had they been joined on the way,
    // the test would have shown nothing about splitting.
    QTRY_COMPARE(slave.logs.count(QStringLiteral("Event received")), 2);
    QCOMPARE(slave.received, atOnce);
    // The quiet time counts from the last piece.
    slave.clock.advance(almostQuiet);
    QCOMPARE(slave.received, atOnce);
    slave.clock.advance(1);
    QCOMPARE(slave.received, received);
    QVERIFY(!slave.link->hasPendingMessage());
    // A check of each piece on its own would log this for the row that cuts a character.
    QVERIFY(!slave.logs.contains(QStringLiteral("received data is not valid UTF-8")));
}

// The callback stops the client while the block is still being worked through. The play behind the
// song must then be dropped, since the receiver has asked for silence.
void TestTLConnectHelper::stopInACallbackEndsTheBlock()
{
    RawMaster master;
    Device slave;
    QVERIFY(connectSlave(slave, master));
    // The screen that gets the song change stops the link (it opens another page).
    slave.link->setSongLoadCallback([&](const QString& t) {
        slave.received << QStringLiteral("song ") + t;
        slave.link->stopClient();
    });
    master.peer->write("SongChange: A.txtCommand: play");
    QTRY_COMPARE(slave.received, QStringList{QStringLiteral("song A.txt")});
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::disconnected);
    // Waiting for the master's side to see the close also runs the event loop, so a play that was
    // only delayed would have time to arrive. The list is therefore compared once more afterwards.
    QTRY_COMPARE(master.peer->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(slave.received, QStringList{QStringLiteral("song A.txt")});
}

// A sender must not be able to make the slave collect an endless name. What comes without an end
// is handled in bounded pieces, so memory use stays limited.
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
    // Adds up the text of the logged blocks. The flood is plain ASCII, so one character stands for
    // one byte and the sum can be compared with the size of the flood.
    const auto receivedBytes = [&] {
        qsizetype total = 0;
        for (const QString& line : std::as_const(slave.logs)) {
            if (line.startsWith(prefix))
                total += line.size() - prefix.size();
        }
        return total;
    };
    // Every byte has to be read and logged, including those that belong to no message. A slave
    // that stopped reading at the bound would never reach this sum.
    QTRY_COMPARE(receivedBytes(), flood.size());
    // The flood is longer than four bounds, so it cannot arrive in fewer reads than that.
    QVERIFY(slave.logs.count(QStringLiteral("Event received")) >= 4);
    // The clock does not move after the connection is made, so it is the bound and not the gap
    // that ends this song. The later pieces are only x, without a prefix, and are dropped as
    // noise.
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
    // Names are neither trimmed nor matched by their beginning: a trailing space or a missing last
    // letter makes another master.
    QTest::newRow("trailing space") << QStringLiteral("Tavrine ") << false;
    QTest::newRow("prefix") << QStringLiteral("Tavrin") << false;
}

void TestTLConnectHelper::nameMatchesExactly()
{
    QFETCH(QString, announced);
    QFETCH(bool, connects);
    RawMaster master;
    Device slave;
    // The search starts before the service shows up, the other way round from connectSlave(), so
    // this also covers a master that appears later. The tick then looks through what has been
    // found.
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.discovery->announce(master.service(announced));
    slave.tick();
    // Each service looked at is logged, whether or not its name matches, so this line holds for
    // every row.
    QVERIFY(slave.logs.contains(QStringLiteral("checking services: ") + announced));
    const QString found = QStringLiteral("Master found at 127.0.0.1, port ") + QString::number(master.server.serverPort());
    QCOMPARE(slave.alerts.contains(found), connects);
    if (connects) {
        QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
        QVERIFY(slave.alerts.contains(QStringLiteral("Connected to master!")));
        QVERIFY(!slave.link->isConnectTimerActive());
        QVERIFY(slave.link->isDiscovering()); // discovery keeps running while connected
    } else {
        // A master with another name is no failure: the slave stays in its search and the timer
        // goes on looking.
        QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
        QVERIFY(slave.link->isConnectTimerActive());
    }
}

void TestTLConnectHelper::unreachableServiceIsRetried()
{
    RawMaster closed;
    // Taken while the server still listens, to get a real port number; after the close below
    // nobody answers there.
    NetworkService noAddress = closed.service(QStringLiteral("Tavrine"));
    noAddress.addresses.clear();
    closed.server.close(); // nobody listens there any more
    Device slave;
    slave.link->startClient(QStringLiteral("Tavrine"));
    slave.discovery->announce(noAddress);
    slave.tick();
    // A service can be found before its address is known. The alert then has an empty place for
    // it, and the attempt fails at once with an invalid address instead of ending the search.
    QVERIFY(slave.alerts.contains(QStringLiteral("Master found at , port ") + QString::number(noAddress.port)));
    QVERIFY(slave.logs.contains(QStringLiteral("connection error: Invalid address \"\"")));
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);

    // Now the service resolves, to a port where nothing listens: refused, and still searching.
    slave.discovery->withdraw(noAddress);
    // The withdrawal comes first, so that the list of found services holds the new entry alone,
    // which is checked below.
    NetworkService refused = noAddress;
    refused.addresses = QStringList{QStringLiteral("127.0.0.1")};
    slave.discovery->announce(refused);
    const int errors = slave.logs.filter(QStringLiteral("connection error: ")).size();
    slave.tick();
    // A refusal is reported by the system through the event loop, so it is waited for, unlike the
    // invalid address above.
    QTRY_COMPARE(slave.logs.filter(QStringLiteral("connection error: ")).size(), errors + 1);
    // The refused service stays in the list, and so the next tick can try it again without a new
    // announcement.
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
    // The port stays 0 from the initialisation, so the system picks one, and getsockname() reads
    // it back below.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 0 Linux still queues one connection. The filler takes that place and
    // counts as connected although nobody accepts it.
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
    // The time-out is 1000 ms from the attempt: at 999 there must be no error, and one more
    // millisecond brings it. That is less than the 2000 ms between ticks, so no second attempt
    // gets mixed in.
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
    // A lost connection goes straight to connecting. A disconnected in between would tell the user
    // that the slave had given up.
    QCOMPARE(slave.statuses, QList<ConnectionStatus>{ConnectionStatus::connecting});
    QVERIFY(slave.alerts.contains(QStringLiteral("Connection lost - reconnecting...")));
    QVERIFY(slave.logs.contains(QStringLiteral("Connection lost - reconnecting...")));
    // The count starts again from 0, so the new search has its full number of ticks before it
    // gives up.
    QCOMPARE(slave.link->connectAttempts(), 0);
    QVERIFY(slave.link->isConnectTimerActive());
    QVERIFY(slave.link->isDiscovering());

    // The master comes back on the same port; the next tick finds it again.
    master.link->setServerPort(slave.link->foundServices().first().port);
    // The slave's fake discovery does not hear of this restart. It still holds the old entry, so
    // the master can be found only because it was given the same port.
    master.link->startServer(QStringLiteral("Tavrine"));
    QCOMPARE(master.link->serverStatus(), ConnectionStatus::connected);
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_COMPARE(master.link->clientCount(), 1);
    master.link->sendSongChange(QStringLiteral("Again.txt"));
    QVERIFY(endOfMessage(slave));
    QCOMPARE(slave.songs, QStringList{QStringLiteral("Again.txt")});
}

void TestTLConnectHelper::masterConnectionKeepsAlive()
{
    RawMaster master;
    Device slave;
    QVERIFY(connectSlave(slave, master));
    const QTcpSocket* connection = slave.link->masterConnection();
    QVERIFY(connection);

    // Read back from the system: keep-alive is on, with timings short enough to notice a
    // master that vanished without closing within seconds rather than hours.
    const int fd = int(connection->socketDescriptor());
    // Gives -1 when the system refuses the question. None of the expected values is -1, so a
    // failed call cannot pass for a setting.
    const auto option = [fd](int level, int name) {
        int value = -1;
        socklen_t length = sizeof value;
        return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
    };
    QCOMPARE(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), 2);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), 1);
    QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
    QCOMPARE(tcpKeepAliveOf(*connection), std::optional<TcpKeepAlive>(TLConnectHelper::kMasterKeepAlive));
    // Two seconds of silence and then three probes one second apart: 2 + 3 × 1 = 5 seconds until a
    // vanished master is noticed.
    QCOMPARE(TLConnectHelper::kMasterKeepAlive.detectionTime(), std::chrono::seconds(5));
    QVERIFY(!slave.logs.join(QLatin1Char('|')).contains(QStringLiteral("may go unnoticed")));
}

// Only a place that differs and can be dialled is a reason to give up a connection that looks
// open. The same place again changes nothing, and without an address there is nowhere to go, even
// though the port is new.
void TestTLConnectHelper::masterAnnouncedElsewhere_data()
{
    QTest::addColumn<QString>("newAddress"); // "" for the same place
    QTest::addColumn<bool>("newPort");
    QTest::addColumn<bool>("redials");
    QTest::newRow("another port") << QStringLiteral("127.0.0.1") << true << true;
    QTest::newRow("another address") << QStringLiteral("127.0.0.2") << false << true;
    QTest::newRow("the same place again") << QString() << false << false;
    QTest::newRow("found without an address") << QStringLiteral("none") << true << false;
}

void TestTLConnectHelper::masterAnnouncedElsewhere()
{
    QFETCH(QString, newAddress);
    QFETCH(bool, newPort);
    QFETCH(bool, redials);

    // The master vanished without closing: its connection still looks open from here, and
    // nothing new is accepted where it was.
    RawMaster gone;
    Device slave;
    QVERIFY(connectSlave(slave, gone));
    // Taken before the close, which would turn the port into 0.
    const NetworkService old = gone.service(QStringLiteral("Tavrine"));
    // Stops the listening only. The accepted socket stays open, so the slave gets no sign of a
    // loss and has just the announcement to go by.
    gone.server.close();

    // It comes back and is announced, maybe somewhere else.
    const bool elsewhere = !newAddress.isEmpty() && newAddress != QLatin1String("none");
    RawMaster back(QHostAddress(elsewhere ? newAddress : QStringLiteral("127.0.0.1")), newPort ? 0 : quint16(old.port));
    QVERIFY(back.server.isListening());
    NetworkService announced = back.service(QStringLiteral("Tavrine"));
    if (newAddress.isEmpty())
        announced = old;
    else if (newAddress == QLatin1String("none"))
        announced.addresses.clear();
    // Checks the setup itself: the system could in principle hand out the old port again, and the
    // row would then test something else.
    QCOMPARE(announced.port != old.port, newPort);
    slave.statuses.clear();
    const int events = slave.logs.count(QStringLiteral("Network event received"));
    slave.discovery->announce(announced);
    // The announcement is handled in the event loop. Without this wait the rows that expect no
    // change would pass before the link had looked at it.
    QTRY_COMPARE(slave.logs.count(QStringLiteral("Network event received")), events + 1);

    if (!redials) {
        QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
        QVERIFY(slave.statuses.isEmpty());
        QVERIFY(!slave.alerts.contains(QStringLiteral("Connection lost - reconnecting...")));
        return;
    }
    // The loss is reported and the search starts as for a closed connection ...
    QCOMPARE(slave.statuses, QList<ConnectionStatus>{ConnectionStatus::connecting});
    QVERIFY(slave.alerts.contains(QStringLiteral("Connection lost - reconnecting...")));
    QVERIFY(slave.link->isConnectTimerActive());
    QCOMPARE(slave.link->connectAttempts(), 0);
    // The old connection has to be let go at once. If it were kept, the slave could hold two
    // masters after the next tick.
    QVERIFY(!slave.link->masterConnection());
    // ... and the next tick finds the master where it is now.
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QTRY_VERIFY(back.peer);
    // Port and address are read from the connection itself, which shows that the slave dialled the
    // new place and not the one it remembered.
    QCOMPARE(slave.link->masterConnection()->peerPort(), back.server.serverPort());
    QCOMPARE(slave.link->masterConnection()->peerAddress(), back.server.serverAddress());
    back.peer->write("SongChange: Again.txt");
    QVERIFY(endOfMessage(slave));
    QCOMPARE(slave.songs, QStringList{QStringLiteral("Again.txt")});
}

void TestTLConnectHelper::givesUpAfterSixtyTicks_data()
{
    QTest::addColumn<bool>("noTimeOut");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<ConnectionStatus>("status");
    QTest::addColumn<int>("attempts");
    QTest::newRow("60 ticks: still looking") << false << 60 << ConnectionStatus::connecting << 60;
    // The count passes 60 on the 61st tick, so a slave gives up after 61 × 2 = 122 seconds without
    // a master.
    QTest::newRow("61st tick: gives up") << false << 61 << ConnectionStatus::disconnected << 61;
    // Without a time-out the ticks go on, but the attempts are not counted and stay at 0.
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
    // One jump covers all ticks, for example 60 × 2000 = 120,000 ms. The log count on the next
    // line confirms that the clock ran every one of them.
    slave.clock.advance(qint64(ticks) * 2000);
    QCOMPARE(slave.logs.count(QStringLiteral("Connect Timer ticks...")), ticks);
    // The tick that gives up does so before it looks for services: 61 ticks leave only 60 of these
    // lines.
    QCOMPARE(slave.logs.count(QStringLiteral("no services resolved yet")), status == ConnectionStatus::disconnected ? ticks - 1 : ticks);
    QCOMPARE(slave.link->clientStatus(), status);
    QCOMPARE(slave.link->connectAttempts(), attempts);
    const bool gaveUp = status == ConnectionStatus::disconnected;
    QCOMPARE(slave.alerts.contains(QStringLiteral("Too many connection timeouts - giving up!")), gaveUp);
    QCOMPARE(slave.link->isConnectTimerActive(), !gaveUp);
    QCOMPARE(slave.link->isDiscovering(), !gaveUp);
    if (gaveUp) {
        QCOMPARE(slave.statuses, (QList<ConnectionStatus>{ConnectionStatus::connecting, ConnectionStatus::disconnected}));
        // Ten more tick periods, to show that the timer is really gone and not only reported as
        // stopped.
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
    // The second call replaces the search for "Other". With two browsers or two timers each tick
    // would come twice, and the slave could connect twice.
    QCOMPARE(slave.discovery->browserCount(), 1);
    QCOMPARE(slave.clock.activeTimerCount(), 1);
    slave.tick();
    QCOMPARE(slave.logs.count(QStringLiteral("Connect Timer ticks...")), 1);
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    QCOMPARE(slave.link->foundServices().size(), 1);

    // Starting again while connected replaces the connection, the discovery and the timer.
    QTRY_VERIFY(master.peer);
    // The next connection overwrites master.peer, so the first socket is remembered here. QPointer
    // turns null if the socket is deleted, instead of pointing at freed memory.
    QPointer<QTcpSocket> firstPeer = master.peer;
    slave.link->startClient(QStringLiteral("Tavrine"));
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::connecting);
    QCOMPARE(slave.discovery->browserCount(), 1);
    QTRY_VERIFY(firstPeer);
    QTRY_COMPARE(firstPeer->state(), QAbstractSocket::UnconnectedState);
    slave.tick();
    QTRY_COMPARE(slave.link->clientStatus(), ConnectionStatus::connected);
    // One success for each start: the second one built a new connection and did not just take over
    // the old.
    QCOMPARE(slave.logs.count(QStringLiteral("successfully connected to master!")), 2);
}

// A stop asked for by the user must not be taken for a loss. The closing socket could otherwise
// set off the "reconnecting" path and start the search the user has just ended.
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
    // Five tick periods and a run of the event loop give a late report or a forgotten timer the
    // chance to show itself before the lists are compared.
    slave.clock.advance(10000);
    QCoreApplication::processEvents();
    QCOMPARE(slave.statuses, QList<ConnectionStatus>{ConnectionStatus::disconnected});
    QVERIFY(slave.alerts.isEmpty());
    QVERIFY(slave.songs.isEmpty());
    QCOMPARE(slave.clock.activeTimerCount(), 0);
    QCOMPARE(slave.link->clientStatus(), ConnectionStatus::disconnected);
}

void TestTLConnectHelper::discoveryProblemsAreAlertedAndLogged_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // "" when the link says nothing

    const int unavailable = int(DiscoveryNotice::Kind::unavailable);
    const int renamed = int(DiscoveryNotice::Kind::renamed);
    QTest::newRow("master, no daemon")
        << "master" << unavailable
        << "Slaves cannot find this master: network discovery is not available (the Avahi daemon is not running)";
    QTest::newRow("slave, no daemon")
        << "slave" << unavailable
        << "The master cannot be found: network discovery is not available (the Avahi daemon is not running)";
    // The new name matters because slaves compare names exactly: one that looks for "Stage" passes
    // over "Stage #2". The message therefore names both.
    QTest::newRow("master renamed")
        << "master" << renamed
        << "The name \"Stage\" is taken on the network: this master is announced as \"Stage #2\", so slaves looking "
           "for \"Stage\" do not find it";
    QTest::newRow("renamed concerns no slave") << "slave" << renamed << "";
    // This role starts a server and stops it again, so the link has been in use but has no part
    // left to warn about.
    QTest::newRow("stopped link hears nothing") << "none" << unavailable << "";
}

void TestTLConnectHelper::discoveryProblemsAreAlertedAndLogged()
{
    QFETCH(QString, role);
    QFETCH(int, kind);
    QFETCH(QString, text);
    Device device;
    if (role == QLatin1String("master"))
        device.link->startServer(QStringLiteral("Stage"));
    else if (role == QLatin1String("slave"))
        device.link->startClient(QStringLiteral("Stage"));
    else {
        device.link->startServer(QStringLiteral("Stage"));
        device.link->stopServer();
    }
    // Holds for the stopped link too. When a row expects silence, it is therefore the link that
    // chose to say nothing, and not a notice that nobody received.
    QVERIFY(device.discovery->hasNoticeListener());
    // Starting has already logged and may have alerted, so both lists are emptied to leave only
    // what the notice causes.
    device.alerts.clear();
    device.logs.clear();
    // The meaning of the detail depends on the kind: the new name after a renaming, otherwise the
    // reason, which the expected text shows in brackets.
    const QString detail = kind == int(DiscoveryNotice::Kind::renamed) ? QStringLiteral("Stage #2")
                                                                         : QStringLiteral("the Avahi daemon is not running");
    device.discovery->notify({DiscoveryNotice::Kind(kind), QStringLiteral("Stage"), detail});
    QCoreApplication::processEvents();
    if (text.isEmpty()) {
        QCOMPARE(device.alerts, QStringList());
        QCOMPARE(device.logs, QStringList());
        return;
    }
    QCOMPARE(device.alerts, QStringList{text});
    QCOMPARE(device.logs, QStringList{text});
    // Without show-alerts only the log hears of it.
    device.link->setShowAlerts(false);
    device.discovery->notify({DiscoveryNotice::Kind(kind), QStringLiteral("Stage"), detail});
    QCoreApplication::processEvents();
    // The second notice adds a log line but no alert: one alert remains from before, against two
    // log lines.
    QCOMPARE(device.alerts.size(), 1);
    QCOMPARE(device.logs.size(), 2);
}

TAVRINE_TEST_GUILESS_MAIN(TestTLConnectHelper)
#include "tst_tl_connect_helper.moc"
