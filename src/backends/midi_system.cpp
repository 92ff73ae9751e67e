/*
 * Picks the MIDI service at startup by trying each in turn, and falls back to one that does
 * nothing but explain itself.
 */
#include "backends/midi_system.h"

#include "backends/midi_devices_jack.h"
#include "backends/midi_devices_rtmidi.h"
#include "core/util/logging.h"

namespace tavrine {

namespace {

class NoMidiSystem final : public MidiDeviceService {
public:
    explicit NoMidiSystem(QString reason)
        : m_reason(std::move(reason))
    {
    }

    // No value, rather than an empty list, tells "no MIDI system" from "no devices".
    std::optional<QList<MidiDevice>> devices() override { return std::nullopt; }
    QCoro::Task<bool> connectDevice(const MidiDevice&) override { co_return false; }
    void disconnectDevice(const MidiDevice&) override {}
    void send(const QByteArray&) override {}
    QString ownDeviceName() const override { return QStringLiteral("Tavrine"); }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};

} // namespace

std::unique_ptr<MidiDeviceService> openMidiSystem()
{
    auto alsa = std::make_unique<RtMidiDeviceService>();
    if (alsa->isAvailable())
        return alsa;
    // Built only once ALSA has failed, so no JACK client is made on a machine with a sequencer.
    // The failed ALSA service lives on until its reason is read below.
    auto jack = std::make_unique<JackMidiDeviceService>();
    if (jack->isAvailable())
        return jack;
    const QString reason = alsa->unavailableReason() + QStringLiteral("; ") + jack->unavailableReason();
    qCWarning(lcMidi).noquote() << "MIDI is not available:" << reason;
    return std::make_unique<NoMidiSystem>(reason);
}

} // namespace tavrine
