/*
 * Passes the song page's loads and moves on to Cantabile, the MIDI output and TL Connect slaves,
 * each behind its own switches in m_s. A load works out its program number once, then serves
 * Cantabile, the slaves and MIDI in that order. Only the Cantabile step suspends, so that is where
 * a newer load can overtake it.
 */
#include "core/perform/announcer.h"

#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/play_queue.h"
#include "core/state/global_data_manager.h"

#include <QPointer>

namespace tavrine {

Announcer::Announcer(GlobalDataManager& globals, MidiHelper& midi, CantabileHelper& cantabile,
                     TLConnectHelper& connect, QObject* parent)
    : QObject(parent), m_globals(globals), m_midi(midi), m_cantabile(cantabile), m_connect(connect)
{
}

bool Announcer::isMaster() const
{
    return m_s.tavrineConnect && m_s.connectRole == QLatin1String("master");
}

// A result of -1 makes announceLoad skip both program changes. Dividers are looked up by their
// decorated text: a section titled Encore is searched as "--- Encore ---".
qint64 Announcer::programFor(const SetlistItem& item) const
{
    switch (item.type) {
    case ItemType::song:
        return m_globals.getSongOutPC(item.songID);
    case ItemType::instruction:
    case ItemType::section:
        return m_globals.getNonSongOutPC(dividerText(item));
    }
    return -1;
}

QCoro::Task<bool> Announcer::announceLoad(SetlistItem item, std::function<bool()> stillWanted)
{
    QPointer<Announcer> self(this);
    const qint64 program = programFor(item);

    if (m_s.cantabileNetwork && m_s.cantabileSendPC && program != -1) {
        co_await m_cantabile.loadSong(int(program));
        // `self` is tested first, since the members read below are gone with the announcer.
        if (!self || !stillWanted())
            co_return false;
    }

    if (isMaster()) {
        if (item.type == ItemType::song) {
            const QString fileName = m_globals.getSongFileNameForID(item.songID);
            if (!fileName.isEmpty())
                m_connect.sendSongChange(fileName);
        } else {
            m_connect.sendSongChange(item.title);
        }
    }

    if (m_s.midi && m_s.midiOutPC && program != -1)
        m_midi.sendBankedProgramChange(int(program), m_s.midiAlwaysSendBankSelect);
    co_return true;
}

void Announcer::sendCommand(QLatin1StringView command)
{
    if (isMaster())
        m_connect.sendCommand(QString(command));
}

void Announcer::sendActionKey(qint64 code)
{
    if (!m_s.midi || !m_s.midiOutKeys || code < 0)
        return;
    // The status is in bits 8 to 15 and the data in the low byte: 0x903C gives 0x90 and 60, sent
    // as note on, then note off. A status of 0x91 sends nothing.
    const int statusByte = int((code >> 8) & 0xFF);
    const int data = int(code & 0xFF);
    if (statusByte == 0x90) {
        m_midi.sendNoteOn(data);
        m_midi.sendNoteOff(data);
    } else if (statusByte == 0xB0) {
        m_midi.sendControlChange(data);
    }
}

} // namespace tavrine
