// MIDI packets from a connected device. The first byte sets the receive channel (−1, omni,
// to 16) and whether alerts show; the rest is a run of packets, each a length byte and that
// many bytes, delivered as the device service delivers them.
#include "core/links/midi_helper.h"
#include "support/fake_midi_devices.h"
#include "support/fuzz_support.h"

#include <algorithm>
#include <cstdlib>

using namespace tavrine;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    test::FakeMidiDevices devices;
    devices.plug(QStringLiteral("Pedal"));
    MidiHelper midi(&devices);
    midi.setReceiveChannel(qint64(data[0] % 18) - 1);
    midi.showAlerts = (data[0] & 0x80) != 0;
    // Every callback set, as the song page sets them: each decoded message reaches one.
    midi.programChangeCallback = [](int) {};
    midi.controlChangeCallback = [](int) {};
    midi.noteOnCallback = [](int) {};
    midi.alertCallback = [](const QString&) {};
    midi.logCallback = [](const QString&) {};
    midi.midiAlertCallback = [](const MidiAlertMessage&) {};
    midi.connectMidi(QStringLiteral("Pedal"));
    if (!midi.isAttached())
        std::abort(); // the fake device connects at once; without it nothing would be read

    size_t at = 1;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = std::min(length, size - at);
        const QByteArray packet = fuzz::bytesOf(data + at, take);
        at += take;
        devices.receive(packet);
        MidiHelper::decodeAlertSysEx(packet);
    }
    midi.clearCallbacks();
    return 0;
}
