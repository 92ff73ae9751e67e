#pragma once

#include "core/links/midi_alert_message.h"
#include "core/platform/midi_device_service.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavrine {

// The MIDI link: connects to one MIDI interface chosen by name, decodes what arrives from it
// and sends program changes, bank selects, controllers and notes. It follows the interface
// when it is unplugged and plugged in again. Screens install the callbacks and `showAlerts`
// directly; the screen that installed them last owns them.
class MidiHelper : public QObject {
    Q_OBJECT
public:
    // `service` may be null (no MIDI system on this platform): the link then lists nothing,
    // connects nothing and sends nothing.
    explicit MidiHelper(MidiDeviceService* service);
    ~MidiHelper() override;

    std::function<void(int)> programChangeCallback;
    std::function<void(int)> controlChangeCallback;
    std::function<void(int)> noteOnCallback;
    std::function<void(const QString&)> alertCallback;
    std::function<void(bool)> connectivityCallback;
    std::function<void(const MidiAlertMessage&)> midiAlertCallback;
    std::function<void(const QString&)> logCallback;
    bool showAlerts = false;

    void setReceiveChannel(qint64 channel);
    void setSendChannel(qint64 channel);
    int receiveChannel() const { return m_receiveChannel; }
    int sendChannel() const { return m_sendChannel; }
    void clearCallbacks();

    QStringList getMidiInterfaces() const;
    QStringList getMidiInterfacesWithPorts() const;
    // Why no interface can be listed or connected at all (no MIDI system on this machine),
    // or "" when the MIDI system answers.
    QString systemProblem() const;

    void connectMidi(const QString& interfaceName);
    void disconnectMidi();
    void resetMidi();
    void resetBanks();

    void sendBankedProgramChange(int programValue, bool alwaysSendBank);
    void sendBankSelect(int bank);
    void sendControlChange(int controller);
    void sendNoteOn(int note);
    void sendNoteOff(int note);

    QString interfaceName() const { return m_interfaceName; }
    bool interfaceConnected() const { return m_interfaceConnected; }
    bool isAttached() const { return m_attachedDevice.has_value(); }
    bool isWaitingForSetupChanges() const { return static_cast<bool>(m_setupSubscription); }
    int lastBankSent() const { return m_lastBankSent; }
    int bankMsb() const { return m_bankMsb; }
    int bankLsb() const { return m_bankLsb; }

    // Decodes the alert message in a system-exclusive packet that starts F0 7D 4D 41;
    // nullopt when the packet is too short to hold one.
    static std::optional<MidiAlertMessage> decodeAlertSysEx(const QByteArray& packet);

private:
    void connectMidiInterface(const QString& name);
    QCoro::Task<> connectFoundMidiInterface(MidiDevice device);
    void midiListen();
    void stopListening();
    void onMidiReceive(const QByteArray& packet);
    void handleSysEx(const QByteArray& packet);
    void onMidiConfigChange();

    void alert(const QString& text);
    void log(const QString& text);
    void alertAndLog(const QString& text);
    void send(std::initializer_list<int> bytes);
    std::optional<QList<MidiDevice>> listDevices() const;
    QList<MidiDevice> foreignDevices() const;
    QList<MidiDevice> withoutOwnDevice(const std::optional<QList<MidiDevice>>& devices) const;

    QPointer<MidiDeviceService> m_service;
    std::optional<MidiDevice> m_attachedDevice;
    QMetaObject::Connection m_dataSubscription;
    QMetaObject::Connection m_setupSubscription;
    QString m_interfaceName;
    bool m_interfaceConnected = false;
    // Counts attachments, so a connect that resumes after a reset knows it is stale.
    quint64 m_attachment = 0;
    int m_lastBankSent = 0;
    int m_bankLsb = 0;
    int m_bankMsb = 0;
    int m_receiveChannel = 0;
    int m_sendChannel = 0;
};

} // namespace tavrine
