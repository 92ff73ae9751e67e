#include "backends/midi_devices_rtmidi.h"

#include "core/util/logging.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace tavrine {

namespace {

const char kOwnName[] = "Tavrine";
const char kLinkInPort[] = "link in";
const char kLinkOutPort[] = "link out";
// Packets waiting for the UI thread. A sender that floods faster than the UI drains loses
// the surplus instead of growing memory without bound.
constexpr size_t kMaxQueuedPackets = 4096;
// Packets handed to the link per turn of the event loop, so a flood leaves room for input
// and painting between turns.
constexpr size_t kPacketsPerTurn = 256;

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Counts the errors RtMidi reports for one of its objects and logs them. Once a callback is
// set RtMidi no longer throws or prints: the callers check the count after each step.
struct ErrorSink {
    std::atomic<int> errors{0};
    static void report(RtMidiError::Type type, const std::string& text, void* sink)
    {
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
            qCDebug(lcMidi) << "RtMidi:" << fromStd(text);
            return;
        }
        qCWarning(lcMidi) << "RtMidi:" << fromStd(text);
        static_cast<ErrorSink*>(sink)->errors.fetch_add(1);
    }
};

template <typename Port>
struct Endpoint {
    std::unique_ptr<ErrorSink> sink = std::make_unique<ErrorSink>();
    std::unique_ptr<Port> port;
};

// One port of the MIDI system, its name taken apart.
struct PortName {
    QString full;
    QString client;   // the device name
    QString clientId; // the ALSA client number, or the JACK client name
    QString port;
};

PortName parsePortName(const QString& full, RtMidi::Api api)
{
    PortName name{full, {}, {}, {}};
    QString rest = full;
    if (api == RtMidi::LINUX_ALSA) {
        // "client:port 24:0": the numbers identify the client, the names may repeat.
        static const QRegularExpression numbers(QStringLiteral("^(.*) (\\d+):(\\d+)$"));
        const QRegularExpressionMatch match = numbers.match(full);
        if (match.hasMatch()) {
            rest = match.captured(1);
            name.clientId = match.captured(2);
        }
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    name.client = colon < 0 ? rest : rest.left(colon);
    name.port = colon < 0 ? rest : rest.mid(colon + 1);
    if (name.clientId.isEmpty())
        name.clientId = name.client;
    return name;
}

// JACK renames a second client of the same name "Tavrine-01": all of them are ours.
bool isOwnClient(const QString& client)
{
    static const QRegularExpression own(QStringLiteral("^Tavrine(-\\d+)?$"));
    return own.match(client).hasMatch();
}

void silentJackMessage(const char* text) { qCDebug(lcMidi) << "JACK:" << text; }

bool jackServerRuns()
{
    jack_set_error_function(silentJackMessage);
    jack_set_info_function(silentJackMessage);
    jack_status_t status{};
    jack_client_t* client = jack_client_open("Tavrine probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

} // namespace

struct RtMidiDeviceService::Impl {
    struct Connection {
        MidiDevice device;
        std::vector<Endpoint<RtMidiIn>> inputs;
        std::vector<Endpoint<RtMidiOut>> outputs;
    };

    RtMidiDeviceService* service = nullptr;
    std::optional<RtMidi::Api> api;
    // Why neither MIDI system could be used, "" while one is.
    QString unavailableReason;
    Endpoint<RtMidiIn> listerIn;
    Endpoint<RtMidiOut> listerOut;
    Endpoint<RtMidiIn> virtualIn;
    Endpoint<RtMidiOut> virtualOut;
    std::vector<std::unique_ptr<Connection>> connections;
    QTimer pollTimer;
    QStringList lastSnapshot;

    std::mutex inboxMutex;
    std::deque<QByteArray> inbox;
    bool drainPosted = false;
    size_t dropped = 0;

    // Called on RtMidi's thread (the ALSA input thread or the JACK process thread).
    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        if (message && !message->empty())
            static_cast<Impl*>(self)->enqueue(*message);
    }

    void enqueue(const std::vector<unsigned char>& message)
    {
        std::lock_guard lock(inboxMutex);
        if (inbox.size() >= kMaxQueuedPackets) {
            ++dropped;
            return;
        }
        inbox.emplace_back(reinterpret_cast<const char*>(message.data()), static_cast<qsizetype>(message.size()));
        if (!drainPosted) {
            drainPosted = true;
            QMetaObject::invokeMethod(service, [this] { drain(); }, Qt::QueuedConnection);
        }
    }

    void drain()
    {
        std::vector<QByteArray> batch;
        size_t lost = 0;
        {
            std::lock_guard lock(inboxMutex);
            while (!inbox.empty() && batch.size() < kPacketsPerTurn) {
                batch.push_back(std::move(inbox.front()));
                inbox.pop_front();
            }
            lost = std::exchange(dropped, 0);
            if (inbox.empty())
                drainPosted = false;
            else
                QMetaObject::invokeMethod(service, [this] { drain(); }, Qt::QueuedConnection);
        }
        if (lost > 0)
            qCWarning(lcMidi) << "MIDI input overflow:" << lost << "packets dropped";
        QPointer<RtMidiDeviceService> guard(service);
        for (const QByteArray& packet : batch) {
            if (!guard)
                return;
            Q_EMIT service->packetReceived(packet);
        }
    }

    template <typename Port>
    bool create(Endpoint<Port>& endpoint, RtMidi::Api which)
    {
        endpoint.port = std::make_unique<Port>(which, std::string(kOwnName));
        endpoint.port->setErrorCallback(&ErrorSink::report, endpoint.sink.get());
        return true;
    }

    bool start(RtMidi::Api which)
    {
        try {
            // The virtual ports first: under JACK each RtMidi object is a client of its own,
            // and the first one gets the plain name "Tavrine", the others "Tavrine-01" on.
            create(virtualIn, which);
            create(virtualOut, which);
            create(listerIn, which);
            create(listerOut, which);
        } catch (const RtMidiError& error) {
            qCDebug(lcMidi) << "MIDI system" << fromStd(RtMidi::getApiName(which)) << "unusable:" << fromStd(error.getMessage());
            listerIn = {};
            listerOut = {};
            virtualIn = {};
            virtualOut = {};
            return false;
        }
        api = which;
        virtualIn.port->setCallback(&Impl::onMessage, this);
        virtualIn.port->ignoreTypes(false, true, true);
        virtualIn.port->openVirtualPort(kOwnName);
        virtualOut.port->openVirtualPort(kOwnName);
        return true;
    }

    QList<PortName> ports(RtMidi& lister)
    {
        QList<PortName> result;
        const unsigned count = lister.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            const std::string name = lister.getPortName(i);
            if (!name.empty())
                result << parsePortName(fromStd(name), *api);
        }
        return result;
    }

    QList<MidiDevice> listDevices()
    {
        QList<MidiDevice> result;
        MidiDevice own{QString::fromLatin1(kOwnName), QString::fromLatin1(kOwnName), QStringLiteral("virtual"), {}, {}, true};
        const auto deviceFor = [&](const PortName& port) -> MidiDevice* {
            for (MidiDevice& device : result) {
                if (device.id == port.clientId)
                    return &device;
            }
            result << MidiDevice{port.client, port.clientId, fromStd(RtMidi::getApiName(*api)), {}, {}, false};
            return &result.back();
        };
        for (const PortName& port : ports(*listerIn.port)) {
            if (isOwnClient(port.client)) {
                if (port.port == QLatin1String(kOwnName))
                    own.inputPorts << port.full;
            } else {
                deviceFor(port)->inputPorts << port.full;
            }
        }
        for (const PortName& port : ports(*listerOut.port)) {
            if (isOwnClient(port.client)) {
                if (port.port == QLatin1String(kOwnName))
                    own.outputPorts << port.full;
            } else {
                deviceFor(port)->outputPorts << port.full;
            }
        }
        for (MidiDevice& device : result) {
            for (const auto& connection : connections) {
                if (connection->device.id == device.id)
                    device.connected = true;
            }
        }
        result << own;
        return result;
    }

    QStringList snapshot(const QList<MidiDevice>& devices) const
    {
        QStringList lines;
        for (const MidiDevice& device : devices) {
            if (device.type == QLatin1String("virtual"))
                continue;
            for (const QString& port : device.inputPorts)
                lines << QStringLiteral("in ") + port;
            for (const QString& port : device.outputPorts)
                lines << QStringLiteral("out ") + port;
        }
        lines.sort();
        return lines;
    }

    template <typename Port>
    static std::optional<unsigned> indexOf(Port& lister, const QString& full)
    {
        const unsigned count = lister.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (fromStd(lister.getPortName(i)) == full)
                return i;
        }
        return std::nullopt;
    }

    bool open(Connection& connection)
    {
        for (const QString& full : connection.device.inputPorts) {
            const std::optional<unsigned> index = indexOf(*listerIn.port, full);
            if (!index)
                return false;
            Endpoint<RtMidiIn> endpoint;
            create(endpoint, *api);
            endpoint.port->setCallback(&Impl::onMessage, this);
            endpoint.port->ignoreTypes(false, true, true);
            endpoint.port->openPort(*index, kLinkInPort);
            if (!endpoint.port->isPortOpen() || endpoint.sink->errors > 0)
                return false;
            connection.inputs.push_back(std::move(endpoint));
        }
        for (const QString& full : connection.device.outputPorts) {
            const std::optional<unsigned> index = indexOf(*listerOut.port, full);
            if (!index)
                return false;
            Endpoint<RtMidiOut> endpoint;
            create(endpoint, *api);
            endpoint.port->openPort(*index, kLinkOutPort);
            if (!endpoint.port->isPortOpen() || endpoint.sink->errors > 0)
                return false;
            connection.outputs.push_back(std::move(endpoint));
        }
        return !connection.inputs.empty() || !connection.outputs.empty();
    }

    // Forgets connections whose device has gone; their ports are dead.
    void dropVanished(const QList<MidiDevice>& devices)
    {
        std::erase_if(connections, [&](const std::unique_ptr<Connection>& connection) {
            return std::none_of(devices.cbegin(), devices.cend(),
                                [&](const MidiDevice& device) { return device.id == connection->device.id; });
        });
    }
};

RtMidiDeviceService::RtMidiDeviceService(System system, std::chrono::milliseconds pollInterval)
    : d(std::make_unique<Impl>())
{
    d->service = this;
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    const auto hasApi = [&](RtMidi::Api api) { return std::find(compiled.cbegin(), compiled.cend(), api) != compiled.cend(); };

    QStringList reasons;
    if (system != System::jack) {
        // RtMidi and libasound both print to stderr when the sequencer is missing: look first.
        if (!hasApi(RtMidi::LINUX_ALSA))
            reasons << QStringLiteral("RtMidi has no ALSA support");
        else if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
            reasons << QStringLiteral("no ALSA sequencer (/dev/snd/seq)");
        else if (!d->start(RtMidi::LINUX_ALSA))
            reasons << QStringLiteral("the ALSA sequencer cannot be opened");
    }
    if (!d->api && system != System::alsa) {
        // Without a server RtMidi's JACK objects only fail when a port is opened.
        if (!hasApi(RtMidi::UNIX_JACK))
            reasons << QStringLiteral("RtMidi has no JACK support");
        else if (!jackServerRuns())
            reasons << QStringLiteral("no JACK server running");
        else if (!d->start(RtMidi::UNIX_JACK))
            reasons << QStringLiteral("the JACK server refused a MIDI client");
    }
    if (!d->api) {
        d->unavailableReason = reasons.join(QStringLiteral("; "));
        qCWarning(lcMidi).noquote() << "MIDI is not available:" << d->unavailableReason;
        return;
    }
    qCDebug(lcMidi) << "MIDI system:" << systemName();
    d->lastSnapshot = d->snapshot(d->listDevices());
    connect(&d->pollTimer, &QTimer::timeout, this, &RtMidiDeviceService::checkSetup);
    d->pollTimer.start(pollInterval);
}

RtMidiDeviceService::~RtMidiDeviceService()
{
    d->pollTimer.stop();
    // Close every port before the inbox goes away: RtMidi stops its callbacks on close.
    d->connections.clear();
    d->virtualIn = {};
    d->virtualOut = {};
    d->listerIn = {};
    d->listerOut = {};
}

QString RtMidiDeviceService::systemName() const { return d->api ? fromStd(RtMidi::getApiName(*d->api)) : QString(); }

QString RtMidiDeviceService::ownDeviceName() const { return QString::fromLatin1(kOwnName); }

QString RtMidiDeviceService::unavailableReason() const { return d->unavailableReason; }

std::optional<QList<MidiDevice>> RtMidiDeviceService::devices()
{
    if (!d->api)
        return std::nullopt;
    return d->listDevices();
}

void RtMidiDeviceService::checkSetup()
{
    if (!d->api)
        return;
    const QList<MidiDevice> devices = d->listDevices();
    const QStringList now = d->snapshot(devices);
    if (now == d->lastSnapshot)
        return;
    d->lastSnapshot = now;
    d->dropVanished(devices);
    Q_EMIT setupChanged();
}

QCoro::Task<bool> RtMidiDeviceService::connectDevice(const MidiDevice& device)
{
    if (!d->api || device.name == ownDeviceName())
        co_return false;
    for (const auto& connection : d->connections) {
        if (connection->device.id == device.id)
            co_return true;
    }
    auto connection = std::make_unique<Impl::Connection>();
    connection->device = device;
    bool opened = false;
    try {
        opened = d->open(*connection);
    } catch (const RtMidiError& error) {
        qCWarning(lcMidi) << "cannot connect" << device.name << ":" << fromStd(error.getMessage());
    }
    if (!opened)
        co_return false;
    connection->device.connected = true;
    d->connections.push_back(std::move(connection));
    co_return true;
}

void RtMidiDeviceService::disconnectDevice(const MidiDevice& device)
{
    std::erase_if(d->connections, [&](const std::unique_ptr<Impl::Connection>& connection) {
        return connection->device.id == device.id;
    });
}

void RtMidiDeviceService::send(const QByteArray& bytes)
{
    if (!d->api || bytes.isEmpty())
        return;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    try {
        for (const auto& connection : d->connections) {
            for (auto& output : connection->outputs)
                output.port->sendMessage(data, size);
        }
        if (d->virtualOut.port)
            d->virtualOut.port->sendMessage(data, size);
    } catch (const RtMidiError& error) {
        qCWarning(lcMidi) << "MIDI send failed:" << fromStd(error.getMessage());
    }
}

} // namespace tavrine
