#pragma once

#include "core/platform/midi_device_service.h"

#include <chrono>
#include <memory>

namespace tavrine {

// The MIDI device service on the ALSA sequencer, through RtMidi. A device is one sequencer
// client with its ports; the service's own client offers a virtual input and output port
// named "Tavrine". RtMidi has no hot-plug notification, so the port list is compared on a
// timer and changes are announced as setupChanged.
class RtMidiDeviceService final : public MidiDeviceService {
    Q_OBJECT
public:
    explicit RtMidiDeviceService(std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~RtMidiDeviceService() override;

    // False when the machine has no sequencer or it cannot be opened; unavailableReason says which.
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
