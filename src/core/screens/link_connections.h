#pragma once

#include "core/links/connection_status.h"
#include "core/links/midi_alert_message.h"
#include "core/profile/settings.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace tavrine {

class CantabileHelper;
class MidiHelper;
class TLConnectHelper;

// What the visible screen does with the links' events. An empty entry means "nothing".
struct LinkEvents {
    std::function<void(int program)> midiProgramChange;
    std::function<void(int controller)> midiControlChange;
    std::function<void(int note)> midiNoteOn;
    std::function<void(const MidiAlertMessage&)> midiAlert;
    std::function<void(int program)> cantabileProgramChange;
    std::function<void(const QString&)> cantabileSongState;
    std::function<void(int value)> cantabileControlChange;
    std::function<void(const QString& fileName)> connectSongLoad;
    std::function<void(const QString& command)> connectCommand;
    // A short text for the information banner (links' alerts).
    std::function<void(const QString&)> inform;
    // The MIDI alert display is set up (text size, position) before alerts can arrive.
    std::function<void()> midiAlertSetup;
};

// Opens, closes and wires the three remote links (MIDI, Cantabile, TL Connect) for the profile
// in use, and keeps the state each link last reported. The links hold one set of callbacks at
// a time: the visible screen installs its `LinkEvents` with connectCallbacks and clears them
// with disconnectCallbacks before it opens another screen.
class LinkConnections : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool midiConnected READ midiConnected NOTIFY statusChanged)
    Q_PROPERTY(int cantabileStatus READ cantabileStatusValue NOTIFY statusChanged)
    Q_PROPERTY(int connectStatus READ connectStatusValue NOTIFY statusChanged)
public:
    LinkConnections(MidiHelper& midi, CantabileHelper& cantabile, TLConnectHelper& connect, QObject* parent = nullptr);

    bool midiConnected() const { return m_midiConnected; }
    ConnectionStatus cantabileStatus() const { return m_cantabileStatus; }
    ConnectionStatus connectStatus() const { return m_connectStatus; }
    int cantabileStatusValue() const { return int(m_cantabileStatus); }
    int connectStatusValue() const { return int(m_connectStatus); }

    // The events of the screen that is visible now; used by the next connect or open.
    void setEvents(LinkEvents events) { m_events = std::move(events); }

    // Opens the links `profile` enables, in the order Cantabile, TL Connect, MIDI.
    QCoro::Task<> openConnections(Settings profile);
    // Clears the callbacks, then closes the links `profile` enables, one after the other.
    QCoro::Task<> closeConnections(Settings profile);

    // Installs the visible screen's events on each link `profile` enables.
    void connectCallbacks(const Settings& profile);
    void disconnectCallbacks(const Settings& profile);

    // Re-reads every link's state (after another screen had the callbacks).
    void refreshStatuses(const Settings& profile);

    // The title bar's link buttons: reconnect what the user sees disconnected.
    void pressMidi(const Settings& profile);
    void pressConnect(const Settings& profile);
    QCoro::Task<> pressCantabile();

    // Cantabile's event endpoints: a screen that hands the links to another one for a while
    // stops listening and starts again when it is back.
    QCoro::Task<> stopCantabileListening();
    QCoro::Task<> startCantabileListening();

Q_SIGNALS:
    void statusChanged();

private:
    QCoro::Task<> cantabileSetup(const Settings& profile);
    void connectSetup(const Settings& profile);
    void connectStop(const Settings& profile);
    void midiSetup(const Settings& profile);
    void midiStop();
    void setMidiCallbacks(const Settings& profile);
    void setCantabileCallbacks(const Settings& profile);
    void setConnectCallbacks(const Settings& profile);
    void setMidiConnected(bool connected);
    void setCantabileStatus(ConnectionStatus status);
    void setConnectStatus(ConnectionStatus status);

    MidiHelper& m_midi;
    CantabileHelper& m_cantabile;
    TLConnectHelper& m_connect;
    LinkEvents m_events;
    bool m_midiConnected = false;
    ConnectionStatus m_cantabileStatus = ConnectionStatus::disconnected;
    ConnectionStatus m_connectStatus = ConnectionStatus::disconnected;
};

// The profile's Cantabile message for a control value of 11 to 15 (messages 0 to 4); empty
// for other values and for messages not set.
QString cantabileMessageFor(const Settings& profile, int value);

// Runs a step that nobody waits for; QCoro keeps the coroutine alive until it ends.
inline void startDetached(QCoro::Task<> task) { Q_UNUSED(task); }

} // namespace tavrine
