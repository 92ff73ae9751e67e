// A TL Connect link in a process of its own, announced and found through the real
// discovery service: the far end of the integration test, and a hand tool for trying a link.
//
//   tl_connect_peer master NAME [PORT]  serves on PORT (default: any free one), prints
//                                       "port N" and "clients N"; reads "song TEXT",
//                                       "command TEXT" and "quit" lines from stdin.
//   tl_connect_peer slave NAME          looks for NAME; prints "status N", "song TEXT"
//                                       and "command TEXT".
// Both end when stdin closes.

#include "backends/service_discovery_avahi.h"
#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "core/util/clock.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace tavrine;

namespace {

void say(const QString& line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("master") && args[1] != QLatin1String("slave"))) {
        std::fprintf(stderr, "usage: tl_connect_peer master|slave NAME [PORT]\n");
        return 2;
    }
    const bool master = args[1] == QLatin1String("master");

    PlatformRegistry platform;
    platform.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                             std::make_unique<AvahiServiceDiscovery>());
    SystemClock clock;
    TLConnectHelper link(clock, platform);
    link.setServerPort(args.size() > 3 ? args[3].toInt() : 0);
    link.setLogCallback([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    link.setSongLoadCallback([](const QString& text) { say(QStringLiteral("song ") + text); });
    link.setCommandCallback([](const QString& text) { say(QStringLiteral("command ") + text); });
    link.setConnectivityCallback(
        [](ConnectionStatus status) { say(QStringLiteral("status ") + QString::number(int(status))); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        static QByteArray pending;
        pending.append(buffer, size);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith(QLatin1String("song ")))
                link.sendSongChange(line.mid(5));
            else if (line.startsWith(QLatin1String("command ")))
                link.sendCommand(line.mid(8));
            else if (line == QLatin1String("quit"))
                app.quit();
        }
    });

    int clients = 0;
    if (master) {
        link.startServer(args[2]);
        if (link.serverStatus() != ConnectionStatus::connected)
            return 1;
        say(QStringLiteral("port ") + QString::number(link.listeningPort()));
        // The client count has no signal of its own: look at it with every log line.
        link.setLogCallback([&](const QString& text) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            QMetaObject::invokeMethod(
                &app,
                [&] {
                    if (link.clientCount() != clients) {
                        clients = link.clientCount();
                        say(QStringLiteral("clients ") + QString::number(clients));
                    }
                },
                Qt::QueuedConnection);
        });
    } else {
        link.setNoTimeOut(true);
        link.startClient(args[2]);
    }
    const int result = app.exec();
    if (master)
        link.stopServer();
    else
        link.stopClient();
    return result;
}
