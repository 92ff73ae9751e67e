// Blocks a TL Connect master sends: the fuzzed bytes are written by a plain TCP server on
// 127.0.0.1 to a slave link that found it and connected, and read by the slave as one
// block. A slave that has lost the connection is made anew for the next input.
#include "core/links/tl_connect_helper.h"
#include "core/platform/platform_registry.h"
#include "support/fake_service_discovery.h"
#include "support/fuzz_support.h"
#include "support/manual_clock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace tavrine;

namespace {

struct Rig {
    test::ManualClock clock;
    PlatformRegistry platform;
    test::FakeServiceDiscovery* discovery = nullptr;
    std::unique_ptr<TLConnectHelper> link;
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    int blocks = 0;

    Rig()
    {
        auto fake = std::make_unique<test::FakeServiceDiscovery>();
        discovery = fake.get();
        platform.registerService(QString::fromLatin1(platform_names::kServiceDiscovery), std::move(fake));
        link = std::make_unique<TLConnectHelper>(clock, platform);
        link->setShowAlerts(true);
        link->setConnectivityCallback([](ConnectionStatus) {});
        link->setSongLoadCallback([](const QString&) {});
        link->setCommandCallback([](const QString&) {});
        link->setAlertCallback([](const QString&) {});
        link->setLogCallback([this](const QString& text) {
            if (text == QLatin1String("Event received"))
                ++blocks;
        });
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { peer = server.nextPendingConnection(); });
    }

    bool connect()
    {
        discovery->announce({QStringLiteral("Tavrine"), QStringLiteral("_tavrine._tcp"), QStringLiteral("master.local"),
                             int(server.serverPort()), {server.serverAddress().toString()}});
        link->startClient(QStringLiteral("Tavrine"));
        clock.advance(2000);
        return QTest::qWaitFor([&] { return link->clientStatus() == ConnectionStatus::connected && peer; }, 5000);
    }

    // The slave has read the block (one read, as the input is smaller than the read bound).
    bool send(const QByteArray& block)
    {
        const int before = blocks;
        peer->write(block);
        return QTest::qWaitFor([&] { return blocks > before; }, 2000);
    }
};

std::unique_ptr<Rig> rig;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (!rig) {
        rig = std::make_unique<Rig>();
        if (!rig->connect())
            std::abort(); // no connection on loopback: the run would test nothing
    }
    if (!rig->send(fuzz::bytesOf(data, size)) || rig->link->clientStatus() != ConnectionStatus::connected)
        rig.reset();
    return 0;
}
