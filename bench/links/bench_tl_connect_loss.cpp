// How long a TL Connect slave takes to notice that its master is gone, on real TCP with real
// timers:
//  - BM_SlaveNoticesVanishedMaster: the master's network disappears without a word (power
//    loss, a dropped Wi-Fi); measured from that moment to the slave reporting the loss. The
//    program runs in a network namespace of its own and takes its loopback interface down,
//    so no packet of either side gets through any more and nothing outside is touched.
//  - BM_SlaveFollowsMasterElsewhere: a vanished master comes back on another port and is
//    announced; measured from the announcement to the slave connected to the new place.
// Figures are given next to the budget they should meet: the keep-alive's detection time and
// the slave's connect interval.
#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "core/util/clock.h"
#include "support/fake_service_discovery.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tavrine;
using Steady = std::chrono::steady_clock;

namespace {

bool g_privateNetwork = false;

bool writeFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

bool setLoopback(bool up)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags = short(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return ok;
}

// A network namespace of the program's own, with its loopback up; a user namespace grants
// the right to make one where the caller has no such right itself. Called before any thread.
bool enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
            || !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return false;
    }
    return setLoopback(true);
}

// A master (the link itself) and a slave sharing one imaginary discovery network.
struct Pair {
    SystemClock clock;
    PlatformRegistry platform;
    test::FakeServiceDiscovery* discovery = nullptr;
    std::unique_ptr<TLConnectHelper> master;
    std::unique_ptr<TLConnectHelper> slave;
    Steady::time_point lostAt{};
    Steady::time_point connectedAt{};

    Pair()
    {
        auto fake = std::make_unique<test::FakeServiceDiscovery>();
        discovery = fake.get();
        platform.registerService(QString::fromLatin1(platform_names::kServiceDiscovery), std::move(fake));
        master = std::make_unique<TLConnectHelper>(clock, platform);
        master->setServerPort(0);
        slave = std::make_unique<TLConnectHelper>(clock, platform);
        slave->setNoTimeOut(true);
        slave->setConnectivityCallback([this](ConnectionStatus status) {
            if (status == ConnectionStatus::connecting)
                lostAt = Steady::now();
            else if (status == ConnectionStatus::connected)
                connectedAt = Steady::now();
        });
    }
    ~Pair()
    {
        slave.reset();
        master.reset();
    }
    bool connect()
    {
        master->startServer(QStringLiteral("Bench"));
        slave->startClient(QStringLiteral("Bench"));
        return QTest::qWaitFor([&] { return slave->clientStatus() == ConnectionStatus::connected && master->clientCount() == 1; },
                               10000);
    }
};

double seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

// One iteration's time, added to the run's total.
void record(benchmark::State& state, double took, double& total)
{
    state.SetIterationTime(took);
    total += took;
}

// The mean of the run next to the figure it should meet, and their ratio.
void reportMean(benchmark::State& state, double total, const char* meanName, const char* budgetName, double budget,
                const char* ratioName)
{
    const double mean = total / double(state.iterations());
    state.counters[meanName] = mean;
    state.counters[budgetName] = budget;
    state.counters[ratioName] = mean / budget;
}

void BM_SlaveNoticesVanishedMaster(benchmark::State& state)
{
    if (!g_privateNetwork) {
        state.SkipWithError("no network namespace of its own: cannot take a network away safely");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        Pair pair;
        if (!pair.connect()) {
            state.SkipWithError("slave did not connect");
            return;
        }
        // Some traffic first, as on stage; then the master's network is gone.
        QStringList songs;
        pair.slave->setSongLoadCallback([&](const QString& song) { songs << song; });
        pair.master->sendSongChange(QStringLiteral("Last Song.txt"));
        if (!QTest::qWaitFor([&] { return !songs.isEmpty(); }, 5000)) {
            state.SkipWithError("the song change did not arrive");
            return;
        }
        pair.lostAt = {};
        if (!setLoopback(false)) {
            state.SkipWithError("cannot take the loopback interface down");
            return;
        }
        const Steady::time_point gone = Steady::now();
        const bool noticed = QTest::qWaitFor([&] { return pair.lostAt != Steady::time_point{}; }, 60000);
        setLoopback(true);
        if (!noticed) {
            state.SkipWithError("the slave did not notice within a minute");
            return;
        }
        record(state, seconds(pair.lostAt - gone), total);
    }
    reportMean(state, total, "notice_s", "keepalive_budget_s",
               double(TLConnectHelper::kMasterKeepAlive.detectionTime().count()), "notice_per_budget");
}

void BM_SlaveFollowsMasterElsewhere(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        Pair pair;
        // The first master: a plain server announced by hand, so that it can vanish the way a
        // powered-off device does: no longer listening, no goodbye, its connection still open
        // as far as the slave can tell.
        QTcpServer first;
        QTcpSocket* firstPeer = nullptr;
        first.listen(QHostAddress::LocalHost);
        QObject::connect(&first, &QTcpServer::newConnection, &first, [&] { firstPeer = first.nextPendingConnection(); });
        pair.discovery->announce({QStringLiteral("Bench"), QString::fromLatin1(TLConnectHelper::kServiceType),
                                  QStringLiteral("first.local"), int(first.serverPort()), {QStringLiteral("127.0.0.1")}});
        pair.slave->startClient(QStringLiteral("Bench"));
        if (!QTest::qWaitFor([&] { return pair.slave->clientStatus() == ConnectionStatus::connected && firstPeer; }, 10000)) {
            state.SkipWithError("slave did not connect");
            return;
        }
        first.close();
        // It comes back on another port and announces itself.
        pair.connectedAt = {};
        const Steady::time_point announced = Steady::now();
        pair.master->startServer(QStringLiteral("Bench"));
        const bool followed = QTest::qWaitFor(
            [&] { return pair.connectedAt != Steady::time_point{} && pair.master->clientCount() == 1; }, 10000);
        if (!followed) {
            state.SkipWithError("the slave did not follow");
            return;
        }
        record(state, seconds(pair.connectedAt - announced), total);
    }
    reportMean(state, total, "follow_s", "connect_interval_s",
               std::chrono::duration<double>(TLConnectHelper::kConnectInterval).count(), "follow_per_interval");
}

} // namespace

BENCHMARK(BM_SlaveNoticesVanishedMaster)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlaveFollowsMasterElsewhere)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    g_privateNetwork = enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
