// The settings screen's "Learn": the next note, controller or key becomes the command of a
// key entry. The rest of the screen's logic is in settings_page_logic.cpp.
#include "core/screens/settings_page_logic.h"

#include "core/control/actions.h"
#include "core/links/midi_helper.h"
#include "core/state/global_data_manager.h"
#include "core/state/settings_cache.h"
#include "core/util/clock.h"

namespace tavrine {

void SettingsPageManager::learnMidi(const QString& key)
{
    const QString port = m_globals.profiles().settingsCache.getValue(QStringLiteral("midiInPort"), QString()).toString();
    if (port.isEmpty()) {
        cancelLearning();
        report(QStringLiteral("Choose a MIDI device first"));
        return;
    }
    // This must come before the callbacks are set: it ends any running session, and ending a MIDI
    // one clears the callbacks and disconnects.
    startLearning(key, EntryLearn::midi, QStringLiteral("Play a note or move a controller on %1").arg(port));
    m_midi.setReceiveChannel(m_globals.profiles().settingsCache.getValue(QStringLiteral("midiInChannel"), qint64(-1)).toLongLong());
    // The link calls back while it handles a packet: the learned value is taken after that.
    const auto take = [this](qint64 code) {
        // learned() ends the session, which clears the callbacks, so a direct call would remove
        // the very callback that is still running.
        QMetaObject::invokeMethod(
            this, [this, code] { learned(int2Midi(code)); }, Qt::QueuedConnection);
    };
    // The code is a status part plus the number: note 60 gives 0x9000 + 60 = 0x903C, and
    // controller 7 gives 0xB007. int2Midi turns it into the text to store.
    m_midi.noteOnCallback = [take](int note) { take(0x9000 + note); };
    m_midi.controlChangeCallback = [take](int controller) { take(0xB000 + controller); };
    m_midi.connectMidi(port);
}

void SettingsPageManager::learnKey(const QString& key)
{
    startLearning(key, EntryLearn::key, QStringLiteral("Press a key"));
}

void SettingsPageManager::startLearning(const QString& key, EntryLearn kind, const QString& message)
{
    // One session runs at a time. The previous one ends without a message, before its fields are
    // overwritten.
    cancelLearning();
    m_learnKey = key;
    m_learnKind = kind;
    m_learnMessage = message;
    m_learnTimer = m_clock.createTimer();
    connect(m_learnTimer.get(), &Timer::timeout, this, [this] {
        finishLearning(QStringLiteral("Nothing was received in %1 seconds").arg(kLearnTimeoutMs / 1000));
    });
    m_learnTimer->start(std::chrono::milliseconds(kLearnTimeoutMs), true);
    Q_EMIT learningChanged();
}

void SettingsPageManager::cancelLearning()
{
    if (m_learnKind != EntryLearn::none)
        finishLearning({});
}

void SettingsPageManager::finishLearning(const QString& message)
{
    if (m_learnTimer) {
        m_learnTimer->stop();
        m_learnTimer.release()->deleteLater(); // this may run inside the timer's own signal
    }
    if (m_learnKind == EntryLearn::midi) {
        m_midi.clearCallbacks();
        m_midi.disconnectMidi();
    }
    // The session is idle before the signal and the report go out, so whoever reacts to them sees
    // no learning in progress. The link was closed above while the kind was still known.
    m_learnKind = EntryLearn::none;
    m_learnKey.clear();
    m_learnMessage.clear();
    Q_EMIT learningChanged();
    report(message);
}

void SettingsPageManager::learned(const QString& value)
{
    // Codes are queued, so a second note can arrive after the first has already ended the session;
    // with no session left it is dropped.
    if (m_learnKind == EntryLearn::none || value.isEmpty())
        return;
    // Copied first, because finishLearning clears m_learnKey.
    const QString key = m_learnKey;
    finishLearning({});
    m_globals.profiles().settingsCache.setBool(key, value);
    Q_EMIT valuesChanged();
}

bool SettingsPageManager::keyPressed(int qtKey)
{
    // False tells the caller that the key was not used here; during key learning the result is
    // true, even for a key that cannot be bound.
    if (m_learnKind != EntryLearn::key)
        return false;
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr: return true; // a modifier on its way to a key
    default: break;
    }
    const QString name = keyNameForQtKey(qtKey);
    if (name.isEmpty()) {
        // An unusable key changes only the prompt: the session and its running timeout stay, so
        // the user can press another one.
        m_learnMessage = QStringLiteral("This key cannot be used: press an arrow, Space, Return, Backspace, Escape, "
                                        "Page Up, Page Down or a letter");
        Q_EMIT learningChanged();
        return true;
    }
    learned(name);
    return true;
}

} // namespace tavrine
