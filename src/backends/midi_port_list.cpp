/*
 * Groups ports into devices by identifier and turns device lists into sorted lines, so the order
 * in which ports were reported does not matter when two are compared.
 */
#include "backends/midi_port_list.h"

namespace tavrine {

MidiDevice& deviceWithId(QList<MidiDevice>& list, const QString& id, const QString& name, const QString& type)
{
    for (MidiDevice& device : list) {
        if (device.id == id)
            return device;
    }
    list << MidiDevice{name, id, type, {}, {}, false};
    // The reference holds only until the list next grows or is copied.
    return list.back();
}

QStringList portSnapshot(const QList<MidiDevice>& devices)
{
    QStringList lines;
    for (const MidiDevice& device : devices) {
        if (device.type == QLatin1String("virtual"))
            continue;
        for (const QString& port : device.inputPorts)
            lines << QStringLiteral("in ") + port;
        for (const QString& port : device.outputPorts)
            lines << QStringLiteral("out ") + port;
    }
    lines.sort();
    return lines;
}

} // namespace tavrine
