/*
 * Connects to one MIDI interface by name, turns its incoming packets into callbacks and builds
 * outgoing messages. connectMidi stores the name and subscribes to set-up changes, so an interface
 * that is missing now is connected by onMidiConfigChange when it appears. m_attachedDevice is set
 * from the start of a connect attempt, m_interfaceConnected only after it succeeds, and
 * m_attachment changes whenever an attachment begins or is given up, which is how a late connect
 * notices that it is outdated. Packets flow from the service through onMidiReceive to the
 * callbacks.
 */
#include "core/links/midi_helper.h"

#include "core/util/logging.h"

#include <algorithm>

namespace tavrine {

namespace {

// Manufacturer id 0x7D (non-commercial) followed by "M" and "A": Tavrine's alert message.
constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kAlertHeader[] = {0x7D, 0x4D, 0x41};
// Start byte, three header bytes, number, action, colour and closing byte: 8 bytes with an empty
// text.
constexpr int kShortestAlert = 8;
// A program value packs a 14-bit bank above a 7-bit program, 21 bits in all, so the largest is
// 2097151.
constexpr int kLargestProgramValue = (1 << 21) - 1;
constexpr int kLargestBank = (1 << 14) - 1;

// The cast keeps bytes above 127 positive where char is signed: 0xF0 reads as 240, not -16.
int byteAt(const QByteArray& packet, qsizetype index) { return static_cast<unsigned char>(packet.at(index)); }

QString packetText(const QByteArray& packet)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < packet.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += QString::number(byteAt(packet, i));
    }
    return text + QLatin1Char(']');
}

// The result points into `devices`, so the caller must keep that list alive and unchanged while
// using it. Of several devices with the same name the first one wins.
const MidiDevice* findByName(const QList<MidiDevice>& devices, const QString& name)
{
    const auto it = std::find_if(devices.cbegin(), devices.cend(), [&](const MidiDevice& d) { return d.name == name; });
    return it == devices.cend() ? nullptr : &*it;
}

} // namespace

// Starting with callbacks that do nothing lets the rest of the class call them without checking
// for empty ones.
MidiHelper::MidiHelper(MidiDeviceService* service) : m_service(service) { clearCallbacks(); }

MidiHelper::~MidiHelper()
{
    QObject::disconnect(m_dataSubscription);
    QObject::disconnect(m_setupSubscription);
}

void MidiHelper::setReceiveChannel(qint64 channel)
{
    // -1 means every channel. Clamping happens before the cast, so a huge value becomes 15 instead
    // of wrapping.
    m_receiveChannel = channel < 0 ? -1 : static_cast<int>(std::min<qint64>(channel, 15));
}

void MidiHelper::setSendChannel(qint64 channel)
{
    // Unlike the receive side there is no "every channel" here: the number is added to the status
    // byte, so a negative value falls back to 0.
    m_sendChannel = channel < 0 ? 0 : static_cast<int>(std::min<qint64>(channel, 15));
}

void MidiHelper::clearCallbacks()
{
    programChangeCallback = [](int) {};
    controlChangeCallback = [](int) {};
    noteOnCallback = [](int) {};
    alertCallback = [](const QString&) {};
    connectivityCallback = [](bool) {};
    midiAlertCallback = [](const MidiAlertMessage&) {};
    logCallback = [](const QString&) {};
}

std::optional<QList<MidiDevice>> MidiHelper::listDevices() const
{
    if (!m_service)
        return std::nullopt;
    return m_service->devices();
}

QList<MidiDevice> MidiHelper::foreignDevices() const { return withoutOwnDevice(listDevices()); }

QList<MidiDevice> MidiHelper::withoutOwnDevice(const std::optional<QList<MidiDevice>>& devices) const
{
    // An unavailable MIDI system also yields an empty list; systemProblem tells that case from
    // having no devices.
    if (!devices || !m_service)
        return {};
    const QString own = m_service->ownDeviceName();
    QList<MidiDevice> result;
    for (const MidiDevice& device : *devices) {
        if (device.name != own)
            result << device;
    }
    return result;
}

QStringList MidiHelper::getMidiInterfaces() const
{
    QStringList names;
    for (const MidiDevice& device : foreignDevices())
        names << device.name;
    names.sort(Qt::CaseSensitive);
    return names;
}

QStringList MidiHelper::getMidiInterfacesWithPorts() const
{
    QStringList names;
    for (const MidiDevice& device : foreignDevices()) {
        names << device.name + QStringLiteral(" (") + QString::number(device.inputPorts.size()) + QStringLiteral(" In, ")
                     + QString::number(device.outputPorts.size()) + QStringLiteral(" Out)");
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

QString MidiHelper::systemProblem() const
{
    if (!m_service)
        return QStringLiteral("this platform has no MIDI system");
    // An empty result means the system works, even when it lists no device at all.
    if (m_service->devices())
        return {};
    const QString reason = m_service->unavailableReason();
    return reason.isEmpty() ? QStringLiteral("the MIDI system does not answer") : reason;
}

void MidiHelper::connectMidi(const QString& interfaceName)
{
    if (m_attachedDevice && m_interfaceConnected)
        return;
    // The home screen may call this twice while the interface is still missing: one
    // subscription to set-up changes is enough.
    if (!m_setupSubscription && m_service) {
        // Subscribing comes before the first look at the devices, and the name is stored below, so
        // an interface that is plugged in later is still found.
        m_setupSubscription =
            connect(m_service.data(), &MidiDeviceService::setupChanged, this, &MidiHelper::onMidiConfigChange);
    }
    m_interfaceName = interfaceName;
    connectMidiInterface(interfaceName);
}

void MidiHelper::connectMidiInterface(const QString& name)
{
    if (m_attachedDevice)
        return;
    // Our own virtual device is never the interface: connecting it would loop our output
    // back into our input.
    const QList<MidiDevice> devices = foreignDevices();
    if (const MidiDevice* device = findByName(devices, name))
        connectFoundMidiInterface(*device);
}

// The device is taken by value because the coroutine outlives the caller's device list, into which
// a reference would dangle.
QCoro::Task<> MidiHelper::connectFoundMidiInterface(MidiDevice device)
{
    if (m_attachedDevice || !m_service)
        co_return;
    // Set before the wait, so a set-up change that arrives meanwhile starts no second connect.
    m_attachedDevice = device;
    // Remembers which attempt this is. If it is number 3 and disconnectMidi raises the counter to
    // 4 during the wait, the comparison after the wait fails and the connect is undone.
    const quint64 attachment = ++m_attachment;
    QPointer<MidiDeviceService> service = m_service;
    QPointer<MidiHelper> self(this);
    const bool connected = co_await service->connectDevice(device);
    // The helper may have been destroyed during the wait, so this check must come before any
    // member is touched.
    if (!self)
        co_return;
    if (m_attachment != attachment || !m_attachedDevice) {
        // Reset, disconnected or lost while the service was connecting: undo the late connect.
        if (connected && service)
            service->disconnectDevice(device);
        co_return;
    }
    if (!connected) {
        // Stay waiting: the next set-up change tries again.
        m_attachedDevice.reset();
        log(QStringLiteral("Midi Interface ") + device.name + QStringLiteral(" could not be connected"));
        co_return;
    }
    const QString text = QStringLiteral("Midi Interface ") + device.name + QStringLiteral(" connected!");
    log(text);
    m_interfaceConnected = true;
    alert(text);
    // Packets are subscribed before the connectivity callback runs, so whoever is told of the
    // connection finds it already listening.
    midiListen();
    connectivityCallback(true);
}

void MidiHelper::midiListen()
{
    log(QStringLiteral("start listening"));
    // Dropping the old subscription first keeps a repeated call from delivering each packet twice.
    QObject::disconnect(m_dataSubscription);
    if (m_service)
        m_dataSubscription = connect(m_service.data(), &MidiDeviceService::packetReceived, this, &MidiHelper::onMidiReceive);
}

void MidiHelper::stopListening()
{
    QObject::disconnect(m_dataSubscription);
    m_dataSubscription = {};
}

void MidiHelper::disconnectMidi()
{
    if (!(m_attachedDevice && m_interfaceConnected)) {
        // Still waiting for the interface (or for the service to connect it): stop waiting,
        // so a closed link does not come back by itself when the interface appears.
        QObject::disconnect(m_setupSubscription);
        m_setupSubscription = {};
        m_interfaceName.clear();
        if (m_attachedDevice) {
            // Makes a connect that is still waiting see itself as outdated when it resumes and
            // release the device.
            ++m_attachment;
            m_attachedDevice.reset();
        }
        return;
    }
    stopListening();
    // Has to precede the reset below, which destroys the device being passed.
    if (m_service)
        m_service->disconnectDevice(*m_attachedDevice);
    m_interfaceConnected = false;
    QObject::disconnect(m_setupSubscription);
    m_setupSubscription = {};
    m_attachedDevice.reset();
    ++m_attachment;
    m_interfaceName.clear();
    connectivityCallback(false);
    log(QStringLiteral("MIDI disconnected"));
}

// Works in any state, unlike disconnectMidi: it also clears the bank memory and reports the link
// as down even when nothing was attached.
void MidiHelper::resetMidi()
{
    alertAndLog(QStringLiteral("MIDI reset"));
    QObject::disconnect(m_setupSubscription);
    m_setupSubscription = {};
    stopListening();
    if (m_attachedDevice) {
        if (m_service)
            m_service->disconnectDevice(*m_attachedDevice);
        m_attachedDevice.reset();
        ++m_attachment;
    }
    m_interfaceConnected = false;
    resetBanks();
    m_interfaceName.clear();
    connectivityCallback(false);
}

void MidiHelper::resetBanks()
{
    // Bank 0 now counts as already sent, so programs 0 to 127 go out without a bank select unless
    // the caller forces one.
    m_lastBankSent = 0;
    m_bankLsb = 0;
    m_bankMsb = 0;
}

// Runs on every set-up change and does one of two things: without an attached device it looks for
// the remembered name, otherwise it checks that the attached device is still listed. A list that
// cannot be read counts as a lost device.
void MidiHelper::onMidiConfigChange()
{
    const std::optional<QList<MidiDevice>> listed = listDevices();
    if (!m_attachedDevice) {
        // No name is remembered after a disconnect or reset, so nothing is connected.
        if (m_interfaceName.isEmpty())
            return;
        const QList<MidiDevice> devices = withoutOwnDevice(listed);
        if (const MidiDevice* device = findByName(devices, m_interfaceName)) {
            alertAndLog(QStringLiteral("Interface re-connected - restarting"));
            connectFoundMidiInterface(*device);
        }
        return;
    }
    if (listed && findByName(*listed, m_attachedDevice->name))
        return;
    alertAndLog(QStringLiteral("Active Interface disconnected"));
    stopListening();
    connectivityCallback(false);
    m_interfaceConnected = false;
    // Saved before the reset destroys it. With the set-up subscription left in place, the same
    // interface is connected again when it returns.
    m_interfaceName = m_attachedDevice->name;
    m_attachedDevice.reset();
    ++m_attachment;
}

void MidiHelper::onMidiReceive(const QByteArray& packet)
{
    log(QStringLiteral("MIDI data: ") + packetText(packet));
    if (packet.isEmpty())
        return;
    const int status = byteAt(packet, 0);
    // System exclusive is handled before the channel check because the low four bits of 0xF0 are
    // not a channel.
    if (status == kSysExStart) {
        if (packet.size() >= 4 && byteAt(packet, 1) == kAlertHeader[0] && byteAt(packet, 2) == kAlertHeader[1]
            && byteAt(packet, 3) == kAlertHeader[2])
            handleSysEx(packet);
        return;
    }
    // The low half is the channel, the high half the kind: 0x93 is a note-on (9) on channel 3,
    // counted from 0.
    const int channel = status & 0x0F;
    const int kind = status >> 4;
    if (m_receiveChannel != -1 && channel != m_receiveChannel) {
        alertAndLog(QStringLiteral("Message on wrong receive channel"));
        return;
    }
    switch (kind) {
    case 0x9: {
        if (packet.size() < 3)
            return;
        const int note = byteAt(packet, 1);
        // By MIDI convention a note-on with velocity 0 is a note-off, which triggers nothing here.
        if (byteAt(packet, 2) == 0)
            return;
        alertAndLog(QStringLiteral("NoteOn ") + QString::number(note) + QStringLiteral(" received"));
        noteOnCallback(note);
        return;
    }
    case 0xB: {
        if (packet.size() < 3)
            return;
        const int controller = byteAt(packet, 1);
        const int value = byteAt(packet, 2);
        // Tested before the value, because 0 is a valid bank number. The bank is only stored and
        // takes effect with the next program change.
        if (controller == 0 || controller == 32) {
            // The same words for both bank controllers; the number tells them apart.
            alertAndLog(QStringLiteral("BankSelect LSB ") + QString::number(controller) + QStringLiteral(" received"));
            (controller == 0 ? m_bankMsb : m_bankLsb) = value;
        } else if (value > 0) {
            alertAndLog(QStringLiteral("CC ") + QString::number(controller) + QStringLiteral(" received"));
            // The callback gets the controller number, not its value; value 0 is only logged, so a
            // switch acts when pressed and not when released.
            controlChangeCallback(controller);
        } else {
            log(QStringLiteral("CC message not valid for Tavrine"));
        }
        return;
    }
    case 0xC: {
        if (packet.size() < 2)
            return;
        const int program = byteAt(packet, 1);
        alertAndLog(QStringLiteral("Program Change ") + QString::number(program + 1) + QStringLiteral(" received"));
        // The exact reverse of sendBankedProgramChange: bank bytes 1 and 2 with program 5 give
        // 16384 + 256 + 5 = 16645. The message above counts programs from 1, the callback from 0.
        programChangeCallback(m_bankMsb * 16384 + m_bankLsb * 128 + (program & 0x7F));
        return;
    }
    default:
        return;
    }
}

// Reads the fields by position and does not check the header, which onMidiReceive has matched
// beforehand. For F0 7D 4D 41 01 53 52 48 69 F7 the result is number 1, show, colour "R" and text
// "Hi".
std::optional<MidiAlertMessage> MidiHelper::decodeAlertSysEx(const QByteArray& packet)
{
    if (packet.size() < kShortestAlert)
        return std::nullopt;
    MidiAlertMessage message;
    message.number = byteAt(packet, 4);
    switch (byteAt(packet, 5)) {
    case 'S':
        message.type = MidiAlertMessageType::show;
        break;
    case 'H':
        message.type = MidiAlertMessageType::hide;
        break;
    case 'T':
        message.type = MidiAlertMessageType::toggle;
        break;
    // Any other byte, lower-case letters included, means flash.
    default:
        message.type = MidiAlertMessageType::flash;
        break;
    }
    message.colour = QString(QChar(byteAt(packet, 6)));
    // One character per byte, up to the closing byte of the packet.
    message.text = QString::fromLatin1(packet.constData() + 7, packet.size() - 8);
    return message;
}

void MidiHelper::handleSysEx(const QByteArray& packet)
{
    alertAndLog(QStringLiteral("MidiAlert SysEx received"));
    // A packet too short to decode has been announced above but reaches no callback.
    if (const std::optional<MidiAlertMessage> message = decodeAlertSysEx(packet))
        midiAlertCallback(*message);
}

void MidiHelper::sendBankedProgramChange(int programValue, bool alwaysSendBank)
{
    if (programValue < 0 || programValue > kLargestProgramValue)
        return; // -1 (no program) and out-of-range values send nothing
    const int bank = programValue >> 7;
    // Value 300 is bank 2, program 44. Sending 301 next stays in bank 2, so only the program
    // change goes out. The bank must go first, as a receiver applies it at the next program
    // change.
    if (bank != m_lastBankSent || alwaysSendBank)
        sendBankSelect(bank);
    send({0xC0 + m_sendChannel, programValue & 0x7F});
}

void MidiHelper::sendBankSelect(int bank)
{
    if (bank < 0 || bank > kLargestBank)
        return;
    // The 14-bit bank is split into two 7-bit halves, the high one on controller 0 and the low one
    // on 32: bank 130 is sent as 1 and 2.
    send({0xB0 + m_sendChannel, 0, bank >> 7});
    send({0xB0 + m_sendChannel, 32, bank & 0x7F});
    m_lastBankSent = bank;
}

void MidiHelper::sendControlChange(int controller)
{
    if (controller < 0 || controller > 127)
        return;
    // The full value 127 counts as "on"; onMidiReceive likewise reacts only to values above 0.
    send({0xB0 + m_sendChannel, controller, 127});
}

void MidiHelper::sendNoteOn(int note)
{
    if (note < 0 || note > 127)
        return;
    send({0x90 + m_sendChannel, note, 127});
}

void MidiHelper::sendNoteOff(int note)
{
    if (note < 0 || note > 127)
        return;
    send({0x80 + m_sendChannel, note, 0});
}

void MidiHelper::send(std::initializer_list<int> bytes)
{
    // Without a service the message is dropped silently, so the senders need no check of their
    // own.
    if (!m_service)
        return;
    QByteArray message;
    message.reserve(static_cast<qsizetype>(bytes.size()));
    for (int byte : bytes)
        message.append(static_cast<char>(byte));
    m_service->send(message);
}

void MidiHelper::alert(const QString& text)
{
    // The flag silences only the alert; log texts still reach their callback.
    if (showAlerts)
        alertCallback(text);
}

void MidiHelper::log(const QString& text)
{
    qCDebug(lcMidi).noquote() << text;
    logCallback(text);
}

void MidiHelper::alertAndLog(const QString& text)
{
    alert(text);
    log(text);
}

} // namespace tavrine
