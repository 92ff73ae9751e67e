// The Cantabile link against a scripted stand-in host on 127.0.0.1. Socket traffic is real;
// every time-out and re-open tick is driven by the manual clock.
#include "core/links/cantabile_helper.h"
#include "core/links/cantabile_wire.h"
#include "support/cantabile_stand_in.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QTcpServer>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using tavrine::CantabileHelper;
namespace cantabile_wire = tavrine::cantabile_wire;
using tavrine::ConnectionStatus;
using tavrine::test::CantabileStandIn;
using tavrine::test::ManualClock;
using Reply = CantabileStandIn::Reply;

// Lets a Reply be stored in a QVariant, which addColumn<Reply>() and QFETCH need. It has to stand
// outside any namespace and before the first use of the type in a data table.
Q_DECLARE_METATYPE(CantabileStandIn::Reply)

// Waits for socket traffic on 127.0.0.1 and returns as soon as the condition holds (the QTRY
// macros poll in 50 ms steps). Time-outs of the link never pass this way: the clock is manual.
#define TRY_VERIFY(expr) QVERIFY(QTest::qWaitFor([&] { return bool(expr); }, 5000))
#define TRY_COMPARE(actual, expected)                                      \
    do {                                                                   \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, 5000); \
        QCOMPARE(actual, expected);                                        \
    } while (false)

namespace {

using Statuses = QList<ConnectionStatus>;

// One link wired to one stand-in host, with everything the callbacks report.
struct Rig {
    // The link takes the clock when it is constructed, so the clock is declared first. Members are
    // destroyed in reverse order, so the link goes before the host and the clock.
    ManualClock clock;
    CantabileStandIn host;
    CantabileHelper link{clock};
    Statuses statuses;
    QStringList logs;
    QStringList alerts;
    QStringList songStates;
    QList<int> programs;
    QList<int> controls;

    Rig()
    {
        // Keep-alive pings would need the loop to run between clock steps; they have a test of
        // their own.
        link.setPingInterval(0ms);
        link.setURL(host.hostAndPort());
        link.setConnectivityCallback([this](ConnectionStatus s) { statuses << s; });
        link.setLogCallback([this](const QString& t) { logs << t; });
        link.setAlertCallback([this](const QString& t) { alerts << t; });
        link.setSongStateCallback([this](const QString& t) { songStates << t; });
        link.setProgramChangeCallback([this](int p) { programs << p; });
        link.setControlChangeCallback([this](int v) { controls << v; });
    }

    // Connects and waits until the endpoints that the flags ask for are open.
    bool connectAndListen()
    {
        // A finished task does not mean success: connect() also finishes when the attempt has
        // failed and re-opening takes over. That is why the status is checked as well.
        QCoro::Task<> task = link.connect();
        return QTest::qWaitFor([&] { return task.isReady(); }, 5000) && link.linkStatus() == ConnectionStatus::connected;
    }

    // A marker event that passes every filter: once it is seen, every message sent before it
    // has been handled.
    bool sync()
    {
        // The marker is a controller 6 event, so a test that calls this needs setUseCC(true) and
        // an open bindings endpoint. takeLast() removes the marker again, which leaves in the list
        // just what the test itself caused.
        const qsizetype before = controls.size();
        host.pushInvoked(6, 127);
        return QTest::qWaitFor([&] { return controls.size() > before; }, 5000) && controls.takeLast() == 127;
    }
};

// Port 0 makes the system pick a free port, and closing the probe gives it up again. A connection
// to the returned port is then refused, unless another process takes it in the meantime.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Waiting is split in two: TRY_VERIFY and TRY_COMPARE run the event loop until socket traffic has
// arrived, while advance() moves the time that the link sees. A test of a request's time-out first
// waits until the request has reached the host and then advances the clock, so that the time-out
// has started by then.
class TestCantabileHelper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestTexts_data();
    void requestTexts();
    void requestIdsWrapAfter5000();
    void endpointsFollowFlags_data();
    void endpointsFollowFlags();
    void openSongEndpoint_data();
    void openSongEndpoint();
    void connectDisconnectReconnect_data();
    void connectDisconnectReconnect();
    void givesUpAfter60Ticks_data();
    void givesUpAfter60Ticks();
    void hangUp_data();
    void hangUp();
    void events_data();
    void events();
    void songChangeLooksUpProgram_data();
    void songChangeLooksUpProgram();
    void lateAnswerIsDroppedButEventsAreNot();
    void pedalPressWhileARequestWaits();
    void songChangesInARow();
    void subscribeToCC6_data();
    void subscribeToCC6();
    void recoversFromBrokenConnection_data();
    void recoversFromBrokenConnection();
    void disconnectWhileOpeningStaysDisconnected();
    void keepAlive_data();
    void keepAlive();
    void reconnectDoesNotWaitForCloseAnswers_data();
    void reconnectDoesNotWaitForCloseAnswers();
    void destroyedWhileWaiting();
};

// The expected texts are written out in full, with the blanks after some commas at the line ends,
// because the comparison covers the whole string. An editor that strips trailing blanks from this
// source would make these rows fail.
void TestCantabileHelper::requestTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    QTest::newRow("open song") << cantabile_wire::openEndpointRequest(QStringLiteral("song"), 1) << QStringLiteral(R"({
    "ep": "/api/song/",
    "method": "OPEN",   
    "rid": 1,
    "data": {}
    })");
    QTest::newRow("open bindings") << cantabile_wire::openEndpointRequest(QStringLiteral("bindings"), 5000)
                                   << QStringLiteral(R"({
    "ep": "/api/bindings/",
    "method": "OPEN",   
    "rid": 5000,
    "data": {}
    })");
    QTest::newRow("close, trailing comma") << cantabile_wire::closeEndpointRequest(3, 12) << QStringLiteral(R"({
    "epid": 3,
    "method": "CLOSE",   
    "rid": 12,
    })");
    // Banks and program are packed into one number: 2 * 16384 + 3 * 128 + 5 = 32768 + 384 + 5 =
    // 33157.
    QTest::newRow("load banked program") << cantabile_wire::loadSongByProgramRequest(7, 2 * 16384 + 3 * 128 + 5)
                                         << QStringLiteral(R"({
    "ep": "/api/setList/loadSongByProgram",
    "method": "POST",   
    "rid": 7,
    "data": {
      "pr": 33157
    }
    })");
    // Program 0 is a valid program, so it has to go out as a number like the others and must not
    // be taken for a missing one.
    QTest::newRow("load program 0") << cantabile_wire::loadSongByProgramRequest(4999, 0) << QStringLiteral(R"({
    "ep": "/api/setList/loadSongByProgram",
    "method": "POST",   
    "rid": 4999,
    "data": {
      "pr": 0
    }
    })");
    QTest::newRow("current song") << cantabile_wire::currentSongRequest(42) << QStringLiteral(R"({
    "ep": "/api/setList/currentSong",   
    "method": "GET",
    "rid": 42,
    "data": {}
    })");
    // This text is not strict JSON: the keys inside "condition" have no quotes, and commas stand
    // before closing braces. It can therefore be compared as text but not by parsing it. The %1
    // takes the port name in its escaped form.
    const QString watch = QStringLiteral(R"({
          "method": "POST",              
          "epid": 7,
          "ep": "/watch",              
          "rid": 9,
          "data": {
            "name": "midiOutputPort.%1",
            "condition": {
                channel: 0,
                kind: "Controller",
                controller: 6,
                routingMode: "Continue",
                },
          },
      }
      )");
    QTest::newRow("watch CC6") << cantabile_wire::watchCC6Request(7, 9, QStringLiteral("Tavrine")) << watch.arg(QStringLiteral("Tavrine"));
    // A typed port name cannot end the quoted name early.
    QTest::newRow("watch, quote in port name") << cantabile_wire::watchCC6Request(7, 9, QStringLiteral("My \"Out\"\\1"))
                                               << watch.arg(QStringLiteral("My \\\"Out\\\"\\\\1"));
}

void TestCantabileHelper::requestTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestCantabileHelper::requestIdsWrapAfter5000()
{
    ManualClock clock;
    CantabileHelper link(clock);
    QCOMPARE(link.getRequestID(), 1);
    for (int expected = 2; expected <= 4999; ++expected)
        QCOMPARE(link.getRequestID(), expected);
    // nextRequestId() shows the coming id without drawing it, so the next getRequestID() still
    // gives 5000. That is the last id before the count starts again at 1.
    QCOMPARE(link.nextRequestId(), 5000);
    QCOMPARE(link.getRequestID(), 5000);
    QCOMPARE(link.getRequestID(), 1);
    QCOMPARE(link.getRequestID(), 2);
}

// Either song flag opens the same song endpoint, and it is opened once even when both are set. The
// controller flag causes two requests: the watch names the epid of the bindings endpoint, so it
// can go out only after the answer that brings this epid.
void TestCantabileHelper::endpointsFollowFlags_data()
{
    QTest::addColumn<bool>("showChanges");
    QTest::addColumn<bool>("changeSongs");
    QTest::addColumn<bool>("useCC");
    QTest::addColumn<QStringList>("opened"); // eps of the requests, in order

    QTest::newRow("none") << false << false << false << QStringList();
    QTest::newRow("show changes") << true << false << false << QStringList{QStringLiteral("/api/song/")};
    QTest::newRow("change songs") << false << true << false << QStringList{QStringLiteral("/api/song/")};
    QTest::newRow("controller 6") << false << false << true
                                  << QStringList{QStringLiteral("/api/bindings/"), QStringLiteral("/watch")};
    QTest::newRow("all") << true << true << true
                         << QStringList{QStringLiteral("/api/song/"), QStringLiteral("/api/bindings/"), QStringLiteral("/watch")};
}

void TestCantabileHelper::endpointsFollowFlags()
{
    QFETCH(bool, showChanges);
    QFETCH(bool, changeSongs);
    QFETCH(bool, useCC);
    QFETCH(QStringList, opened);

    Rig rig;
    // The flags and the port name are set before connecting, because the endpoints are opened as
    // part of connect().
    rig.link.setShowChanges(showChanges);
    rig.link.setChangeSongs(changeSongs);
    rig.link.setUseCC(useCC);
    rig.link.setMidiPortName(QStringLiteral("Stage Out"));
    QVERIFY(rig.connectAndListen());
    // This holds in the row without flags too: listening does not depend on an open endpoint.
    QVERIFY(rig.link.listening());

    QStringList eps;
    for (const auto& request : rig.host.requests())
        eps << request.ep;
    QCOMPARE(eps, opened);
    // The texts on the wire are the request texts byte for byte, numbered from 1.
    for (int i = 0; i < opened.size(); ++i) {
        const auto& request = rig.host.requests().at(i);
        // A new link draws its ids from 1, so the request at index i carries rid i + 1.
        QCOMPARE(request.rid, i + 1);
        // section() with '/' cuts the endpoint name out of the path: "/api/song/" splits into "",
        // "api", "song" and "", and field 2 is "song". The watch has a text of its own and needs
        // the epid that the host gave to the bindings endpoint.
        const QString expected = opened.at(i) == QLatin1String("/watch")
                                     ? cantabile_wire::watchCC6Request(rig.host.bindingsEpid(), i + 1, QStringLiteral("Stage Out"))
                                     : cantabile_wire::openEndpointRequest(opened.at(i).section(u'/', 2, 2), i + 1);
        QCOMPARE(request.text, expected);
    }
    const bool songOpen = showChanges || changeSongs;
    QCOMPARE(rig.link.songEndpointId(), songOpen ? rig.host.songEpid() : -1);
    QCOMPARE(rig.link.bindingsEndpointId(), useCC ? rig.host.bindingsEpid() : -1);
    // The name comes with the answer that opens the song endpoint. Without that endpoint it stays
    // empty.
    QCOMPARE(rig.link.songName(), songOpen ? QStringLiteral("Intro Song") : QString());

    // Disconnecting closes the open endpoints, song first, each with its epid.
    const qsizetype before = rig.host.requests().size();
    QCoro::Task<> closing = rig.link.disconnect();
    TRY_VERIFY(closing.isReady());
    const auto closes = rig.host.requests().mid(before);
    // The watch gets no close request of its own: with all flags set, three requests opened things
    // but two close them.
    QCOMPARE(closes.size(), qsizetype((songOpen ? 1 : 0) + (useCC ? 1 : 0)));
    // Numbering goes on from the opening requests. With all flags set, before is 3, so the closes
    // carry rids 4 and 5.
    int rid = int(before) + 1;
    QList<int> expectedEpids;
    if (songOpen)
        expectedEpids << rig.host.songEpid();
    if (useCC)
        expectedEpids << rig.host.bindingsEpid();
    for (int i = 0; i < closes.size(); ++i)
        QCOMPARE(closes.at(i).text, cantabile_wire::closeEndpointRequest(expectedEpids.at(i), rid++));
    QCOMPARE(rig.link.songEndpointId(), -1);
    QCOMPARE(rig.link.bindingsEndpointId(), -1);
    QVERIFY(!rig.link.listening());
    // The host notices the closed socket somewhat later than the link does, so this has to wait
    // for it.
    TRY_COMPARE(rig.host.openClients(), 0);
}

// An accepted answer gives epid 3 whatever its data holds; the data decides just the name. A
// missing or non-text name becomes "unknown song", while an answer without any data leaves the
// name empty. An answer refused for its status, its rid or its form gives -1 and no name, the same
// as no answer at all.
void TestCantabileHelper::openSongEndpoint_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("data"); // the open answer's "data"; "" as the host sends it
    QTest::addColumn<int>("epid");
    QTest::addColumn<QString>("songName");

    QTest::newRow("opened") << Reply::normal << QString() << 3 << QStringLiteral("Intro Song");
    QTest::newRow("no name") << Reply::normal << QStringLiteral("{}") << 3 << QStringLiteral("unknown song");
    QTest::newRow("name not text") << Reply::normal << QStringLiteral(R"({"name":7})") << 3 << QStringLiteral("unknown song");
    QTest::newRow("no data") << Reply::normal << QStringLiteral("-") << 3 << QString();
    QTest::newRow("other status") << Reply::otherStatus << QString() << -1 << QString();
    QTest::newRow("other rid") << Reply::otherRid << QString() << -1 << QString();
    QTest::newRow("not JSON") << Reply::invalidJson << QString() << -1 << QString();
    QTest::newRow("no answer") << Reply::silent << QString() << -1 << QString();
}

void TestCantabileHelper::openSongEndpoint()
{
    QFETCH(Reply, reply);
    QFETCH(QString, data);
    QFETCH(int, epid);
    QFETCH(QString, songName);

    Rig rig;
    rig.link.setShowChanges(true);
    rig.link.setUseCC(true); // for the marker events of sync()
    // The script covers the first request, which opens the song endpoint. The requests after it
    // get normal answers, so the test also shows that a failed song endpoint does not keep the
    // link from opening the bindings endpoint.
    rig.host.scriptReplies({reply});
    rig.host.setSongOpenData(data);
    QCoro::Task<> task = rig.link.connect();
    TRY_COMPARE(rig.host.requests().size(), qsizetype(1));
    // The time-out is 2000 ms: after 1999 the task still waits, and one more millisecond ends it.
    // The other replies, a wrong rid and broken JSON among them, must end the wait without any
    // move of the clock.
    if (reply == Reply::silent) {
        rig.clock.advance(1999);
        QVERIFY(!task.isReady());
        rig.clock.advance(1);
    }
    TRY_VERIFY(task.isReady());
    // Being connected and listening says nothing about the song endpoint: both hold in the rows
    // where opening it failed.
    QCOMPARE(rig.link.linkStatus(), ConnectionStatus::connected);
    QVERIFY(rig.link.listening());
    QCOMPARE(rig.link.songEndpointId(), epid);
    QCOMPARE(rig.link.songName(), songName);
    QCOMPARE(rig.link.bindingsEndpointId(), rig.host.bindingsEpid());

    // The host's song events are followed only on an open song endpoint.
    rig.host.pushCurrentStateChanged(QStringLiteral("Chorus"));
    rig.host.pushSongChanged();
    QVERIFY(rig.sync());
    // The state event brings no name, so the first entry uses the one remembered from the open
    // answer, for example "unknown song - Chorus", or " - Chorus" in the row without data. The
    // song event brings its own name, which gives the same second entry in each followed row.
    const QStringList followed{songName + QStringLiteral(" - Chorus"), QStringLiteral("Intro Song - Intro")};
    QCOMPARE(rig.songStates, epid == -1 ? QStringList() : followed);
}

void TestCantabileHelper::connectDisconnectReconnect_data()
{
    QTest::addColumn<bool>("showAlerts");
    QTest::newRow("alerts shown") << true;
    QTest::newRow("alerts off") << false;
}

void TestCantabileHelper::connectDisconnectReconnect()
{
    QFETCH(bool, showAlerts);
    Rig rig;
    rig.link.setShowAlerts(showAlerts);
    // The network status is -1 while closed, 0 while opening and 1 when open.
    QCOMPARE(rig.link.networkStatus(), -1);

    QVERIFY(rig.connectAndListen());
    QCOMPARE(rig.statuses, (Statuses{ConnectionStatus::connecting, ConnectionStatus::connected}));
    QCOMPARE(rig.link.networkStatus(), 1);
    QCOMPARE(rig.link.networkState(), 1);
    const QString url = QStringLiteral("ws://") + rig.host.hostAndPort() + QStringLiteral("/api/socket");
    QCOMPARE(rig.link.socketUrl(), url);
    QCOMPARE(rig.logs, (QStringList{QStringLiteral("Starting connection to Cantabile"),
                                    QStringLiteral("trying to connect to ") + url, QStringLiteral("Subscribing to connection"),
                                    QStringLiteral("successfully connected to Cantabile"),
                                    QStringLiteral("open Cantabile endpoints")}));
    // The flag holds back the alert callback alone; the log lines above are the same in both rows.
    QCOMPARE(rig.alerts, showAlerts ? QStringList{QStringLiteral("Connected to Cantabile")} : QStringList());

    // connect() while connected does nothing.
    QCoro::Task<> again = rig.link.connect();
    // A coroutine that returns at once is ready before the event loop has run. The two counts
    // below show that it neither reported a status nor opened a second connection.
    QVERIFY(again.isReady());
    QCOMPARE(rig.statuses.size(), 2);
    QCOMPARE(rig.host.connectionsAccepted(), 1);

    // Cleared so that the comparisons below see just what disconnect() reports.
    rig.statuses.clear();
    rig.logs.clear();
    QCoro::Task<> down = rig.link.disconnect();
    TRY_VERIFY(down.isReady());
    QCOMPARE(rig.statuses, (Statuses{ConnectionStatus::closing, ConnectionStatus::disconnected}));
    QCOMPARE(rig.logs.mid(0, 4), (QStringList{QStringLiteral("Starting disconnect"), QStringLiteral("Stopping listening"),
                                              QStringLiteral("close Cantabile endpoints"),
                                              QStringLiteral("disconnect: closing network")}));
    QVERIFY(rig.logs.contains(QStringLiteral("closing network connection")));
    // Here the link closes the socket itself. This must not be handled as a lost connection, and
    // automatic re-opening must be off afterwards, or the link would come back against the user's
    // wish.
    QVERIFY(!rig.logs.contains(QStringLiteral("Connection lost - reconnecting...")));
    QCOMPARE(rig.link.networkStatus(), -1);
    QVERIFY(!rig.link.autoReconnect());
    TRY_COMPARE(rig.host.openClients(), 0);

    // reconnect: disconnect, one second, connect.
    QVERIFY(rig.connectAndListen());
    rig.statuses.clear();
    QCoro::Task<> cycle = rig.link.reconnect();
    // The disconnect has to be complete before the clock moves, because the one-second pause
    // starts after it. At 999 ms no new status may have come; the last millisecond starts the
    // connect.
    TRY_COMPARE(rig.statuses, (Statuses{ConnectionStatus::closing, ConnectionStatus::disconnected}));
    rig.clock.advance(999);
    QCOMPARE(rig.statuses.size(), 2);
    rig.clock.advance(1);
    TRY_VERIFY(cycle.isReady());
    QCOMPARE(rig.statuses, (Statuses{ConnectionStatus::closing, ConnectionStatus::disconnected, ConnectionStatus::connecting,
                                     ConnectionStatus::connected}));
    // The first connect, the second one and the reconnect make one connection each; the call made
    // while connected added none.
    QCOMPARE(rig.host.connectionsAccepted(), 3);
}

void TestCantabileHelper::givesUpAfter60Ticks_data()
{
    QTest::addColumn<bool>("withUrl");
    QTest::newRow("nobody listens") << true;
    QTest::newRow("no address set") << false;
}

// Follows a failed connect to its end. The failure starts a timer that ticks every 2000 ms, the
// status stays at connecting for 60 ticks, and the tick after them gives up and stops the timer.
// The result must be the same whether connections are refused or there is no address to try.
void TestCantabileHelper::givesUpAfter60Ticks()
{
    QFETCH(bool, withUrl);
    ManualClock clock;
    CantabileHelper link(clock);
    link.setShowAlerts(true);
    if (withUrl)
        link.setURL(QStringLiteral("127.0.0.1:") + QString::number(closedPort()));
    Statuses statuses;
    QStringList logs;
    QStringList alerts;
    link.setConnectivityCallback([&](ConnectionStatus s) { statuses << s; });
    link.setLogCallback([&](const QString& t) { logs << t; });
    link.setAlertCallback([&](const QString& t) { alerts << t; });

    QCoro::Task<> task = link.connect();
    if (!task.isReady())
        clock.advance(2000); // the connect time-out; the loop has not run, so no refusal came first
    QVERIFY(task.isReady());
    // The second "connecting" marks the change from the failed first attempt to re-opening. It is
    // reported although the status value stays the same.
    QCOMPARE(statuses, (Statuses{ConnectionStatus::connecting, ConnectionStatus::connecting}));
    QCOMPARE(alerts, QStringList{QStringLiteral("No connection to Cantabile - will retry")});
    QVERIFY(logs.contains(QStringLiteral("retrying to re-open connection")));
    QVERIFY(link.reopenTimerActive());

    for (int tick = 1; tick <= 60; ++tick) {
        clock.advance(2000);
        // The count follows the ticks, not the attempts, so it also rises in the row without an
        // address.
        QCOMPARE(link.reopenAttempts(), tick);
        QCOMPARE(link.linkStatus(), ConnectionStatus::connecting);
    }
    // Counts the attempts by their log line. In the row without an address the single line comes
    // from connect() itself.
    const qsizetype attempts = logs.filter(QStringLiteral("trying to connect to")).size();
    // Without an address the ticks make no attempt; with one they keep trying.
    QVERIFY(withUrl ? attempts > 1 : attempts == 1);

    // Tick 61 goes over the limit. Giving up takes the same way down as a disconnect, so the last
    // two statuses are closing and disconnected.
    clock.advance(2000);
    TRY_COMPARE(link.linkStatus(), ConnectionStatus::disconnected);
    QCOMPARE(alerts.last(), QStringLiteral("Too many connection timeouts - giving up!"));
    QVERIFY(logs.contains(QStringLiteral("Too many connection timeouts - giving up!")));
    QCOMPARE(statuses.mid(statuses.size() - 2), (Statuses{ConnectionStatus::closing, ConnectionStatus::disconnected}));
    QVERIFY(!link.reopenTimerActive());
    // Ten more timer periods: a timer that still ran would raise the count. It stays at 61 because
    // the tick that gave up was counted too.
    clock.advance(20000);
    QCOMPARE(link.reopenAttempts(), 61);
}

void TestCantabileHelper::hangUp_data()
{
    QTest::addColumn<bool>("duringClose");
    QTest::newRow("while connected: re-opens") << false;
    QTest::newRow("while closing: stays down") << true;
}

void TestCantabileHelper::hangUp()
{
    QFETCH(bool, duringClose);
    Rig rig;
    rig.link.setShowAlerts(true);
    rig.link.setShowChanges(true);
    // A host that leaves close requests unanswered keeps disconnect() waiting, which gives the
    // second row the time to hang up in the middle of it.
    rig.host.setAnswerClose(false);
    QVERIFY(rig.connectAndListen());
    rig.statuses.clear();
    rig.alerts.clear();

    if (!duringClose) {
        rig.host.closeClients();
        TRY_COMPARE(rig.link.linkStatus(), ConnectionStatus::connecting);
        // Down without a callback for "disconnected", then re-opening.
        QCOMPARE(rig.statuses, Statuses{ConnectionStatus::connecting});
        QCOMPARE(rig.alerts, QStringList{QStringLiteral("Connection lost - reconnecting...")});
        QVERIFY(rig.logs.contains(QStringLiteral("Connection hang-up received")));
        QVERIFY(rig.link.reopenTimerActive());
        rig.host.setSongEpid(4); // the host hands out new endpoint ids
        // The first tick of the re-open timer is enough, since the host still accepts connections.
        rig.clock.advance(2000);
        TRY_COMPARE(rig.link.linkStatus(), ConnectionStatus::connected);
        // The timer has to stop on success, since it is the one that counts towards giving up.
        QVERIFY(!rig.link.reopenTimerActive());
        QVERIFY(rig.logs.contains(QStringLiteral("network successfully reconnected")));
        QVERIFY(rig.logs.contains(QStringLiteral("Successfully connected to Cantabile")));
        // The song endpoint is opened again on the new connection.
        TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/api/song/")).size(), 2);
        // Epid 4 in place of the first connection's 3 shows that the id was taken from the new
        // answer and not kept from before.
        TRY_COMPARE(rig.link.songEndpointId(), 4);
        QCOMPARE(rig.host.connectionsAccepted(), 2);
        return;
    }

    // The host hangs up while the link waits for the answer to its close request.
    QCoro::Task<> closing = rig.link.disconnect();
    // The status has changed by the time disconnect() first waits, so the hang-up below meets a
    // link that is already closing.
    QCOMPARE(rig.link.linkStatus(), ConnectionStatus::closing);
    TRY_COMPARE(rig.host.requests().size(), 2); // the open, then the close
    rig.host.closeClients();
    TRY_VERIFY(rig.logs.contains(QStringLiteral("Connection hang-up received")));
    rig.clock.advance(2000); // the close request's time-out
    TRY_VERIFY(closing.isReady());
    QCOMPARE(rig.statuses, (Statuses{ConnectionStatus::closing, ConnectionStatus::disconnected}));
    QVERIFY(!rig.alerts.contains(QStringLiteral("Connection lost - reconnecting...")));
    QVERIFY(!rig.link.reopenTimerActive());
    // This is long enough for five re-open ticks. Had the timer been started, the status would not
    // stay at disconnected.
    rig.clock.advance(10000);
    QCOMPARE(rig.host.connectionsAccepted(), 1);
    QCOMPARE(rig.link.linkStatus(), ConnectionStatus::disconnected);
}

// Each row sends one message and lists what it may cause; with both lists empty, the message must
// be ignored. Song events count with the song epid, invoked events with the bindings epid. An
// invoked event also needs a whole number of 0 or more as its value, and either controller 6 or
// the id of the link's own watch. A controller other than 6 rules the event out even when the
// watch id is right.
void TestCantabileHelper::events_data()
{
    QTest::addColumn<QString>("message"); // %1 song epid, %2 bindings epid, %3 the watch's id
    QTest::addColumn<QStringList>("songStates");
    QTest::addColumn<QList<int>>("controls");

    const QStringList none;
    const QList<int> noControls;
    QTest::newRow("song changed") << QStringLiteral(R"({"epid":%1,"eventName":"songChanged","data":{"name":"Blue","currentState":"Verse"}})")
                                  << QStringList{QStringLiteral("Blue - Verse")} << noControls;
    QTest::newRow("song changed, no name")
        << QStringLiteral(R"({"epid":%1,"eventName":"songChanged","data":{"currentState":"Verse"}})")
        << QStringList{QStringLiteral("- none - - Verse")} << noControls;
    // A number or null counts as missing, just like an absent field. Both fields then read "- none
    // -", and with " - " between them this gives "- none - - - none -".
    QTest::newRow("song changed, name not text")
        << QStringLiteral(R"({"epid":%1,"eventName":"songChanged","data":{"name":12,"currentState":null}})")
        << QStringList{QStringLiteral("- none - - - none -")} << noControls;
    QTest::newRow("song changed, other epid")
        << QStringLiteral(R"({"epid":99,"eventName":"songChanged","data":{"name":"Blue","currentState":"Verse"}})") << none << noControls;
    QTest::newRow("song changed, epid missing")
        << QStringLiteral(R"({"eventName":"songChanged","data":{"name":"Blue","currentState":"Verse"}})") << none << noControls;
    QTest::newRow("song changed, no data") << QStringLiteral(R"({"epid":%1,"eventName":"songChanged"})") << none << noControls;
    QTest::newRow("song changed, data not an object")
        << QStringLiteral(R"({"epid":%1,"eventName":"songChanged","data":"Blue"})") << none << noControls;
    // This event carries the state alone; the name in front is the one remembered from opening the
    // endpoint.
    QTest::newRow("state changed") << QStringLiteral(R"({"epid":%1,"eventName":"currentStateChanged","data":{"currentState":"Chorus"}})")
                                   << QStringList{QStringLiteral("Intro Song - Chorus")} << noControls;
    QTest::newRow("state changed, no state") << QStringLiteral(R"({"epid":%1,"eventName":"currentStateChanged","data":{}})")
                                             << QStringList{QStringLiteral("Intro Song - - none -")} << noControls;
    QTest::newRow("state changed, bindings epid")
        << QStringLiteral(R"({"epid":%2,"eventName":"currentStateChanged","data":{"currentState":"Chorus"}})") << none << noControls;
    QTest::newRow("invoked cc6") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":6,"value":3}})") << none
                                 << QList<int>{3};
    // 0 is a real controller value and must be passed on, not dropped as if no value had come.
    QTest::newRow("invoked cc6 value 0") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":6,"value":0}})")
                                         << none << QList<int>{0};
    QTest::newRow("invoked cc7") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":7,"value":3}})") << none
                                 << noControls;
    QTest::newRow("invoked value -1") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":6,"value":-1}})")
                                      << none << noControls;
    QTest::newRow("invoked value missing") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":6}})") << none
                                           << noControls;
    QTest::newRow("invoked value text") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":6,"value":"3"}})")
                                        << none << noControls;
    QTest::newRow("invoked value fraction")
        << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"controller":6,"value":2.5}})") << none << noControls;
    // The host's documented shape names the watch, not the controller.
    QTest::newRow("invoked, our watch") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":%3,"value":3}})")
                                        << none << QList<int>{3};
    QTest::newRow("invoked, our watch, value 0")
        << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":%3,"value":0}})") << none << QList<int>{0};
    QTest::newRow("invoked, our watch, controller 6")
        << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":%3,"controller":6,"value":3}})") << none
        << QList<int>{3};
    QTest::newRow("invoked, our watch, controller 7")
        << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":%3,"controller":7,"value":3}})") << none
        << noControls;
    QTest::newRow("invoked, our watch, value null")
        << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":%3,"value":null}})") << none << noControls;
    QTest::newRow("invoked, another watch") << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":99,"value":3}})")
                                            << none << noControls;
    // The quotes turn the id into text, "21" where the number 21 is expected, and text does not
    // match.
    QTest::newRow("invoked, watch id as text")
        << QStringLiteral(R"({"epid":%2,"eventName":"invoked","data":{"watchId":"%3","value":3}})") << none << noControls;
    QTest::newRow("invoked, our watch, song epid")
        << QStringLiteral(R"({"epid":%1,"eventName":"invoked","data":{"watchId":%3,"value":3}})") << none << noControls;
    QTest::newRow("invoked, song epid") << QStringLiteral(R"({"epid":%1,"eventName":"invoked","data":{"controller":6,"value":3}})")
                                        << none << noControls;
    QTest::newRow("current song changed") << QStringLiteral(R"({"epid":%1,"eventName":"currentSongChanged","data":{"name":"X"}})")
                                          << none << noControls;
    QTest::newRow("unknown event") << QStringLiteral(R"({"epid":%1,"eventName":"nameChanged","data":{"name":"X"}})") << none
                                   << noControls;
    QTest::newRow("event name not text") << QStringLiteral(R"({"epid":%1,"eventName":5,"data":{}})") << none << noControls;
    QTest::newRow("not JSON") << QStringLiteral(R"({"epid":%1,"eventName":"songChanged","data":{"name":)") << none << noControls;
    QTest::newRow("JSON array") << QStringLiteral(R"([{"epid":%1,"eventName":"songChanged"}])") << none << noControls;
    QTest::newRow("empty text") << QString() << none << noControls;
}

void TestCantabileHelper::events()
{
    QFETCH(QString, message);
    QFETCH(QStringList, songStates);
    QFETCH(QList<int>, controls);

    Rig rig;
    rig.link.setShowChanges(true);
    rig.link.setUseCC(true);
    // Set before connecting, because the link learns the id from the host's answer to its watch
    // request. The value differs from the 99 that stands for another watch in the rows.
    rig.host.setWatchId(21);
    QVERIFY(rig.connectAndListen());
    QCOMPARE(rig.link.songEndpointId(), rig.host.songEpid());
    QCOMPARE(rig.link.bindingsEndpointId(), rig.host.bindingsEpid());
    QCOMPARE(rig.link.watchId(), 21);
    const qsizetype requestsBefore = rig.host.requests().size();

    // replace() is used because arg() fills the lowest-numbered marker that is left: in a row with
    // %2 but no %1, the first arg() would put the song epid where the bindings epid belongs.
    message.replace(QLatin1String("%1"), QString::number(rig.host.songEpid()));
    message.replace(QLatin1String("%2"), QString::number(rig.host.bindingsEpid()));
    message.replace(QLatin1String("%3"), QString::number(rig.host.watchId()));
    rig.host.sendText(message);
    // The marker gives the empty lists their meaning: without it the comparisons could run before
    // the message had arrived, and a row that expects nothing would pass for the wrong reason.
    QVERIFY(rig.sync());
    QCOMPARE(rig.songStates, songStates);
    QCOMPARE(rig.controls, controls);
    QVERIFY(rig.programs.isEmpty());
    // changeSongs is off: a song change is only reported, no current-song request goes out.
    QCOMPARE(rig.host.requests().size(), requestsBefore);
    QCOMPARE(rig.link.linkStatus(), ConnectionStatus::connected);
}

void TestCantabileHelper::songChangeLooksUpProgram_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("hostProgram");
    QTest::addColumn<QList<int>>("programs");
    QTest::addColumn<QString>("pcLog"); // "" for none

    // 16384 + 256 + 9 = 16649, the number in the log text below. The banks must survive the
    // look-up, so the value may not be cut down to a plain program number.
    const int banked = 1 * 16384 + 2 * 128 + 9;
    QTest::newRow("answered") << Reply::normal << banked << QList<int>{banked} << QStringLiteral("song change PC = 16649");
    QTest::newRow("program 0") << Reply::normal << 0 << QList<int>{0} << QStringLiteral("song change PC = 0");
    // The -1 is still logged, but no program change is reported for it.
    QTest::newRow("not in the set list") << Reply::normal << -1 << QList<int>() << QStringLiteral("song change PC = -1");
    // From here on the host has a valid program, but the answer is unusable or never comes. Then
    // there is neither a log line nor a program.
    QTest::newRow("other status") << Reply::otherStatus << banked << QList<int>() << QString();
    QTest::newRow("other rid") << Reply::otherRid << banked << QList<int>() << QString();
    QTest::newRow("not JSON") << Reply::invalidJson << banked << QList<int>() << QString();
    QTest::newRow("no answer") << Reply::silent << banked << QList<int>() << QString();
}

// Follows a song change from the event to the program callback. The link reports the new state
// from the event itself, then asks the host for the current song and passes on the program from
// that answer.
void TestCantabileHelper::songChangeLooksUpProgram()
{
    QFETCH(Reply, reply);
    QFETCH(int, hostProgram);
    QFETCH(QList<int>, programs);
    QFETCH(QString, pcLog);

    Rig rig;
    rig.link.setChangeSongs(true);
    QVERIFY(rig.connectAndListen());
    rig.host.setCurrentSong(QStringLiteral("Second Song"), hostProgram, QStringLiteral("Verse"));
    rig.host.scriptReplies({reply});
    // Cleared so that the first two log lines compared below belong to this song change.
    rig.logs.clear();

    rig.host.pushSongChanged();
    TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/currentSong")).size(), 1);
    const auto request = rig.host.requestsTo(QStringLiteral("/currentSong")).first();
    // The expected text is built with the rid that the host received, so the test does not depend
    // on how many requests went out before.
    QCOMPARE(request.text, cantabile_wire::currentSongRequest(request.rid));
    if (reply == Reply::silent) {
        rig.clock.advance(1999);
        QVERIFY(rig.link.responsePending());
        rig.clock.advance(1); // the time-out resumes the request and ends the handling
    } else {
        TRY_VERIFY(!rig.link.responsePending());
        // responsePending() already turns false when the answer comes in, before the waiting
        // coroutine has gone on. Without this step the checks of the log and the programs could
        // run too early.
        QCoreApplication::sendPostedEvents(); // the waiting request resumes from the loop
    }
    // State and name come from the event, so they are the same in the rows where the look-up
    // fails.
    QCOMPARE(rig.songStates, QStringList{QStringLiteral("Second Song - Verse")});
    QCOMPARE(rig.link.songName(), QStringLiteral("Second Song"));
    QCOMPARE(rig.logs.mid(0, 2), (QStringList{QStringLiteral("Song change event received - Second Song - Verse"),
                                              QStringLiteral("now getting PC information...")}));
    QCOMPARE(rig.logs.filter(QStringLiteral("song change PC")), pcLog.isEmpty() ? QStringList() : QStringList{pcLog});
    QCOMPARE(rig.programs, programs);
}

void TestCantabileHelper::lateAnswerIsDroppedButEventsAreNot()
{
    Rig rig;
    rig.link.setShowChanges(true);
    QVERIFY(rig.connectAndListen());

    rig.host.scriptReplies({Reply::late});
    QCoro::Task<> load = rig.link.loadSong(300);
    TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/loadSongByProgram")).size(), 1);
    QCOMPARE(rig.host.requestsTo(QStringLiteral("/loadSongByProgram")).first().program, 300);
    rig.clock.advance(1999);
    QVERIFY(!load.isReady());
    rig.clock.advance(1);
    TRY_VERIFY(load.isReady());
    // The time-out has ended the caller's wait, but the answer is still outstanding and the
    // request goes on counting as pending until it arrives.
    QVERIFY(rig.link.responsePending());

    // An event never answers a request: it is reported, and the late answer is still awaited.
    rig.host.pushCurrentStateChanged(QStringLiteral("Outro"));
    TRY_COMPARE(rig.songStates, QStringList{QStringLiteral("Intro Song - Outro")});
    QVERIFY(rig.link.responsePending());
    // The late answer arrives and is dropped; the link goes on.
    rig.host.sendHeldAnswers();
    TRY_VERIFY(!rig.link.responsePending());
    rig.host.pushCurrentStateChanged(QStringLiteral("Bridge"));
    TRY_COMPARE(rig.songStates, (QStringList{QStringLiteral("Intro Song - Outro"), QStringLiteral("Intro Song - Bridge")}));
    QCOMPARE(rig.link.linkStatus(), ConnectionStatus::connected);
}

void TestCantabileHelper::pedalPressWhileARequestWaits()
{
    Rig rig;
    rig.link.setUseCC(true);
    QVERIFY(rig.connectAndListen());

    // The host is slow to answer a load; a pedal press comes in before the answer.
    rig.host.scriptReplies({Reply::late});
    QCoro::Task<> load = rig.link.loadSong(12);
    TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/loadSongByProgram")).size(), 1);
    // The press arrives between a request and its answer, so the link has to tell an event from an
    // answer while it waits.
    rig.host.pushInvokedWatch(5);
    TRY_COMPARE(rig.controls, QList<int>{5});
    QVERIFY(rig.link.responsePending());
    // Had the press been taken for the answer, the load would be finished by now.
    QVERIFY(!load.isReady());
    // The answer then ends the wait, without any time-out.
    rig.host.sendHeldAnswers();
    TRY_VERIFY(load.isReady());
    QVERIFY(!rig.link.responsePending());
}

void TestCantabileHelper::songChangesInARow()
{
    Rig rig;
    rig.link.setChangeSongs(true);
    QVERIFY(rig.connectAndListen());
    rig.host.setCurrentSong(QStringLiteral("Second Song"), 21, QStringLiteral("Verse"));

    // Two song changes close together: the second comes while the first's look-up waits,
    // and the answers come late, oldest first. Each answer goes to its own request.
    rig.host.scriptReplies({Reply::late, Reply::late});
    rig.host.pushSongChanged();
    // The first look-up must have reached the host before the song is changed. Its held answer
    // then carries program 21, and the second one carries 22.
    TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/currentSong")).size(), 1);
    rig.host.setCurrentSong(QStringLiteral("Third Song"), 22, QStringLiteral("Intro"));
    rig.host.pushSongChanged();
    TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/currentSong")).size(), 2);
    // Both states are reported while both answers are still held back, since the report needs
    // nothing but the event.
    QCOMPARE(rig.songStates, (QStringList{QStringLiteral("Second Song - Verse"), QStringLiteral("Third Song - Intro")}));
    rig.host.sendHeldAnswers();
    // With two look-ups waiting at once, a link that remembered just the latest request would lose
    // the 21.
    TRY_COMPARE(rig.programs, (QList<int>{21, 22}));
    QVERIFY(!rig.link.responsePending());
    QCOMPARE(rig.link.songName(), QStringLiteral("Third Song"));
}

void TestCantabileHelper::subscribeToCC6_data()
{
    QTest::addColumn<bool>("bindings");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("result");

    QTest::newRow("accepted") << true << Reply::normal << 1;
    QTest::newRow("other status") << true << Reply::otherStatus << -1;
    QTest::newRow("other rid") << true << Reply::otherRid << -1;
    QTest::newRow("not JSON") << true << Reply::invalidJson << -1;
    QTest::newRow("no bindings endpoint") << false << Reply::normal << -1;
}

void TestCantabileHelper::subscribeToCC6()
{
    QFETCH(bool, bindings);
    QFETCH(Reply, reply);
    QFETCH(int, result);

    Rig rig;
    rig.link.setUseCC(bindings);
    QVERIFY(rig.connectAndListen());
    QCOMPARE(rig.link.bindingsEndpointId(), bindings ? rig.host.bindingsEpid() : -1);
    const int rid = rig.link.nextRequestId();
    const qsizetype before = rig.host.requests().size();

    // Scripted after connecting, so that the reply meets the call below and not the watch request
    // that went out while connecting.
    rig.host.scriptReplies({reply});
    // 0 is neither of the two possible results, so a result that was never stored would show.
    int answer = 0;
    // The lambda is a coroutine with captures. These live in the lambda object and not in the
    // coroutine's frame, so it is kept in a named variable that outlives the task; calling a
    // temporary lambda would leave the captures dangling after the first suspension.
    auto subscribe = [&]() -> QCoro::Task<> { answer = co_await rig.link.subscribeToCC6(); };
    QCoro::Task<> task = subscribe();
    TRY_VERIFY(task.isReady());
    QCOMPARE(answer, result);
    QCOMPARE(rig.link.nextRequestId(), rid + 1); // a rid is drawn in any case
    // Without a bindings endpoint there is no epid to send the watch to: the id is used up, but no
    // request goes out.
    QCOMPARE(rig.host.requests().size(), before + (bindings ? 1 : 0));
    // Only an accepted watch makes the host's events of that watch count as controller 6.
    QCOMPARE(rig.link.watchId(), result == 1 ? rig.host.watchId() : -1);
    // The marker of sync() needs the bindings endpoint, so the row without one ends here.
    if (!bindings)
        return;
    // Two presses with neighbouring watch ids: 9 belongs to the accepted watch and counts, 10
    // belongs to another one and must not. After a refusal neither counts.
    rig.host.pushInvokedWatch(9);
    rig.host.pushInvokedWatch(10, rig.host.watchId() + 1);
    QVERIFY(rig.sync());
    QCOMPARE(rig.controls, result == 1 ? QList<int>{9} : QList<int>());
}

void TestCantabileHelper::recoversFromBrokenConnection_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::newRow("drop in the middle of a request") << QStringLiteral("drop");
    QTest::newRow("oversized message") << QStringLiteral("oversized");
}

// Breaks the connection in one of two ways and expects the same recovery: the link re-opens, takes
// the new song epid and follows song changes again.
void TestCantabileHelper::recoversFromBrokenConnection()
{
    QFETCH(QString, breakage);
    Rig rig;
    rig.link.setChangeSongs(true);
    QVERIFY(rig.connectAndListen());
    rig.host.setCurrentSong(QStringLiteral("Second Song"), 21, QStringLiteral("Verse"));

    if (breakage == QLatin1String("drop")) {
        rig.host.scriptReplies({Reply::drop});
        rig.host.pushSongChanged();
        TRY_COMPARE(rig.host.requestsTo(QStringLiteral("/currentSong")).size(), 1);
    } else {
        // 16 characters over the limit. An 'x' takes one byte in UTF-8, so the message is too long
        // whether characters or bytes are counted.
        rig.host.sendText(QString(int(CantabileHelper::kMaxIncomingMessageSize) + 16, u'x'));
    }
    TRY_COMPARE(rig.link.linkStatus(), ConnectionStatus::connecting);
    QVERIFY(rig.programs.isEmpty());

    rig.host.setSongEpid(4); // the host hands out new endpoint ids
    rig.clock.advance(2000); // request time-out and the first re-open tick
    TRY_COMPARE(rig.link.linkStatus(), ConnectionStatus::connected);
    TRY_COMPARE(rig.link.songEndpointId(), 4);

    rig.host.setCurrentSong(QStringLiteral("Third Song"), 22, QStringLiteral("Intro"));
    rig.host.pushSongChanged();
    // The new look-up gives 22 and nothing stands before it: the request that was cut off in the
    // "drop" row must not deliver its 21 afterwards.
    TRY_COMPARE(rig.programs, QList<int>{22});
    QCOMPARE(rig.songStates.last(), QStringLiteral("Third Song - Intro"));
}

// Calls disconnect() while connect() is still waiting for the handshake. When the interrupted
// connect ends, it must neither report another status nor start the re-open timer, or the link
// would come back after the user has closed it.
void TestCantabileHelper::disconnectWhileOpeningStaysDisconnected()
{
    // A host that accepts TCP but never completes the WebSocket handshake.
    QTcpServer mute;
    QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
    ManualClock clock;
    CantabileHelper link(clock);
    link.setURL(QStringLiteral("127.0.0.1:") + QString::number(mute.serverPort()));
    Statuses statuses;
    link.setConnectivityCallback([&](ConnectionStatus s) { statuses << s; });

    QCoro::Task<> opening = link.connect();
    // Once the server holds a pending TCP connection, the link is past the TCP stage but gets no
    // handshake, which keeps the network status at 0.
    TRY_VERIFY(mute.hasPendingConnections());
    QCOMPARE(link.networkStatus(), 0);
    // connect() while connecting does nothing.
    QCoro::Task<> again = link.connect();
    QVERIFY(again.isReady());
    QCOMPARE(statuses, Statuses{ConnectionStatus::connecting});
    QCoro::Task<> closing = link.disconnect();
    TRY_VERIFY(closing.isReady());
    // Lets the connect time-out pass in case the interrupted attempt is still waiting for it. This
    // is the moment at which re-opening could start by mistake.
    clock.advance(2000);
    TRY_VERIFY(opening.isReady());
    QCOMPARE(statuses, (Statuses{ConnectionStatus::connecting, ConnectionStatus::closing, ConnectionStatus::disconnected}));
    QVERIFY(!link.reopenTimerActive());
    QCOMPARE(link.networkStatus(), -1);
}

void TestCantabileHelper::keepAlive_data()
{
    QTest::addColumn<bool>("pongsFromSecondTick"); // the host's pongs may arrive from then on
    QTest::addColumn<int>("seconds");
    QTest::addColumn<ConnectionStatus>("status");

    // A host busy loading a song answers the first ping more than a second late.
    QTest::newRow("one late pong, then on time") << true << 10 << ConnectionStatus::connected;
    QTest::newRow("no pong for 4 s") << false << 4 << ConnectionStatus::connected;
    // The first ping goes out after one second, so five seconds on the clock are four seconds
    // without its pong. The row above stops one second short of that limit.
    QTest::newRow("no pong for 5 s: gone") << false << 5 << ConnectionStatus::connecting;
}

void TestCantabileHelper::keepAlive()
{
    QFETCH(bool, pongsFromSecondTick);
    QFETCH(int, seconds);
    QFETCH(ConnectionStatus, status);

    Rig rig;
    // Turns the pings back on, which Rig had switched off. The interval equals the one-second
    // steps below, so each step brings one ping tick.
    rig.link.setPingInterval(1000ms);
    QVERIFY(rig.connectAndListen());
    // The clock moves while the event loop does not run, so no pong can arrive unless the
    // test waits for it.
    for (int second = 1; second <= seconds; ++second) {
        rig.clock.advance(1000);
        if (second == 1)
            QVERIFY(rig.link.awaitingPong());
        // From the second step on, the loop runs until the pong is in. The first pong therefore
        // arrives after the second tick, which is late but must still keep the connection.
        if (pongsFromSecondTick && second >= 2)
            TRY_VERIFY(!rig.link.awaitingPong());
    }
    TRY_COMPARE(rig.link.linkStatus(), status);
    QCOMPARE(rig.logs.contains(QStringLiteral("no answer to keep-alive ping")), status != ConnectionStatus::connected);
    // This holds for the lost connection too: re-opening waits for a tick of its timer, and the
    // clock has stopped.
    QCOMPARE(rig.host.connectionsAccepted(), 1);
}

void TestCantabileHelper::reconnectDoesNotWaitForCloseAnswers_data()
{
    QTest::addColumn<bool>("answerClose");
    QTest::newRow("host answers closes") << true;
    QTest::newRow("host stays silent (as documented)") << false;
}

// Limits how long a silent host can hold up a reconnect. The closes go out one after the other,
// and each waits for its answer for kCloseAnswerTimeout at the longest, so the test lets that time
// pass once for each endpoint.
void TestCantabileHelper::reconnectDoesNotWaitForCloseAnswers()
{
    QFETCH(bool, answerClose);
    Rig rig;
    rig.link.setShowChanges(true);
    rig.link.setUseCC(true);
    rig.host.setAnswerClose(answerClose);
    QVERIFY(rig.connectAndListen());
    const qsizetype before = rig.host.requests().size();
    rig.statuses.clear();

    QCoro::Task<> cycle = rig.link.reconnect();
    TRY_COMPARE(rig.host.requests().size(), before + 1); // the song endpoint's close
    rig.clock.advance(CantabileHelper::kCloseAnswerTimeout.count());
    TRY_COMPARE(rig.host.requests().size(), before + 2); // the bindings endpoint's close
    rig.clock.advance(CantabileHelper::kCloseAnswerTimeout.count());
    TRY_COMPARE(rig.statuses, (Statuses{ConnectionStatus::closing, ConnectionStatus::disconnected}));
    // Song, bindings and watch took rids 1 to 3, so the closes carry 4 and 5, the song endpoint
    // first.
    QCOMPARE(rig.host.requests().at(before).text, cantabile_wire::closeEndpointRequest(rig.host.songEpid(), int(before) + 1));
    QCOMPARE(rig.host.requests().at(before + 1).text,
             cantabile_wire::closeEndpointRequest(rig.host.bindingsEpid(), int(before) + 2));
    // Then only the one-second pause of a reconnect.
    rig.clock.advance(1000);
    TRY_VERIFY(cycle.isReady());
    QCOMPARE(rig.link.linkStatus(), ConnectionStatus::connected);
    // Closes left unanswered on the old connection must not stay behind as pending requests on the
    // new one.
    QVERIFY(!rig.link.responsePending());
    QCOMPARE(rig.host.connectionsAccepted(), 2);
}

void TestCantabileHelper::destroyedWhileWaiting()
{
    // The link goes away (end of the program) while a request and a re-open wait: the waits
    // end at once, without a time-out (the clock may go with the link), and touch nothing of it.
    ManualClock clock;
    CantabileStandIn host;
    // A silent host keeps connect() waiting for the answer to its song endpoint request, and
    // loadSong() has no answer to end its wait either.
    host.setDefaultReply(Reply::silent);
    // Held by pointer so that the link can be destroyed in the middle of the test while the clock,
    // the host and both tasks live on.
    auto link = std::make_unique<CantabileHelper>(clock);
    link->setPingInterval(0ms);
    link->setURL(host.hostAndPort());
    link->setShowChanges(true);
    QCoro::Task<> opening = link->connect();
    TRY_COMPARE(host.requests().size(), qsizetype(1));
    QCoro::Task<> loading = link->loadSong(5);
    // Both coroutines are suspended inside the link at this point. The clock is not advanced
    // afterwards, so no time-out can finish them: they become ready only if the destruction itself
    // ends their waits.
    link.reset();
    TRY_VERIFY(opening.isReady());
    TRY_VERIFY(loading.isReady());
    // The socket goes down with the link, so the host must end up without a client.
    TRY_COMPARE(host.openClients(), 0);
}

TAVRINE_TEST_GUILESS_MAIN(TestCantabileHelper)
#include "tst_cantabile_helper.moc"
