#pragma once

namespace tavrine::test {

class FakeMidiDevices;
class FakePlatform;

// Registers on `platform` fakes of the two services the links reach for at start-up: a MIDI
// system in memory with nothing plugged, and service discovery on an imaginary network.
// Returns the MIDI system, for the test to plug devices into and feed packets through.
FakeMidiDevices& registerFakeLinkServices(FakePlatform& platform);

} // namespace tavrine::test
