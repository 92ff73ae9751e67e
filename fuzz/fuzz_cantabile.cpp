// Messages from the Cantabile host, sent over a real WebSocket on 127.0.0.1 by the host
// stand-in to a connected link with every event it can use switched on. "%1", "%2" and
// "%3" in the text become the song endpoint, the bindings endpoint and the watch id, so
// the fuzzer can reach the events the link listens to. After each message a marker event
// proves the link still reads; a link that has dropped the connection is made anew.
#include "core/links/cantabile_helper.h"
#include "support/cantabile_stand_in.h"
#include "support/fuzz_support.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace tavrine;
using namespace std::chrono_literals;

namespace {

struct Rig {
    test::ManualClock clock;
    test::CantabileStandIn host;
    CantabileHelper link{clock};
    QList<int> controls;

    Rig()
    {
        link.setPingInterval(0ms);
        link.setURL(host.hostAndPort());
        link.setChangeSongs(true);
        link.setShowChanges(true);
        link.setUseCC(true);
        link.setShowAlerts(true);
        link.setConnectivityCallback([](ConnectionStatus) {});
        link.setLogCallback([](const QString&) {});
        link.setAlertCallback([](const QString&) {});
        link.setSongStateCallback([](const QString&) {});
        link.setProgramChangeCallback([](int) {});
        link.setControlChangeCallback([this](int value) { controls << value; });
        host.setWatchId(21);
    }

    bool connect()
    {
        QCoro::Task<> task = link.connect();
        return QTest::qWaitFor([&] { return task.isReady(); }, 5000) && link.linkStatus() == ConnectionStatus::connected;
    }

    // Once the marker is seen, the message before it has been read and handled.
    bool sync()
    {
        controls.clear();
        host.pushInvoked(6, 127);
        return QTest::qWaitFor([&] { return controls.contains(127); }, 2000);
    }
};

std::unique_ptr<Rig> rig;

// A link that goes ends its waiting requests through the event loop: let them finish, so
// nothing of the old link is left when the next one starts or the run ends.
void dropRig()
{
    rig.reset();
    QCoreApplication::sendPostedEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::core);
    std::atexit(dropRig);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!rig) {
        rig = std::make_unique<Rig>();
        if (!rig->connect())
            std::abort(); // no link to the stand-in on loopback: the run would test nothing
    }
    QString message = QString::fromUtf8(fuzz::bytesOf(data, size));
    message.replace(QLatin1String("%1"), QString::number(rig->host.songEpid()));
    message.replace(QLatin1String("%2"), QString::number(rig->host.bindingsEpid()));
    message.replace(QLatin1String("%3"), QString::number(rig->host.watchId()));
    rig->host.sendText(message);
    if (!rig->sync()) {
        // A message may end the link as a host's close would; the next input starts anew.
        dropRig();
    }
    return 0;
}
