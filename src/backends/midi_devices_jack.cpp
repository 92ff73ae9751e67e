/*
 * Offers the programs on a JACK server as MIDI devices, through a client with one input and one
 * output port. Incoming events go from JACK's process thread into the inbox, which hands packets
 * to the service's signal; outgoing messages go the other way through a ring buffer, each behind
 * its length. Connecting a device joins its ports to the client's two and records the joins made,
 * so that disconnecting undoes just those. A timer compares port snapshots to notice devices that
 * come and go. Once the server is gone the service stays unavailable, as nothing here opens the
 * client again.
 */
#include "backends/midi_devices_jack.h"

#include "backends/midi_inbox.h"
#include "backends/midi_port_list.h"
#include "core/util/logging.h"

#include <QTimer>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace tavrine {

namespace {

const char kClientName[] = "Tavrine";
const char kInPort[] = "in";
const char kOutPort[] = "out";
const char kSystemName[] = "jack";
// Bytes waiting for the process thread to send them: far more than a burst of program
// changes and the longest SysEx the links send.
constexpr size_t kOutgoingBytes = 64 * 1024;
using MessageSize = std::uint32_t;

void quietJackMessage(const char* text) { qCDebug(lcMidi) << "JACK:" << text; }

// MIDI clock, time code quarter frames and active sensing arrive many times a second and mean
// nothing to the links: they stay on the process thread.
bool isTimingMessage(std::uint8_t status) { return status == 0xF8 || status == 0xF1 || status == 0xFE; }

// JACK names a port "client:port", so "Synth:out 1" gives "Synth". The split is at the first
// colon; a name without one is returned whole.
QString clientOf(const QString& portName)
{
    const qsizetype colon = portName.indexOf(QLatin1Char(':'));
    return colon < 0 ? portName : portName.left(colon);
}

} // namespace

struct JackMidiDeviceService::Impl {
    // A connected device and the connections the service made for it (source, destination),
    // undone on disconnect. Connections the device or another program made stay.
    struct Link {
        MidiDevice device;
        std::vector<std::pair<QByteArray, QByteArray>> joined;
    };

    explicit Impl(JackMidiDeviceService* owner)
        : service(owner)
        , inbox(owner, [owner](const QByteArray& packet) { Q_EMIT owner->packetReceived(packet); })
    {
    }

    JackMidiDeviceService* service;
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    // Has one writer, send(), and one reader, transmit() on the process thread. JACK's ring needs
    // no lock under that condition; a second sending thread would break it.
    jack_ringbuffer_t* outgoing = nullptr;
    // Atomic because a JACK thread sets it while the service's thread reads it.
    std::atomic<bool> serverGone{false};
    QString ownName;
    QString reason;
    MidiInbox inbox;
    std::vector<Link> links;
    QTimer pollTimer;
    QStringList lastSnapshot;

    bool open()
    {
        jack_set_error_function(quietJackMessage);
        jack_set_info_function(quietJackMessage);
        // With JackNoStartServer the call fails when no server runs, instead of launching one.
        client = jack_client_open(kClientName, JackNoStartServer, nullptr);
        if (!client) {
            reason = QStringLiteral("no JACK server running");
            return false;
        }
        // JACK may alter the requested name to keep it unique, as in "Tavrine-01" for a second
        // instance, so the real name is read back. It is what tells the client's own ports from
        // the others.
        ownName = QString::fromLocal8Bit(jack_get_client_name(client));
        in = jack_port_register(client, kInPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out = jack_port_register(client, kOutPort, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        outgoing = jack_ringbuffer_create(kOutgoingBytes);
        // Both callbacks are set before jack_activate(), which starts the calls to process(). By
        // then the ports and the ring must exist too, hence the checks that come first in the
        // condition.
        jack_on_shutdown(client, &Impl::shutDown, this);
        if (!in || !out || !outgoing || jack_set_process_callback(client, &Impl::process, this) != 0
            || jack_activate(client) != 0) {
            reason = QStringLiteral("the JACK server refused a MIDI client");
            close();
            return false;
        }
        return true;
    }

    // Stops the process thread before anything it reads goes away.
    void close()
    {
        if (client) {
            if (!serverGone)
                jack_deactivate(client);
            jack_client_close(client);
            client = nullptr;
        }
        if (outgoing) {
            jack_ringbuffer_free(outgoing);
            outgoing = nullptr;
        }
    }

    bool usable() const { return client && !serverGone; }

    // Called on JACK's process thread.
    static int process(jack_nframes_t frames, void* self)
    {
        // Port buffers are fetched anew in each cycle, as JACK does not promise the same address
        // twice.
        auto* d = static_cast<Impl*>(self);
        d->receive(jack_port_get_buffer(d->in, frames));
        d->transmit(jack_port_get_buffer(d->out, frames));
        return 0;
    }

    // Called on a JACK thread when the server stops or throws the client out.
    static void shutDown(void* self)
    {
        auto* d = static_cast<Impl*>(self);
        d->serverGone = true;
        // Queued to the service's thread, since the links, the timer and the signal's receivers
        // must not be touched from JACK's thread.
        QMetaObject::invokeMethod(d->service, [d] { d->reportServerGone(); }, Qt::QueuedConnection);
    }

    void reportServerGone()
    {
        qCWarning(lcMidi) << "the JACK server stopped: MIDI is not available";
        reason = QStringLiteral("the JACK server stopped");
        // Dropped without undo(): the connections ended with the server.
        links.clear();
        pollTimer.stop();
        Q_EMIT service->setupChanged();
    }

    void receive(void* buffer)
    {
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            // The size check comes before the status byte is read, so an empty event is never
            // looked into.
            if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0 && !isTimingMessage(event.buffer[0]))
                inbox.push(reinterpret_cast<const char*>(event.buffer), event.size);
        }
    }

    // Moves whole messages from the ring into this cycle's buffer; what does not fit waits for
    // the next cycle, and a message too large for an empty buffer is dropped.
    void transmit(void* buffer)
    {
        // JACK wants an output buffer cleared in every cycle, even when nothing is sent; otherwise
        // old events could go out again.
        jack_midi_clear_buffer(buffer);
        int written = 0;
        for (;;) {
            MessageSize size = 0;
            const size_t available = jack_ringbuffer_read_space(outgoing);
            if (available < sizeof size)
                return;
            // Peeked and not read, because send() writes the length and the bytes in two steps. If
            // the bytes are not there yet, the length stays in the ring for the next cycle.
            jack_ringbuffer_peek(outgoing, reinterpret_cast<char*>(&size), sizeof size);
            if (available < sizeof size + size)
                return;
            // Time 0 puts each message at the start of the cycle, and equal times keep JACK's rule
            // that events are reserved in time order.
            jack_midi_data_t* slot = jack_midi_event_reserve(buffer, 0, size);
            if (!slot && written > 0)
                return;
            jack_ringbuffer_read_advance(outgoing, sizeof size);
            if (slot)
                jack_ringbuffer_read(outgoing, reinterpret_cast<char*>(slot), size);
            else
                jack_ringbuffer_read_advance(outgoing, size);
            ++written;
        }
    }

    QString fullName(jack_port_t* port) const { return QString::fromLocal8Bit(jack_port_name(port)); }

    QStringList portNames(unsigned long flags) const
    {
        QStringList names;
        const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        if (!ports)
            return names;
        for (const char** port = ports; *port; ++port)
            names << QString::fromLocal8Bit(*port);
        // The array belongs to the caller and must be released with jack_free().
        jack_free(static_cast<void*>(ports));
        return names;
    }

    // Groups ports by client name, which serves as both id and name: "Synth:out" and "Synth:in"
    // become one device with a port on each side. The client's own ports are skipped in the loops
    // and added once at the end.
    QList<MidiDevice> listDevices() const
    {
        QList<MidiDevice> result;
        const QString type = QString::fromLatin1(kSystemName);
        // A device's input ports are the ones it sends on: JACK's output ports.
        for (const QString& port : portNames(JackPortIsOutput)) {
            const QString owner = clientOf(port);
            if (owner != ownName)
                deviceWithId(result, owner, owner, type).inputPorts << port;
        }
        for (const QString& port : portNames(JackPortIsInput)) {
            const QString owner = clientOf(port);
            if (owner != ownName)
                deviceWithId(result, owner, owner, type).outputPorts << port;
        }
        for (MidiDevice& device : result) {
            device.connected = std::any_of(links.cbegin(), links.cend(),
                                           [&](const Link& link) { return link.device.id == device.id; });
        }
        result << MidiDevice{ownName, ownName, QStringLiteral("virtual"), {fullName(out)}, {fullName(in)}, true};
        return result;
    }

    // Joins two ports for `link`; true when they are joined afterwards, by this call or before.
    bool join(const QString& from, const QString& to, Link& link)
    {
        QByteArray source = from.toLocal8Bit();
        QByteArray destination = to.toLocal8Bit();
        // EEXIST means the two ports were already connected. That counts as success but is not
        // recorded in the link, so undo() leaves the connection in place.
        const int result = jack_connect(client, source.constData(), destination.constData());
        if (result == 0)
            link.joined.emplace_back(std::move(source), std::move(destination));
        return result == 0 || result == EEXIST;
    }

    void undo(const Link& link)
    {
        for (const auto& [source, destination] : link.joined)
            jack_disconnect(client, source.constData(), destination.constData());
    }
};

JackMidiDeviceService::JackMidiDeviceService(std::chrono::milliseconds pollInterval)
    : d(std::make_unique<Impl>(this))
{
    // Without a server no timer starts, and the object stays usable as a service that reports
    // itself unavailable.
    if (!d->open())
        return;
    qCDebug(lcMidi) << "MIDI system: JACK, client" << d->ownName;
    // Taken before the first tick, so devices present from the start are not announced as a
    // change.
    d->lastSnapshot = portSnapshot(d->listDevices());
    connect(&d->pollTimer, &QTimer::timeout, this, &JackMidiDeviceService::checkSetup);
    d->pollTimer.start(pollInterval);
}

JackMidiDeviceService::~JackMidiDeviceService()
{
    // The client is closed before Impl goes, as the process thread uses its ring and inbox.
    d->pollTimer.stop();
    d->close();
}

bool JackMidiDeviceService::isAvailable() const { return d->usable(); }

std::optional<QList<MidiDevice>> JackMidiDeviceService::devices()
{
    if (!d->usable())
        return std::nullopt;
    return d->listDevices();
}

void JackMidiDeviceService::checkSetup()
{
    if (!d->usable())
        return;
    const QList<MidiDevice> devices = d->listDevices();
    const QStringList now = portSnapshot(devices);
    if (now == d->lastSnapshot)
        return;
    // The snapshot and the links are brought up to date before the signal, so a receiver that asks
    // for devices() sees the new state.
    d->lastSnapshot = now;
    // A device that went took its ports and their connections with it.
    std::erase_if(d->links, [&](const Impl::Link& link) {
        return std::none_of(devices.cbegin(), devices.cend(), [&](const MidiDevice& device) { return device.id == link.device.id; });
    });
    Q_EMIT setupChanged();
}

// Joins all ports of the device or none, and never suspends. A device already linked gives true
// without new connections; the client itself, or a device without ports, gives false.
QCoro::Task<bool> JackMidiDeviceService::connectDevice(const MidiDevice& device)
{
    if (!d->usable() || device.id == d->ownName)
        co_return false;
    for (const Impl::Link& link : d->links) {
        if (link.device.id == device.id)
            co_return true;
    }
    Impl::Link link{device, {}};
    bool joined = !device.inputPorts.isEmpty() || !device.outputPorts.isEmpty();
    const QString ownIn = d->fullName(d->in);
    const QString ownOut = d->fullName(d->out);
    // After the first failure the && skips the remaining joins. With three ports of which the
    // second fails, the third is not tried and undo() takes back the first.
    for (const QString& port : device.inputPorts)
        joined = joined && d->join(port, ownIn, link);
    for (const QString& port : device.outputPorts)
        joined = joined && d->join(ownOut, port, link);
    if (!joined) {
        qCWarning(lcMidi) << "cannot connect" << device.name << ": its ports are gone or refused";
        d->undo(link);
        co_return false;
    }
    link.device.connected = true;
    d->links.push_back(std::move(link));
    co_return true;
}

void JackMidiDeviceService::disconnectDevice(const MidiDevice& device)
{
    // The predicate also does the disconnecting, just before the link is erased. When the server
    // is gone, only the record is removed.
    std::erase_if(d->links, [&](const Impl::Link& link) {
        if (link.device.id != device.id)
            return false;
        if (d->usable())
            d->undo(link);
        return true;
    });
}

void JackMidiDeviceService::send(const QByteArray& bytes)
{
    if (!d->usable() || bytes.isEmpty())
        return;
    const auto size = static_cast<MessageSize>(bytes.size());
    // A message goes in whole or not at all, since a partial one would shift every length read
    // after it. A 3-byte message needs 4 + 3 = 7 bytes of free space.
    if (jack_ringbuffer_write_space(d->outgoing) < sizeof size + size) {
        qCWarning(lcMidi) << "MIDI send failed: the output is" << kOutgoingBytes << "bytes behind";
        return;
    }
    jack_ringbuffer_write(d->outgoing, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(d->outgoing, bytes.constData(), size);
}

// Falls back to the requested name when the client could not be opened and no real name is known.
QString JackMidiDeviceService::ownDeviceName() const { return d->ownName.isEmpty() ? QString::fromLatin1(kClientName) : d->ownName; }

QString JackMidiDeviceService::unavailableReason() const { return d->usable() ? QString() : d->reason; }

} // namespace tavrine
