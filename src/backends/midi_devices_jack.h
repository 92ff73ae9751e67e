#pragma once

#include "core/platform/midi_device_service.h"

#include <chrono>
#include <memory>

namespace tavrine {

// The MIDI device service on a running JACK server, as one JACK client named "Tavrine" (JACK
// makes it "Tavrine-01" when the name is taken) with a MIDI input port "in" and an output port
// "out". A device is another client with MIDI ports; connecting it joins its ports to ours,
// so what it sends arrives on "in" and what Tavrine sends on "out" reaches it (and any
// program that joined "out" by itself). Ports are made once and never taken away while the
// client runs: the client is stopped and closed whole, which libjack does safely, where
// removing a port of a running client races with its own notification thread.
// The port list is compared on a timer and changes are announced as setupChanged.
class JackMidiDeviceService final : public MidiDeviceService {
    Q_OBJECT
public:
    explicit JackMidiDeviceService(std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~JackMidiDeviceService() override;

    // False when there is no server or it refused the client; unavailableReason says which.
    bool isAvailable() const;
    std::optional<QList<MidiDevice>> devices() override;
    QCoro::Task<bool> connectDevice(const MidiDevice& device) override;
    void disconnectDevice(const MidiDevice& device) override;
    void send(const QByteArray& bytes) override;
    QString ownDeviceName() const override;
    QString unavailableReason() const override;

    // Compares the port list with the last one now, as the timer does.
    void checkSetup();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tavrine
