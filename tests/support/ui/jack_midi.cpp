/*
 * Registers a JACK-backed MIDI service with the fake platform and points the fixture's profile at
 * a peer's port, all before start() builds the App.
 */
#include "support/ui/jack_midi.h"

#include "backends/midi_devices_jack.h"
#include "core/platform/platform_registry.h"
#include "support/fake_platform.h"
#include "support/jack_peer.h"
#include "support/ui/app_fixture.h"

namespace tavrine::test {

void registerJackMidi(FakePlatform& platform)
{
    platform.registry.registerService(
        QString::fromLatin1(platform_names::kMidiDevices),
        std::make_unique<JackMidiDeviceService>(std::chrono::milliseconds(50)));
}

bool receiveMidiFrom(JackPeer& peer, AppFixture& app)
{
    // Opened first: a failure leaves platform and profile untouched.
    if (!peer.open())
        return false;
    registerJackMidi(app.platform);
    app.library.profile.midi = true;
    app.library.profile.midiInPort = peer.name();
    return true;
}

} // namespace tavrine::test
