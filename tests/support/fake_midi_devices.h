#pragma once

#include "core/platform/midi_device_service.h"

#include <QMetaMethod>

namespace tavrine::test {

// A MIDI system in memory: the test plugs and unplugs devices, feeds packets and reads what
// was sent. It lists its own virtual device "Tavrine" like the real service does.
class FakeMidiDevices final : public MidiDeviceService {
    Q_OBJECT
public:
    FakeMidiDevices();

    std::optional<QList<MidiDevice>> devices() override { return deviceList; }
    QCoro::Task<bool> connectDevice(const MidiDevice& device) override;
    void disconnectDevice(const MidiDevice& device) override { disconnects << device.name; }
    void send(const QByteArray& bytes) override { sent << bytes; }
    QString ownDeviceName() const override { return QStringLiteral("Tavrine"); }

    // Adds a device with the given port counts and announces the change.
    void plug(const QString& name, int inputs = 1, int outputs = 1);
    // Removes every device of that name and announces the change.
    void unplug(const QString& name);
    // The MIDI system stops answering: no device list at all.
    void loseDeviceList();
    void receive(const QByteArray& packet) { Q_EMIT packetReceived(packet); }
    // Ends the connects that wait while `holdConnects` is set, with `connectResult`, and
    // lets the waiting coroutines go on (they resume through the event queue).
    void releaseConnects();

    std::optional<QList<MidiDevice>> deviceList;
    bool holdConnects = false;
    bool connectResult = true;
    QStringList connects;
    QStringList disconnects;
    QList<QByteArray> sent;
    // Live subscriptions to setupChanged and packetReceived.
    int setupListeners = 0;
    int dataListeners = 0;

Q_SIGNALS:
    void connectsReleased();

protected:
    void connectNotify(const QMetaMethod& signal) override { count(signal, +1); }
    void disconnectNotify(const QMetaMethod& signal) override { count(signal, -1); }

private:
    void count(const QMetaMethod& signal, int change);
};

// "B0 00 01" for the bytes B0 00 01, and back.
QString hexBytes(const QByteArray& bytes);
QByteArray bytesFromHex(const QString& text);

} // namespace tavrine::test
