#pragma once

#include "core/screens/settings_entries.h"
#include "core/screens/settings_entry_model.h"
#include "core/util/result.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>

namespace tavrine {

class Clock;
class GlobalDataManager;
class MidiHelper;
class PreferencesManager;
class SettingsPageManager;
class Timer;

// Logic of the settings screen: opens it on a fresh copy of the active profile in the
// settings cache, answers the choices of its lists, stores edited values in the cache,
// switches the profile, saves everything when the screen is left, and learns MIDI and
// keyboard commands for the key entries.
class SettingsPageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString learningKey READ learningKey NOTIFY learningChanged)
    Q_PROPERTY(QString learnMessage READ learnMessage NOTIFY learningChanged)
    Q_PROPERTY(QVariantList palette READ paletteForQml CONSTANT)
public:
    // How long a "Learn" waits for a note, a controller or a key.
    static constexpr int kLearnTimeoutMs = 8000;

    SettingsPageManager(GlobalDataManager& globals, PreferencesManager& preferences, MidiHelper& midi, Clock& clock,
                        QObject* parent = nullptr);
    ~SettingsPageManager() override;

    // Where failures the user must hear of go (a profile that cannot be saved).
    void setAlert(std::function<void(const QString&)> alert) { m_alert = std::move(alert); }

    // The entries of a screen ("main", "midi", ...); null for an unknown id.
    Q_INVOKABLE tavrine::SettingsEntryModel* screen(const QString& id);

    // The screen opens: the cache from the active profile, the choices, the selected index.
    Q_INVOKABLE void open();
    // The screen's first frame was drawn: the MIDI device choices are read.
    Q_INVOKABLE void firstFrameShown();
    // Back from the profiles or the sources screen: their choices again.
    Q_INVOKABLE void refreshChoices();
    // The back action: the profile and the preferences saved. "" on success, else the
    // message that was also shown.
    Q_INVOKABLE QString leave();

    // The choices of the lists (value, label) in the order shown.
    using Choices = QList<std::pair<QVariant, QString>>;
    Choices getProfiles() const;
    qint64 getCurrentProfileIndex() const;
    Choices getSourcesByID() const;
    qint64 getCurrentSourceID() const;
    QCoro::Task<> getMidiInterfaces();
    Choices midiInterfaces() const { return m_midiDevices; }
    Choices getViews() const;
    Choices choicesFor(const SettingsEntry& entry) const;
    // The index of `value` among `choices` (integers by value, texts as written), -1 when absent.
    static int indexOfChoice(const Choices& choices, const QVariant& value);

    // null (an empty string) when `text` is a MIDI command string Tavrine accepts, else
    // "Not a valid MIDI command".
    static QString validateMidiCommand(const QString& text);
    static QString validatePort(const QString& text);
    // null when `text` is a host address with an optional port ("localhost:35007"), without
    // a scheme: the link puts "ws://" in front of it.
    static QString validateHostAddress(const QString& text);
    // For a keyboard or MIDI input command entry: the labels of the other commands bound to
    // the same key or MIDI command, as a warning ("" when there are none). The first
    // binding in the table is the one that acts, so a duplicate is an action that never runs.
    QString duplicateBindingOf(const SettingsEntry& entry) const;

    // The three steps of leaving the screen.
    Status saveOnExit();
    void saveProfileSelection();
    void saveSyncOption();

    // Another profile chosen under "Selected Profile": the current one saved, the chosen one
    // loaded into the cache. "" on success.
    QString switchProfile(qint64 index);

    // The value the entry shows, and storing a new one ("" or the message).
    QVariant valueOf(const SettingsEntry& entry) const;
    QString setValue(const SettingsEntry& entry, const QVariant& value);

    // "Learn" beside a MIDI key entry: the next note or controller from the chosen MIDI
    // device is stored as the entry's command. Beside a keyboard entry: the next key.
    Q_INVOKABLE void learnMidi(const QString& key);
    Q_INVOKABLE void learnKey(const QString& key);
    Q_INVOKABLE void cancelLearning();
    // A key pressed on the screen (a Qt key code): true when it was taken for learning.
    Q_INVOKABLE bool keyPressed(int qtKey);
    QString learningKey() const { return m_learnKey; }
    QString learnMessage() const { return m_learnMessage; }

    QVariantList paletteForQml() const;

Q_SIGNALS:
    // The cache's values or the lists' choices changed: every entry shows itself again.
    void valuesChanged();
    void learningChanged();

private:
    void buildChoices();
    void startLearning(const QString& key, EntryLearn kind, const QString& message);
    void finishLearning(const QString& message);
    void learned(const QString& value);
    void report(const QString& message);

    GlobalDataManager& m_globals;
    PreferencesManager& m_preferences;
    MidiHelper& m_midi;
    Clock& m_clock;
    std::function<void(const QString&)> m_alert;
    // One model per screen, children of this object (QML only borrows them).
    std::map<QString, SettingsEntryModel*> m_models;
    Choices m_profiles;
    Choices m_sources;
    Choices m_midiDevices;
    QString m_learnKey;
    EntryLearn m_learnKind = EntryLearn::none;
    QString m_learnMessage;
    std::unique_ptr<Timer> m_learnTimer;
};

} // namespace tavrine
