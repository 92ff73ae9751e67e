#pragma once

#include "core/platform/midi_device_service.h"

#include <memory>

namespace tavrine {

// The MIDI device service of this machine: the ALSA sequencer where the machine has one,
// otherwise a running JACK server. With neither, a service without a device list that says
// why, after one line in the log.
std::unique_ptr<MidiDeviceService> openMidiSystem();

} // namespace tavrine
