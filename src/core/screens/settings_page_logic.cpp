/*
 * Holds the logic between the settings table, the settings cache and the profiles. Opening the
 * screen refills the cache and the choice lists; the models then read through valueOf and
 * choicesFor, and edits go through setValue, which checks them, writes the cache and announces
 * valuesChanged. The cache is a working copy: leaving the screen rebuilds the settings from it,
 * saves the profile and stores the preferences. Choosing another profile does not wait for that,
 * since the current profile is saved and the cache refilled on the spot.
 */
#include "core/screens/settings_page_logic.h"

#include "core/links/midi_helper.h"
#include "core/profile/settings.h"
#include "core/state/settings_cache.h"
#include "core/screens/link_connections.h"
#include "core/screens/song_page_controls.h"
#include "core/state/global_data_manager.h"
#include "core/state/preferences_manager.h"
#include "core/util/clock.h"

#include <QColor>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace tavrine {

namespace {

const QString kNone = QStringLiteral("- none -");
const QString kSelectedProfile = QStringLiteral("selectedProfile");
const QString kSource = QStringLiteral("source");

// Tells ids and positions from texts. A bool or a double does not count as an integer here.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// Two choice values are the same when both are integers of equal value or both equal texts.
bool sameChoice(const QVariant& a, const QVariant& b)
{
    // An integer never equals a text: 5 and "5" are different choices, so a stored value must have
    // the type its choices use.
    if (isInteger(a) || isInteger(b))
        return isInteger(a) && isInteger(b) && a.toLongLong() == b.toLongLong();
    return a.toString() == b.toString();
}

bool isNumberInRange(QStringView digits, int maximum)
{
    // toInt also reports failure on overflow, so a run of digits too long for an int is refused
    // rather than wrapped.
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number >= 0 && number <= maximum;
}

} // namespace

// ---- the screen's logic -----------------------------------------------------------------

SettingsPageManager::SettingsPageManager(GlobalDataManager& globals, PreferencesManager& preferences, MidiHelper& midi,
                                         Clock& clock, QObject* parent)
    : QObject(parent), m_globals(globals), m_preferences(preferences), m_midi(midi), m_clock(clock)
{
    m_midiDevices = {{QString(), kNone}};
}

SettingsPageManager::~SettingsPageManager() = default;

int SettingsPageManager::indexOfChoice(const Choices& choices, const QVariant& value)
{
    // The first match wins; -1 means that the value is not among the choices.
    for (int i = 0; i < choices.size(); ++i) {
        if (sameChoice(choices[i].first, value))
            return i;
    }
    return -1;
}

SettingsEntryModel* SettingsPageManager::screen(const QString& id)
{
    const auto found = m_models.find(id);
    if (found != m_models.end())
        return found->second;
    const SettingsScreen* screen = findSettingsScreen(id);
    if (!screen)
        return nullptr;
    // Each screen's model is made on first request and kept, so later calls return the same
    // pointer. This object is its parent and deletes it; callers must not. An unknown id leaves
    // nothing in the map.
    auto* model = new SettingsEntryModel(*this, *screen, this);
    m_models.emplace(id, model);
    return model;
}

void SettingsPageManager::open()
{
    cancelLearning();
    m_globals.updateSettingsCache();
    buildChoices();
    m_globals.setSettingsCacheSelectedProfile(getCurrentProfileIndex());
    // Back to the "- none -" row alone until firstFrameShown has the interfaces listed again.
    m_midiDevices = {{QString(), kNone}};
    Q_EMIT valuesChanged();
}

// A zero timer runs its function from the event loop after the current work. With this object as
// context, the call is dropped if the object is destroyed first.
void SettingsPageManager::firstFrameShown()
{
    // After the frame: the list of interfaces can take the MIDI system a moment.
    QTimer::singleShot(0, this, [this] { startDetached(getMidiInterfaces()); });
}

void SettingsPageManager::refreshChoices()
{
    buildChoices();
    m_globals.setSettingsCacheSelectedProfile(getCurrentProfileIndex());
    // The stored source shows against the new choices (a deleted one shows as its number).
    Q_EMIT valuesChanged();
}

// Profiles and sources are snapshots, so a change to either shows only after open or
// refreshChoices. The views are read afresh in getViews instead.
void SettingsPageManager::buildChoices()
{
    m_profiles = getProfiles();
    m_sources = getSourcesByID();
}

SettingsPageManager::Choices SettingsPageManager::getProfiles() const
{
    Choices choices;
    // The value of a profile choice is its position in profileNames, the same index that
    // getCurrentProfileIndex returns and switchProfile expects.
    for (qsizetype i = 0; i < m_globals.profiles().profileNames.size(); ++i)
        choices.append({QVariant(qint64(i)), m_globals.profiles().profileNames[i]});
    return choices;
}

qint64 SettingsPageManager::getCurrentProfileIndex() const
{
    const qsizetype at = m_globals.profiles().profileNames.indexOf(m_globals.profiles().settings.profileName);
    // An unknown profile name falls back to the first position, even when the list is empty, so
    // callers must still check the range before using it.
    return at < 0 ? 0 : qint64(at);
}

SettingsPageManager::Choices SettingsPageManager::getSourcesByID() const
{
    // -1 stands for no source. getCurrentSourceID returns the same number when nothing is stored,
    // which is how this row gets selected.
    Choices choices{{QVariant(qint64(-1)), kNone}};
    for (const Source& source : m_globals.library().sources)
        choices.append({QVariant(source.id), source.name});
    return choices;
}

qint64 SettingsPageManager::getCurrentSourceID() const
{
    const QVariant value = m_globals.profiles().settingsCache.values().value(kSource);
    return isInteger(value) ? value.toLongLong() : -1;
}

QCoro::Task<> SettingsPageManager::getMidiInterfaces()
{
    QStringList names = m_midi.getMidiInterfaces();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    Choices choices{{QString(), kNone}};
    const QString stored = m_globals.profiles().settingsCache.getValue(QStringLiteral("midiInPort"), QString()).toString();
    // A stored port that is not plugged in still gets a row; without it the list would have no
    // match for the stored value. Only the label carries the mark, so the value stays the plain
    // port name.
    if (!stored.isEmpty() && !names.contains(stored))
        choices.append({stored, QString(stored + QStringLiteral(" <disconnected>"))});
    for (const QString& name : std::as_const(names))
        choices.append({name, name});
    m_midiDevices = choices;
    Q_EMIT valuesChanged();
    // Nothing is awaited above; this statement is what makes the function a coroutine.
    co_return;
}

SettingsPageManager::Choices SettingsPageManager::getViews() const
{
    // The marks of the drawer's setlist and book entries (trigram glyphs that DejaVu Sans
    // draws; the picture characters of an emoji font are missing on a stock desktop).
    static const QString kSetlistMark = QStringLiteral("\u2630 ");
    static const QString kBookMark = QStringLiteral("\u2637 ");
    Choices choices{{QString(), QStringLiteral("All Songs")}};
    // The prefix keeps a setlist and a book of the same name apart: "Gig" becomes "setlist:Gig" or
    // "book:Gig". The empty value stands for all songs.
    for (const QString& name : m_globals.getSetlistNames())
        choices.append({QString(QStringLiteral("setlist:") + name), QString(kSetlistMark + name)});
    for (const QString& name : m_globals.getBookNames())
        choices.append({QString(QStringLiteral("book:") + name), QString(kBookMark + name)});
    return choices;
}

SettingsPageManager::Choices SettingsPageManager::choicesFor(const SettingsEntry& entry) const
{
    switch (entry.choiceSource) {
    case ChoiceSource::fixed: return entry.choices;
    case ChoiceSource::profiles: return m_profiles;
    case ChoiceSource::sources: return m_sources;
    case ChoiceSource::views: return getViews();
    case ChoiceSource::midiDevices: return m_midiDevices;
    case ChoiceSource::keyBindings: {
        Choices choices;
        for (const QString& value : keyBindingValues())
            choices.append({value, value});
        return choices;
    }
    }
    return {};
}

QString SettingsPageManager::validateMidiCommand(const QString& text)
{
    const QString refused = QStringLiteral("Not a valid MIDI command");
    // Empty text is accepted, so a command can be cleared.
    if (text.isEmpty())
        return {};
    static const QRegularExpression number(QStringLiteral("^(N|CC) ?([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral("^N ?([A-G])(#?)(-?[0-9])$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Case is ignored and one space is optional: "CC 64" and "n60" pass, while "N 128" fits the
    // pattern but fails the range.
    if (const auto match = number.match(text); match.hasMatch())
        return isNumberInRange(match.capturedView(2), 127) ? QString() : refused;
    if (const auto match = named.match(text); match.hasMatch()) {
        const QString letter = match.captured(1).toUpper();
        const bool sharp = !match.captured(2).isEmpty();
        const int octave = match.captured(3).toInt();
        // These names have no sharp of their own: E is followed by F, and B by C.
        if (sharp && (letter == QLatin1String("E") || letter == QLatin1String("B")))
            return refused;
        // The pattern takes one digit with an optional minus, so "N C-2" gets this far and is
        // refused here. Octaves start at -1: with C4 as 60, C-1 is note 0.
        if (octave < -1 || octave > 9)
            return refused;
        // Octave 9 ends at G (note 127).
        if (octave == 9 && (letter == QLatin1String("A") || letter == QLatin1String("B") || (letter == QLatin1String("G") && sharp)))
            return refused;
        return {};
    }
    return refused;
}

QString SettingsPageManager::validatePort(const QString& text)
{
    bool ok = false;
    const qint64 port = text.toLongLong(&ok);
    // A TCP port is 0 to 65535; a larger number would be saved and fail only on stage.
    if (text.isEmpty() || !ok || port < 0 || port > 65535)
        return QStringLiteral("you need to enter a valid port number");
    return {};
}

QString SettingsPageManager::validateHostAddress(const QString& text)
{
    // "ws://" and "/api/socket" are put around the address: a scheme or a path typed here
    // would make an address that never connects.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (scheme.match(text).hasMatch() || text.startsWith(QLatin1String("//")))
        return QStringLiteral("Enter the address without \"http://\", like localhost:35007");
    // Catches what can follow or split a host: "localhost/api" stops at the slash. Empty text has
    // no characters to refuse and passes.
    for (const QChar c : text) {
        if (c.isSpace() || c == u'/' || c == u'?' || c == u'#')
            return QStringLiteral("Enter the address alone, like localhost:35007");
    }
    return {};
}

namespace {

// The entries whose bindings must differ: the keyboard's, or the MIDI input commands'.
enum class BindingGroup { none, keyboard, midiIn };

BindingGroup bindingGroupOf(const SettingsEntry& entry)
{
    if (entry.choiceSource == ChoiceSource::keyBindings)
        return BindingGroup::keyboard;
    // Having a MIDI "Learn" action is not enough: the key must also begin with "midiIn" for the
    // entry to join the group.
    if (entry.learn == EntryLearn::midi && entry.key.startsWith(QLatin1String("midiIn")))
        return BindingGroup::midiIn;
    return BindingGroup::none;
}

} // namespace

// Returns a warning naming the other entries with the same binding, or an empty string. It only
// informs: setValue does not consult it, so duplicates can be stored.
QString SettingsPageManager::duplicateBindingOf(const SettingsEntry& entry) const
{
    const BindingGroup group = bindingGroupOf(entry);
    if (group == BindingGroup::none)
        return {};
    const SettingsCache& cache = m_globals.profiles().settingsCache;
    // Keys compare as the names the table stores; MIDI commands by their codes, so "N 60"
    // and "N C4" are the same note.
    const auto binding = [&](const SettingsEntry& e) -> QString {
        const QString value = cache.getValue(e.key, QString()).toString().trimmed();
        if (group == BindingGroup::keyboard)
            return value == kNone ? QString() : value;
        // A text that gives no code counts as unbound, like "- none -" for keys, so entries
        // without a binding are not reported as duplicates of one another.
        const qint64 code = midi2Int(value);
        return code < 0 ? QString() : QString::number(code);
    };
    const QString mine = binding(entry);
    if (mine.isEmpty())
        return {};
    QStringList others;
    // The search covers the whole table, since a clash may sit on another screen than the one
    // being shown.
    for (const SettingsScreen& screen : settingsScreens()) {
        for (const SettingsEntry& other : screen.entries) {
            // Entries are told apart by key, so an entry never clashes with itself.
            if (other.key != entry.key && bindingGroupOf(other) == group && binding(other) == mine)
                others << other.label;
        }
    }
    if (others.isEmpty())
        return {};
    return QStringLiteral("Also bound to ") + others.join(QStringLiteral(", "));
}

QVariant SettingsPageManager::valueOf(const SettingsEntry& entry) const
{
    const SettingsCache& cache = m_globals.profiles().settingsCache;
    switch (entry.kind) {
    case EntryKind::toggle: return cache.getBool(entry.key);
    case EntryKind::slider: return cache.getValue(entry.key, 0.0).toDouble();
    case EntryKind::text:
    case EntryKind::color: return cache.getValue(entry.key, QString()).toString();
    case EntryKind::choice: {
        // The general path below would default a missing value to 0, which could be taken for a
        // source id; here it must become -1.
        if (entry.key == kSource)
            return getCurrentSourceID();
        const Choices choices = choicesFor(entry);
        // The default must have the type of the choices, or sameChoice would find no match for an
        // unset entry. Profiles are named outright because their list can be empty, leaving no
        // first choice to inspect.
        const bool integers = entry.choiceSource == ChoiceSource::profiles
                           || (!choices.isEmpty() && isInteger(choices.first().first));
        return integers ? cache.getValue(entry.key, qint64(0)) : cache.getValue(entry.key, QString());
    }
    case EntryKind::group:
    case EntryKind::link:
    case EntryKind::note: return {};
    }
    return {};
}

QString SettingsPageManager::setValue(const SettingsEntry& entry, const QVariant& value)
{
    // The cases that return leave the cache's value unchanged and send no signal, apart from a
    // profile choice, which switchProfile handles itself. The others write the cache and reach the
    // signal at the end.
    SettingsCache& cache = m_globals.profiles().settingsCache;
    switch (entry.kind) {
    case EntryKind::toggle: cache.setBool(entry.key, value.toBool()); break;
    case EntryKind::slider: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // NaN compares false with both limits, so it needs its own test.
        if (!ok || std::isnan(number) || number < entry.minimum || number > entry.maximum)
            return QStringLiteral("Choose a value from %1 to %2").arg(entry.minimum).arg(entry.maximum);
        // Snaps to the nearest step counted from the minimum: with minimum 10 and step 5, 23 gives
        // round(2.6) = 3 steps, so 25. The step must not be zero. The cap matters when the range
        // is no whole number of steps: from 0 to 10 by 4, 10 rounds up to 12 and is stored as 10.
        const double stepped = entry.minimum + std::round((number - entry.minimum) / entry.step) * entry.step;
        // Despite its name, setBool is used throughout this class for numbers and texts too.
        cache.setBool(entry.key, std::min(stepped, entry.maximum));
        break;
    }
    case EntryKind::text: {
        const QString text = value.toString();
        QString message;
        switch (entry.validator) {
        case EntryValidator::none: break;
        case EntryValidator::port: message = validatePort(text); break;
        case EntryValidator::midiCommand: message = validateMidiCommand(text); break;
        case EntryValidator::hostAddress: message = validateHostAddress(text); break;
        }
        if (!message.isEmpty())
            return message;
        cache.setBool(entry.key, text);
        break;
    }
    case EntryKind::color: {
        const QColor color(value.toString());
        if (!color.isValid())
            return QStringLiteral("Not a colour");
        // Alpha comes first and zeros pad to eight digits: opaque red becomes "#ffff0000". The
        // comparisons below rely on this lower-case form.
        QString stored = QStringLiteral("#%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
        // The palette's darkest grey and lightest grey stand in for pure black and white.
        if (entry.key == QLatin1String("backgroundColor") && stored == QLatin1String("#ff212121"))
            stored = QStringLiteral("#ff000000");
        if (entry.key == QLatin1String("dmBackgroundColor") && stored == QLatin1String("#fffafafa"))
            stored = QStringLiteral("#ffffffff");
        cache.setBool(entry.key, stored);
        break;
    }
    case EntryKind::choice: {
        const Choices choices = choicesFor(entry);
        const int at = indexOfChoice(choices, value);
        if (at < 0)
            return QStringLiteral("Not one of the choices");
        // The list's own value is stored, not the caller's, so the type written is the one that
        // valueOf and indexOfChoice expect.
        const QVariant chosen = choices[at].first;
        // A profile is not simply written to the cache: switching replaces the cache's contents,
        // and switchProfile sends its own signal.
        if (entry.key == kSelectedProfile)
            return switchProfile(chosen.toLongLong());
        if (entry.key == kSource && chosen.toLongLong() == -1)
            cache.remove(kSource); // a profile without a source stores none, not -1
        else if (isInteger(chosen))
            cache.setInt(entry.key, chosen.toLongLong());
        else
            cache.setBool(entry.key, chosen.toString());
        break;
    }
    case EntryKind::group:
    case EntryKind::link:
    case EntryKind::note: return QStringLiteral("Not a setting");
    }
    Q_EMIT valuesChanged();
    return {};
}

QString SettingsPageManager::switchProfile(qint64 index)
{
    if (index < 0 || index >= m_globals.profiles().profileNames.size())
        return QStringLiteral("Not one of the choices");
    // Taken before anything is loaded, so that a failed switch can put the selection back.
    const qint64 current = getCurrentProfileIndex();
    QString message;
    // Each step runs only if the one before succeeded: the edits move from the cache into the
    // settings, the current profile is saved, and only then is the chosen one loaded.
    if (Status rebuilt = m_globals.updateSettingsFromCache(); !rebuilt) {
        message = rebuilt.error;
    } else if (Status saved = m_globals.saveCurrentProfile(); !saved) {
        // Switching now would lose the edits of the profile that could not be saved.
        message = saved.error;
    } else if (Status loaded = m_globals.loadProfileWithSource(m_globals.profiles().profileNames[index]); !loaded) {
        message = loaded.error;
    }
    if (!message.isEmpty()) {
        // The list may already show the new choice; restoring the index and sending the signal
        // turns it back to the old profile.
        m_globals.setSettingsCacheSelectedProfile(current);
        report(message);
        Q_EMIT valuesChanged();
        return message;
    }
    // This option belongs to the preferences, not to the profile, and is stored only on leaving.
    // It is carried across the refill so that an unsaved change survives the switch.
    const bool promptforProfile = m_globals.profiles().settingsCache.getBool(QStringLiteral("promptforProfile"));
    m_globals.updateSettingsCache();
    m_globals.profiles().settingsCache.setBool(QStringLiteral("promptforProfile"), promptforProfile);
    // The source entry follows what the library has after the load; a negative id removes the key,
    // just as choosing "- none -" does.
    if (m_globals.library().sourceId >= 0)
        m_globals.profiles().settingsCache.setInt(kSource, m_globals.library().sourceId);
    else
        m_globals.profiles().settingsCache.remove(kSource);
    m_globals.setSettingsCacheSelectedProfile(index);
    Q_EMIT valuesChanged();
    return {};
}

Status SettingsPageManager::saveOnExit()
{
    // If the settings cannot be rebuilt, nothing is saved and the source stays as it is.
    if (Status rebuilt = m_globals.updateSettingsFromCache(); !rebuilt)
        return rebuilt;
    const Status saved = m_globals.saveCurrentProfile();
    // The source is applied even when saving failed; the result still reports the failed save.
    m_globals.setSource(getCurrentSourceID());
    return saved;
}

void SettingsPageManager::saveProfileSelection()
{
    m_globals.storeCurrentProfileToPrefs();
    // The cache holds this option while the screen is open; it reaches the preferences here, when
    // leave runs.
    m_preferences.setSelectProfileOnStart(m_globals.profiles().settingsCache.getBool(QStringLiteral("promptforProfile")));
}

void SettingsPageManager::saveSyncOption()
{
    const SettingsCache& cache = m_globals.profiles().settingsCache;
    m_preferences.setStartupSyncBehavior(cache.getInt(QStringLiteral("startupSyncBehavior")));
    m_preferences.setSyncOnStartup(cache.getBool(QStringLiteral("syncOnStartup")));
    m_preferences.setAutoCloseSync(cache.getBool(QStringLiteral("autoCloseSync")));
}

QString SettingsPageManager::leave()
{
    // Ends a running "Learn" first, which releases the MIDI link and keeps a late note from
    // changing the cache after the save.
    cancelLearning();
    const Status saved = saveOnExit();
    // The preferences are stored even if the profile could not be saved, so one failure does not
    // discard the other changes.
    saveProfileSelection();
    saveSyncOption();
    if (!saved)
        report(saved.error);
    return saved.error;
}

void SettingsPageManager::report(const QString& message)
{
    // An empty message is silent by design of the callers: finishLearning passes one when a
    // session ends normally or is cancelled. Without an alert function, messages are dropped.
    if (m_alert && !message.isEmpty())
        m_alert(message);
}

QVariantList SettingsPageManager::paletteForQml() const
{
    QVariantList families;
    // Each family becomes a map with "name" and "shades", since QML cannot read the fields of a
    // plain struct.
    for (const ColorFamily& family : colorPalette())
        families << QVariantMap{{QStringLiteral("name"), family.name}, {QStringLiteral("shades"), family.shades}};
    return families;
}

} // namespace tavrine
