#pragma once

#include "core/links/connection_status.h"
#include "core/links/midi_alert_message.h"
#include "core/profile/settings.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <vector>

namespace tavrine {

class CantabileHelper;
class MidiHelper;
class TLConnectHelper;

class LinkConnections;

// The right to the links' events. Screens take a lease when they are shown and connect to its
// signals; only the newest lease still held (the screen on top) hears the links, and when a
// screen lets its lease go (it closes) the links go back to the lease below. A lease lives no
// longer than its LinkConnections.
class LinkLease : public QObject {
    Q_OBJECT
public:
    ~LinkLease() override;
    // True while this lease is the one the links' events go to.
    bool isLive() const;

Q_SIGNALS:
    void midiProgramChange(int program);
    void midiControlChange(int controller);
    void midiNoteOn(int note);
    void midiAlert(const tavrine::MidiAlertMessage& message);
    void cantabileProgramChange(int program);
    void cantabileSongState(const QString& text);
    void cantabileControlChange(int value);
    void connectSongLoad(const QString& fileName);
    void connectCommand(const QString& command);
    // A short text for the information banner (links' alerts).
    void inform(const QString& text);
    // The MIDI alert display is set up (text size, position) before alerts can arrive.
    void midiAlertSetup();

private:
    friend class LinkConnections;
    explicit LinkLease(LinkConnections& links) : m_links(&links) {}
    LinkConnections* m_links;
};

// Opens, closes and wires the three remote links (MIDI, Cantabile, TL Connect) for the profile
// in use, and keeps the state each link last reported. The links' events go to the live
// lease (see LinkLease), so no screen swaps callbacks by hand.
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

    ~LinkConnections() override;

    // A new lease on top of those held: from now on the links' events go to it.
    std::unique_ptr<LinkLease> lease();

    // Opens the links `profile` enables, in the order Cantabile, TL Connect, MIDI.
    QCoro::Task<> openConnections(Settings profile);
    // Clears the callbacks, then closes the links `profile` enables, one after the other.
    QCoro::Task<> closeConnections(Settings profile);

    // Points each link `profile` enables at the leases, or takes its callbacks away.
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
    friend class LinkLease;
    void release(LinkLease* lease);
    // The lease the links' events go to now; null when no screen holds one.
    LinkLease* liveLease() const { return m_leases.empty() ? nullptr : m_leases.back(); }
    // Emits `signal` with `args` on the live lease.
    template <typename Signal, typename... Args>
    void deliver(Signal signal, Args&&... args) const;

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
    std::vector<LinkLease*> m_leases;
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
