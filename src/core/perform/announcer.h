#pragma once

#include "core/library/records.h"
#include "core/profile/settings.h"

#include <QCoroTask>
#include <QLatin1StringView>
#include <QObject>
#include <functional>

namespace tavrine {

class CantabileHelper;
class GlobalDataManager;
class MidiHelper;
class TLConnectHelper;

// Tells the world outside what the song page does: every entry it loads (a program change
// to Cantabile and on MIDI out, the song's file name or the entry's title to TL Connect
// slaves) and the moves it makes (the action's MIDI key, the command word to slaves).
//
// Slaves are sent only what a master does itself; the page decides which moves were made.
class Announcer : public QObject {
    Q_OBJECT
public:
    Announcer(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile, TLConnectHelper& connect,
              QObject* parent = nullptr);

    void setSettings(const Settings& settings) { m_s = settings; }
    bool isMaster() const;

    // Announces the entry a load starts. Cantabile is waited for first; when `stillWanted`
    // says no after that wait (a newer load began), nothing more is sent and the answer is
    // false.
    QCoro::Task<bool> announceLoad(SetlistItem item, std::function<bool()> stillWanted);
    // The MIDI key of an action (`code` as the profile stores it; below 0 for none).
    void sendActionKey(qint64 code);
    // A command word to the slaves, when this page is a master.
    void sendCommand(QLatin1StringView command);

private:
    qint64 programFor(const SetlistItem& item) const;

    GlobalDataManager& m_globals;
    MidiHelper& m_midi;
    CantabileHelper& m_cantabile;
    TLConnectHelper& m_connect;
    Settings m_s;
};

} // namespace tavrine
