#pragma once

namespace tavrine::test {

class AppFixture;
class FakePlatform;
class JackPeer;

// Makes RtMidi over the running JACK server the MIDI devices of `platform`. It compares the port
// list every 50 ms (the host's service every second), so the program sees a peer come and go
// within a test's wait.
void registerJackMidi(FakePlatform& platform);

// Opens `peer` on the running JACK server and sets `app` up to take MIDI from it: RtMidi over
// JACK as its MIDI devices, and a profile with the MIDI link on, receiving from the peer.
// False when the peer could not open.
bool receiveMidiFrom(JackPeer& peer, AppFixture& app);

} // namespace tavrine::test
