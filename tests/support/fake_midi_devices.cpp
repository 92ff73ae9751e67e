/*
 * Simulates a MIDI system with plain members that a test can read or set. Plugging, unplugging and
 * losing the list change deviceList first and emit setupChanged afterwards, so a listener that
 * asks for the devices sees the new state.
 */
#include "support/fake_midi_devices.h"

#include <QCoreApplication>
#include <QCoroSignal>

namespace tavrine::test {

FakeMidiDevices::FakeMidiDevices()
    : deviceList(QList<MidiDevice>{{QStringLiteral("Tavrine"), QStringLiteral("own"), QStringLiteral("virtual"),
                                    {QStringLiteral("Tavrine:out")}, {QStringLiteral("Tavrine:in")}, true}})
{
}

QCoro::Task<bool> FakeMidiDevices::connectDevice(const MidiDevice& device)
{
    connects << device.name;
    // connectResult is read after the wait, so a test can hold a connect, choose its outcome and
    // then release it.
    if (holdConnects)
        co_await qCoro(this, &FakeMidiDevices::connectsReleased);
    co_return connectResult;
}

void FakeMidiDevices::releaseConnects()
{
    Q_EMIT connectsReleased();
    QCoreApplication::sendPostedEvents();
}

void FakeMidiDevices::plug(const QString& name, int inputs, int outputs)
{
    // After loseDeviceList, plugging starts from an empty list, without the "Tavrine" entry.
    if (!deviceList)
        deviceList.emplace();
    // Input ports carry "out" names and output ports "in" names: "Pad" with one of each gets
    // "Pad:out 0" and "Pad:in 0".
    MidiDevice device{name, name + QStringLiteral("-id"), QStringLiteral("fake"), {}, {}, false};
    for (int i = 0; i < inputs; ++i)
        device.inputPorts << name + QStringLiteral(":out ") + QString::number(i);
    for (int i = 0; i < outputs; ++i)
        device.outputPorts << name + QStringLiteral(":in ") + QString::number(i);
    deviceList->append(device);
    Q_EMIT setupChanged();
}

void FakeMidiDevices::unplug(const QString& name)
{
    if (deviceList)
        deviceList->removeIf([&](const MidiDevice& device) { return device.name == name; });
    Q_EMIT setupChanged();
}

void FakeMidiDevices::loseDeviceList()
{
    deviceList.reset();
    Q_EMIT setupChanged();
}

void FakeMidiDevices::count(const QMetaMethod& signal, int change)
{
    if (signal == QMetaMethod::fromSignal(&MidiDeviceService::setupChanged))
        setupListeners += change;
    else if (signal == QMetaMethod::fromSignal(&MidiDeviceService::packetReceived))
        dataListeners += change;
}

QString hexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray bytesFromHex(const QString& text)
{
    // fromHex skips characters that are not hex digits, so the spaces written by hexBytes do no
    // harm.
    return QByteArray::fromHex(text.toLatin1());
}

} // namespace tavrine::test
