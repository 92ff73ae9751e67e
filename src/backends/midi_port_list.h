#pragma once

#include "core/platform/midi_device_service.h"

namespace tavrine {

// The device of `list` with identifier `id`, added at the end (named `name`, of `type`, not
// connected) when the list has none yet: the MIDI systems report ports, the service groups
// them into devices in the order they first appear.
MidiDevice& deviceWithId(QList<MidiDevice>& list, const QString& id, const QString& name, const QString& type);

// One line per port of every device but the service's own ("virtual") ones, sorted: two equal
// snapshots mean nothing came or went.
QStringList portSnapshot(const QList<MidiDevice>& devices);

} // namespace tavrine
