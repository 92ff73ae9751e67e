#pragma once

#include "core/platform/platform_registry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrine {

// One MIDI device as the platform reports it: a program or an interface with its ports.
// "Input ports" are the ports the device sends on (Tavrine receives from them), "output
// ports" the ports it listens on (Tavrine sends to them).
struct MidiDevice {
    QString name;
    QString id;
    QString type;
    QStringList inputPorts;
    QStringList outputPorts;
    bool connected = false;

    bool operator==(const MidiDevice&) const = default;
};

// The platform's MIDI system. Everything it announces (packets, set-up changes) arrives on
// the thread that owns the service, which is the UI thread.
class MidiDeviceService : public QObject, public PlatformService {
    Q_OBJECT
public:
    using QObject::QObject;

    // Every device the MIDI system reports, the service's own virtual device among them;
    // nullopt when there is no MIDI system to ask.
    virtual std::optional<QList<MidiDevice>> devices() = 0;
    // Opens the device's ports; true when it is connected afterwards.
    virtual QCoro::Task<bool> connectDevice(const MidiDevice& device) = 0;
    virtual void disconnectDevice(const MidiDevice& device) = 0;
    // Sends one message to every connected device and to the service's own output.
    virtual void send(const QByteArray& bytes) = 0;
    // Name of the device through which other programs reach Tavrine.
    virtual QString ownDeviceName() const = 0;
    // Why there is no MIDI system to ask (devices() answers nullopt), in words for the user;
    // "" when the service does not know.
    virtual QString unavailableReason() const { return {}; }

Q_SIGNALS:
    // One received message, as the MIDI system delivered it.
    void packetReceived(const QByteArray& packet);
    // Devices or ports came or went.
    void setupChanged();
};

} // namespace tavrine
