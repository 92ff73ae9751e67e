/*
 * Runs MIDI over the ALSA sequencer with two sets of RtMidi objects: four kept for as long as the
 * service runs, to list ports and to offer the virtual ones, and one more for each port of a
 * connected device. Incoming bytes go from RtMidi's thread through onMessage into the inbox, which
 * raises packetReceived on the service's thread. Outgoing bytes go from send to the connected
 * outputs and then to the virtual one. Device lists are rebuilt from port names at each call. The
 * connections and the last snapshot have no lock, so calls belong on the service's thread.
 */
#include "backends/midi_devices_rtmidi.h"

#include "backends/midi_inbox.h"
#include "backends/midi_port_list.h"
#include "core/util/logging.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>

namespace tavrine {

namespace {

const char kOwnName[] = "Tavrine";
// Ports made for a connection carry names other than kOwnName, which is how listDevices keeps them
// out of the service's own device.
const char kLinkInPort[] = "link in";
const char kLinkOutPort[] = "link out";
const char kSystemName[] = "alsa";

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Counts the errors RtMidi reports for one of its objects and logs them. Once a callback is
// set RtMidi no longer throws or prints: the callers check the count after each step.
struct ErrorSink {
    std::atomic<int> errors{0};
    static void report(RtMidiError::Type type, const std::string& text, void* sink)
    {
        // Warnings are logged but not counted, so a warning alone does not make open() give up a
        // connection.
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
    // Kept on the heap because RtMidi holds its raw address: the address stays the same when the
    // Endpoint is moved into a connection's vector.
    std::unique_ptr<ErrorSink> sink = std::make_unique<ErrorSink>();
    std::unique_ptr<Port> port;
};

// One port of the MIDI system, its name taken apart.
struct PortName {
    // Left exactly as RtMidi gave it, since indexOf finds the port again by comparing this whole
    // string.
    QString full;
    QString client;   // the device name
    QString clientId; // the ALSA client number
    QString port;
};

// Takes the numbers off the end first, then splits at the first colon. "Synth:Synth MIDI 1 24:0"
// gives client "Synth", clientId "24" and port "Synth MIDI 1". A name without a colon serves as
// both client and port.
PortName parsePortName(const QString& full)
{
    PortName name{full, {}, {}, {}};
    QString rest = full;
    // "client:port 24:0": the numbers identify the client, the names may repeat.
    static const QRegularExpression numbers(QStringLiteral("^(.*) (\\d+):(\\d+)$"));
    const QRegularExpressionMatch match = numbers.match(full);
    if (match.hasMatch()) {
        rest = match.captured(1);
        name.clientId = match.captured(2);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    name.client = colon < 0 ? rest : rest.left(colon);
    name.port = colon < 0 ? rest : rest.mid(colon + 1);
    // Without numbers the client name has to identify the device, so ports of clients with the
    // same name then fall into one device.
    if (name.clientId.isEmpty())
        name.clientId = name.client;
    return name;
}

// Each RtMidi object is a sequencer client of its own, all named "Tavrine".
bool isOwnClient(const QString& client) { return client == QLatin1String(kOwnName); }

} // namespace

struct RtMidiDeviceService::Impl {
    struct Connection {
        MidiDevice device;
        std::vector<Endpoint<RtMidiIn>> inputs;
        std::vector<Endpoint<RtMidiOut>> outputs;
    };

    explicit Impl(RtMidiDeviceService* owner)
        : inbox(owner, [owner](const QByteArray& packet) { Q_EMIT owner->packetReceived(packet); })
    {
    }

    bool available = false;
    // Why the sequencer cannot be used, "" while it can.
    QString unavailableReason;
    // Declared before the endpoints and connections, so it is destroyed after them and outlives
    // the callbacks that push into it.
    MidiInbox inbox;
    Endpoint<RtMidiIn> listerIn;
    Endpoint<RtMidiOut> listerOut;
    Endpoint<RtMidiIn> virtualIn;
    Endpoint<RtMidiOut> virtualOut;
    std::vector<std::unique_ptr<Connection>> connections;
    QTimer pollTimer;
    QStringList lastSnapshot;

    // Called on RtMidi's ALSA input thread.
    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        // Only copies the bytes and leaves; signals and connections are left to the service's
        // thread, which the inbox wakes.
        if (message && !message->empty())
            static_cast<Impl*>(self)->inbox.push(reinterpret_cast<const char*>(message->data()), message->size());
    }

    // Until the error callback is set, a failing constructor throws RtMidiError, which start() and
    // connectDevice() catch. After it, errors are counted in the endpoint's sink instead, so both
    // ways of failing have to be handled.
    template <typename Port>
    bool create(Endpoint<Port>& endpoint)
    {
        endpoint.port = std::make_unique<Port>(RtMidi::LINUX_ALSA, std::string(kOwnName));
        endpoint.port->setErrorCallback(&ErrorSink::report, endpoint.sink.get());
        return true;
    }

    // Either all four lasting endpoints exist and available is set, or one constructor threw, all
    // four are emptied and available stays false. The other methods rely on this when they use the
    // listers without a null check.
    bool start()
    {
        try {
            create(virtualIn);
            create(virtualOut);
            create(listerIn);
            create(listerOut);
        } catch (const RtMidiError& error) {
            qCDebug(lcMidi) << "ALSA sequencer unusable:" << fromStd(error.getMessage());
            listerIn = {};
            listerOut = {};
            virtualIn = {};
            virtualOut = {};
            return false;
        }
        available = true;
        // The callback is set before the port opens, so the first message already goes to the
        // inbox and not to RtMidi's own queue. The flags let SysEx through and drop timing and
        // active sensing messages.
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
                result << parsePortName(fromStd(name));
        }
        return result;
    }

    QList<MidiDevice> listDevices()
    {
        QList<MidiDevice> result;
        MidiDevice own{QString::fromLatin1(kOwnName), QString::fromLatin1(kOwnName), QStringLiteral("virtual"), {}, {}, true};
        const QString type = QString::fromLatin1(kSystemName);
        // The pointer is good for one use only: the next port may append a device to result and
        // move its elements.
        const auto deviceFor = [&](const PortName& port) { return &deviceWithId(result, port.clientId, port.client, type); };
        for (const PortName& port : ports(*listerIn.port)) {
            // Every RtMidi object here shows up as a client named "Tavrine". Only the virtual
            // ports are listed, under the service's own device; the link ports are skipped, or
            // each connection would appear as another device.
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
        // The connected flag is worked out afresh from the connections by id, as the list itself
        // is not kept between calls.
        for (MidiDevice& device : result) {
            for (const auto& connection : connections) {
                if (connection->device.id == device.id)
                    device.connected = true;
            }
        }
        result << own;
        return result;
    }

    // RtMidi opens ports by position, and positions shift as ports come and go, so the position is
    // looked up by full name just before use. The numbers in that name tell two devices with equal
    // names apart. Gives nullopt when the port has gone.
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

    // Opens each port of the device through an RtMidi object of its own. One missing or failing
    // port fails the whole connection, and the ports opened so far close when the caller drops the
    // Connection. A device without ports also gives false.
    bool open(Connection& connection)
    {
        for (const QString& full : connection.device.inputPorts) {
            const std::optional<unsigned> index = indexOf(*listerIn.port, full);
            if (!index)
                return false;
            Endpoint<RtMidiIn> endpoint;
            create(endpoint);
            endpoint.port->setCallback(&Impl::onMessage, this);
            endpoint.port->ignoreTypes(false, true, true);
            endpoint.port->openPort(*index, kLinkInPort);
            // With the callback set a failed openPort does not throw, so the port state and the
            // error count are what show it.
            if (!endpoint.port->isPortOpen() || endpoint.sink->errors > 0)
                return false;
            connection.inputs.push_back(std::move(endpoint));
        }
        for (const QString& full : connection.device.outputPorts) {
            const std::optional<unsigned> index = indexOf(*listerOut.port, full);
            if (!index)
                return false;
            Endpoint<RtMidiOut> endpoint;
            create(endpoint);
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
        // Goes by device id alone: a device that lost one of several ports keeps its connection.
        std::erase_if(connections, [&](const std::unique_ptr<Connection>& connection) {
            return std::none_of(devices.cbegin(), devices.cend(),
                                [&](const MidiDevice& device) { return device.id == connection->device.id; });
        });
    }
};

RtMidiDeviceService::RtMidiDeviceService(std::chrono::milliseconds pollInterval)
    : d(std::make_unique<Impl>(this))
{
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    // RtMidi and libasound both print to stderr when the sequencer is missing: look first.
    if (std::find(compiled.cbegin(), compiled.cend(), RtMidi::LINUX_ALSA) == compiled.cend())
        d->unavailableReason = QStringLiteral("RtMidi has no ALSA support");
    else if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
        d->unavailableReason = QStringLiteral("no ALSA sequencer (/dev/snd/seq)");
    else if (!d->start())
        d->unavailableReason = QStringLiteral("the ALSA sequencer cannot be opened");
    if (!d->available)
        return;
    qCDebug(lcMidi) << "MIDI system: the ALSA sequencer";
    // Taken before the timer starts, so ports that were already there are not announced as a
    // change at the first tick.
    d->lastSnapshot = portSnapshot(d->listDevices());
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

bool RtMidiDeviceService::isAvailable() const { return d->available; }

QString RtMidiDeviceService::ownDeviceName() const { return QString::fromLatin1(kOwnName); }

QString RtMidiDeviceService::unavailableReason() const { return d->unavailableReason; }

std::optional<QList<MidiDevice>> RtMidiDeviceService::devices()
{
    if (!d->available)
        return std::nullopt;
    return d->listDevices();
}

void RtMidiDeviceService::checkSetup()
{
    if (!d->available)
        return;
    const QList<MidiDevice> devices = d->listDevices();
    const QStringList now = portSnapshot(devices);
    if (now == d->lastSnapshot)
        return;
    // Stored, and the dead connections dropped, before the signal: a slot that calls checkSetup
    // again finds no change, and one that calls devices() sees the current connections.
    d->lastSnapshot = now;
    d->dropVanished(devices);
    Q_EMIT setupChanged();
}

// Nothing is awaited here, so the body runs through in one go while the device reference is still
// valid; a co_await added before its last use would need a copy. The service's own device is
// refused, as joining it would bring sent messages back in as received ones.
QCoro::Task<bool> RtMidiDeviceService::connectDevice(const MidiDevice& device)
{
    if (!d->available || device.name == ownDeviceName())
        co_return false;
    // Connecting twice counts as success and opens nothing, so each message still reaches the
    // device once.
    for (const auto& connection : d->connections) {
        if (connection->device.id == device.id)
            co_return true;
    }
    auto connection = std::make_unique<Impl::Connection>();
    connection->device = device;
    // Stays false when open() throws, so a half-opened connection is destroyed, and its ports
    // closed, without ever being stored.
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

// Destroying the Connection closes its ports; a device that is not connected is left as it is.
void RtMidiDeviceService::disconnectDevice(const MidiDevice& device)
{
    std::erase_if(d->connections, [&](const std::unique_ptr<Impl::Connection>& connection) {
        return connection->device.id == device.id;
    });
}

void RtMidiDeviceService::send(const QByteArray& bytes)
{
    if (!d->available || bytes.isEmpty())
        return;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    try {
        for (const auto& connection : d->connections) {
            for (auto& output : connection->outputs)
                output.port->sendMessage(data, size);
        }
        // The virtual port serves programs that joined it by themselves, so it gets the bytes even
        // with no device connected.
        if (d->virtualOut.port)
            d->virtualOut.port->sendMessage(data, size);
    } catch (const RtMidiError& error) {
        qCWarning(lcMidi) << "MIDI send failed:" << fromStd(error.getMessage());
    }
}

} // namespace tavrine
