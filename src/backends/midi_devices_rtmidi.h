#pragma once

#include "core/platform/midi_device_service.h"

#include <chrono>
#include <memory>

namespace tavrine {

// The MIDI device service on RtMidi. It picks the MIDI system when it is created: the ALSA
// sequencer where the machine has one, otherwise JACK when a JACK server runs; with neither
// it reports no device list and says why once in the log. A device is one client of the MIDI
// system with its ports; the service's own client offers a virtual input and output port
// named "Tavrine". RtMidi has no hot-plug notification, so the port list is compared on a
// timer and changes are announced as setupChanged.
class RtMidiDeviceService final : public MidiDeviceService {
    Q_OBJECT
public:
    enum class System { automatic, alsa, jack };

    explicit RtMidiDeviceService(System system = System::automatic,
                                 std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~RtMidiDeviceService() override;

    std::optional<QList<MidiDevice>> devices() override;
    QCoro::Task<bool> connectDevice(const MidiDevice& device) override;
    void disconnectDevice(const MidiDevice& device) override;
    void send(const QByteArray& bytes) override;
    QString ownDeviceName() const override;
    QString unavailableReason() const override;

    // The MIDI system in use ("alsa", "jack"), or "" when there is none.
    QString systemName() const;
    // Compares the port list with the last one now, as the timer does.
    void checkSetup();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tavrine
