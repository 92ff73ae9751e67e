// A master in another process and a slave here find each other through the Avahi daemon
// that scripts/test starts on the loopback interface, then talk over TCP on 127.0.0.1.

#include "backends/service_discovery_avahi.h"
#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "core/util/clock.h"
#include "support/test_main.h"

#include <QProcess>
#include <QtTest>

using namespace tavrine;

// One end-to-end run with a real discovery backend and a real socket. The peer process is driven
// through its standard input and reports back in lines on its standard output.
class TestTLConnectIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void masterAndSlaveThroughAvahi();

private:
    static bool readLine(QProcess& process, const QString& prefix, QString& rest);
};

void TestTLConnectIntegration::initTestCase()
{
    // A skip in initTestCase makes QtTest skip the test functions of the class too, so without the
    // variable no peer process is started.
    if (qEnvironmentVariableIsEmpty("TAVRINE_TEST_AVAHI"))
        QSKIP("no Avahi daemon on the loopback interface (scripts/test starts one)");
}

// Waits for the next line of `process` that starts with `prefix`; `rest` gets what follows it.
bool TestTLConnectIntegration::readLine(QProcess& process, const QString& prefix, QString& rest)
{
    // qWaitFor runs the event loop between checks, which the slave in this process needs to make
    // progress. After 15 seconds without a match the result is false and `rest` is untouched.
    return QTest::qWaitFor(
        [&] {
            // Lines that do not match are read and dropped, so callers must ask for prefixes in
            // the order the peer prints them. Lines after the match stay buffered for the next
            // call.
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    rest = line.mid(prefix.size());
                    return true;
                }
            }
            return false;
        },
        15000);
}

void TestTLConnectIntegration::masterAndSlaveThroughAvahi()
{
    // A name of this run's own, so parallel runs on one daemon do not meet.
    const QString name = QStringLiteral("Tavrine Test ") + QString::number(QCoreApplication::applicationPid());

    QProcess master;
    // Error output is kept apart so that it cannot mix with the lines readLine parses; it serves
    // as the failure message below.
    master.setProcessChannelMode(QProcess::SeparateChannels);
    master.setReadChannel(QProcess::StandardOutput);
    master.start(QStringLiteral(TL_CONNECT_PEER), {QStringLiteral("master"), name});
    QVERIFY2(master.waitForStarted(5000), qPrintable(master.errorString()));
    QString portText;
    QVERIFY2(readLine(master, QStringLiteral("port "), portText), master.readAllStandardError().constData());
    const int port = portText.toInt();
    // toInt gives 0 for text that is not a number, so this also rejects a malformed line.
    QVERIFY(port > 0);

    // The registry and the clock are declared before the slave, so they are destroyed after it.
    PlatformRegistry platform;
    platform.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                             std::make_unique<AvahiServiceDiscovery>());
    SystemClock clock;
    TLConnectHelper slave(clock, platform);
    QStringList songs, commands, logs;
    slave.setSongLoadCallback([&](const QString& t) { songs << t; });
    slave.setCommandCallback([&](const QString& t) { commands << t; });
    slave.setLogCallback([&](const QString& t) { logs << t; });
    slave.startClient(name);

    QTRY_COMPARE_WITH_TIMEOUT(slave.clientStatus(), ConnectionStatus::connected, 20000);
    const auto services = slave.foundServices();
    // Searched by name because the daemon may also list services of other runs.
    const auto ours = std::find_if(services.begin(), services.end(), [&](const NetworkService& s) { return s.name == name; });
    QVERIFY(ours != services.end());
    QCOMPARE(ours->type, QStringLiteral("_tavrine._tcp"));
    QCOMPARE(ours->port, port);
    // value(0) yields an empty string for an empty list, so a missing address fails the comparison
    // instead of asserting.
    QCOMPARE(ours->addresses.value(0), QStringLiteral("127.0.0.1"));
    QString clients;
    QVERIFY(readLine(master, QStringLiteral("clients "), clients));
    QCOMPARE(clients, QStringLiteral("1"));

    // The newline ends the message; the file name contains a space and must still arrive as one
    // entry.
    master.write("song Amazing Grace.txt\n");
    QTRY_COMPARE_WITH_TIMEOUT(songs, QStringList{QStringLiteral("Amazing Grace.txt")}, 10000);
    master.write("command play\n");
    QTRY_COMPARE_WITH_TIMEOUT(commands, QStringList{QStringLiteral("play")}, 10000);

    // The master goes away: the connection is lost, and its announcement with it.
    master.closeWriteChannel();
    // No quit command is sent: the closed input is what has to end the peer.
    QVERIFY(master.waitForFinished(10000));
    // Losing the master puts the client back to connecting, not to a stopped state, so stopClient
    // is still needed at the end.
    QTRY_COMPARE_WITH_TIMEOUT(slave.clientStatus(), ConnectionStatus::connecting, 10000);
    QVERIFY(logs.contains(QStringLiteral("Connection lost - reconnecting...")));
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(slave.foundServices().begin(), slave.foundServices().end(),
                                          [&](const NetworkService& s) { return s.name == name; }),
                             10000);
    slave.stopClient();
}

TAVRINE_TEST_GUILESS_MAIN(TestTLConnectIntegration)
#include "tst_tl_connect_integration.moc"
