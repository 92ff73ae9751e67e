/*
 * Carries out the profile actions in two layers. Plain methods do the work and mostly report
 * failure as text, empty on success; coroutine steps around them ask the user first, hand that
 * text to showAlert and refresh the rows through updateProfiles. The names and the active profile
 * stay in the GlobalDataManager, while the name dialogs share one text field here. Without a popup
 * host the dialog steps end at once. After each co_await they test a QPointer, because the manager
 * may be destroyed while a dialog is open.
 */
#include "core/screens/profiles_page_logic.h"

#include "core/messages/popup_host.h"
#include "core/profile/profile_directory.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"
#include "core/util/file_io.h"
#include "core/util/json.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>

namespace tavrine {

namespace {

// The window's clipboard; none in a program without a window.
QClipboard* clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// Expects a name already trimmed by the caller. "Live.1" passes, while "Live.", "A/B" and an empty
// name fail.
bool validProfileCharacters(const QString& name)
{
    if (name.isEmpty() || name.endsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        // The null character needs its own test, since a QLatin1String built from a literal ends
        // before the terminator and so can't contain it.
        if (c == QChar(0) || QLatin1String("\"*/:<>?|").contains(c))
            return false;
    }
    return true;
}

} // namespace

ProfilePageManager::ProfilePageManager(GlobalDataManager& globals, QObject* parent) : QObject(parent), m_globals(globals) {}

QStringList ProfilePageManager::getAllProfiles() const { return m_globals.profiles().profileNames; }

bool ProfilePageManager::isActiveProfile(const QString& name) const { return name == m_globals.profiles().currentProfileName; }

QString ProfilePageManager::loadProfile(const QString& name)
{
    // The settings screen's edits of the active profile are kept; a cache that was never
    // loaded holds no edits and must not replace the profile with defaults.
    if (!m_globals.profiles().settingsCache.values().isEmpty()) {
        if (Status status = m_globals.updateSettingsFromCache(); !status)
            return status.error;
    }
    // The order matters: edits go from the cache into the active profile, that profile is saved,
    // and only then is the new one loaded. A failure at either earlier step returns before the
    // load, so the switch isn't attempted.
    if (Status status = m_globals.saveCurrentProfile(); !status)
        return status.error;
    if (Status status = m_globals.loadProfileWithSource(name); !status)
        return status.error;
    // Refilled only after a successful load; a failed one leaves the cache as it was. The
    // library's source id is written last, over what the refill put under that key.
    m_globals.updateSettingsCache();
    m_globals.profiles().settingsCache.setInt(QStringLiteral("source"), m_globals.library().sourceId);
    return {};
}

void ProfilePageManager::updateProfiles()
{
    m_globals.getProfileNamesFromFiles();
    // Emitted even when the names are the same, because rows() also carries the active mark, which
    // a switch changes without touching the names.
    Q_EMIT rowsChanged();
}

// When the only profile is also the active one, the first test answers, so the user reads the
// message about the last profile.
QString ProfilePageManager::deleteProfile(const QString& name)
{
    if (m_globals.profiles().profileNames.size() == 1)
        return QStringLiteral("Can't delete the last profile");
    if (isActiveProfile(name))
        return QStringLiteral("Can't delete active profile");
    return m_globals.deleteProfile(name).error;
}

QString ProfilePageManager::createProfile(const QString& name)
{
    Settings profile = m_globals.createInitializedProfile();
    profile.profileName = name;
    // A profile made from defaults starts without a content source, unlike one from the clipboard
    // or a file, which keeps the source found for it.
    profile.source.reset();
    return createProfileFromProfile(profile);
}

QString ProfilePageManager::createProfileFromProfile(const Settings& profile)
{
    // Never over an existing profile: the name rule was checked when the user gave the name,
    // but a file may have appeared since.
    if (m_globals.profileExists(profile.profileName))
        return QStringLiteral("A profile named \"%1\" exists already").arg(profile.profileName);
    return m_globals.createProfile(profile).error;
}

QString ProfilePageManager::renameProfile(const QString& oldName, const QString& newName)
{
    if (Status status = m_globals.renameProfile(oldName, newName); !status)
        return status.error;
    const QString key = QStringLiteral("profileName");
    if (m_globals.profiles().settingsCache.getValue(key, QString()).toString() == oldName)
        m_globals.profiles().settingsCache.setBool(key, newName);
    return {};
}

ProfilePageManager::NameCheck ProfilePageManager::checkNewName(const QString& name) const
{
    const QString trimmed = name.trimmed();
    if (!validProfileCharacters(trimmed))
        return NameCheck::badCharacters;
    if (m_globals.profiles().profileNames.contains(trimmed))
        return NameCheck::exists;
    return NameCheck::valid;
}

bool ProfilePageManager::validateRename(const QString& oldName, const QString& newName) const
{
    const QString trimmed = newName.trimmed();
    // The unchanged name is tested for characters only, since checkNewName would find it in the
    // list and answer exists. Renaming "Live" to " Live " is therefore accepted, while the name of
    // another listed profile is refused.
    return trimmed == oldName ? validProfileCharacters(trimmed) : checkNewName(trimmed) == NameCheck::valid;
}

// An exported profile carries its source's name beside its data; getProfileFromString turns that
// name back into an id on import.
QString ProfilePageManager::sourceNameOf(const Settings& profile) const
{
    return profile.source ? m_globals.getSourceName(*profile.source) : QString();
}

bool ProfilePageManager::copyProfileToClipboard(const QString& name)
{
    const Result<Settings> profile = m_globals.getProfile(name);
    QClipboard* board = clipboard();
    if (!profile || !board)
        return false;
    const QString text = QString::fromUtf8(profile->toClipboard(sourceNameOf(profile.value())));
    board->setText(text);
    // The system may refuse (no clipboard owner on this display): only what is there counts.
    return board->text() == text;
}

std::optional<Settings> ProfilePageManager::getProfileFromClipboard() const
{
    const QClipboard* board = clipboard();
    const QString text = board ? board->text() : QString();
    if (text.isEmpty())
        return std::nullopt;
    return getProfileFromString(text);
}

std::optional<Settings> ProfilePageManager::getProfileFromString(const QString& text) const
{
    QString error;
    const Json map = parseJson(text.toUtf8(), &error);
    // Text that parses but isn't an object, such as 42 or [1], is refused here, before the lookups
    // by key.
    if (!error.isEmpty() || !map.is_object())
        return std::nullopt;
    Result<Settings> profile = Settings::fromMapFile(map);
    if (!profile)
        return std::nullopt;
    Settings result = profile.value();
    QString sourceName;
    if (const auto it = map.find("sourceName"); it != map.end() && it->is_string())
        sourceName = QString::fromStdString(it->get<std::string>());
    // Replaces whatever source fromMapFile set: the id comes from the lookup by name. A missing or
    // non-string "sourceName" leads to a lookup with an empty name.
    result.source = m_globals.getSourceID(sourceName);
    return result;
}

void ProfilePageManager::clearClipboard()
{
    if (QClipboard* board = clipboard())
        board->setText(QString());
}

QString ProfilePageManager::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QVariantList ProfilePageManager::rows() const
{
    QVariantList rows;
    for (const QString& name : m_globals.profiles().profileNames)
        rows.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("active"), isActiveProfile(name)}});
    return rows;
}

void ProfilePageManager::open()
{
    // The field outlives a single dialog, so text left from an earlier visit is dropped here.
    m_field.text.clear();
    updateProfiles();
}

// Empty text means success, which lets callers pass a result straight in without testing it.
void ProfilePageManager::showAlert(const QString& text)
{
    if (m_popups && !text.isEmpty())
        showSnackAlert(text, *m_popups);
}

void ProfilePageManager::select(const QString& name)
{
    // A row may be older than the files: a name whose profile no longer exists is ignored, and so
    // is a press on the active one.
    if (isActiveProfile(name) || !m_globals.profileExists(name))
        return;
    showAlert(loadProfile(name));
    // Runs after a failed load too, so the active mark shows the profile that is really in use.
    updateProfiles();
}

void ProfilePageManager::copy(const QString& name)
{
    const bool copied = copyProfileToClipboard(name);
    if (!m_popups)
        return;
    if (copied)
        showSnackInformTop(QStringLiteral("Profile \"") + name + QStringLiteral("\" copied to clipboard."), *m_popups);
    else
        showAlert(QStringLiteral("Profile \"") + name + QStringLiteral("\" could not be copied to the clipboard."));
}

// These four return to the screen at the first dialog that has to wait; the rest of the steps runs
// once the user answers.
void ProfilePageManager::newProfile() { startDetached(newProfileSteps()); }
void ProfilePageManager::addFromDropbox() { startDetached(addFromDropboxSteps()); }
void ProfilePageManager::rename(const QString& name) { startDetached(renameSteps(name)); }
void ProfilePageManager::remove(const QString& name) { startDetached(removeSteps(name)); }

// An empty result can stand for cancel because the name rule refuses empty names, so no accepted
// entry looks like it. The callers check m_popups beforehand; it is dereferenced here without a
// test.
QCoro::Task<QString> ProfilePageManager::askNewName(QString initialText)
{
    QPointer<ProfilePageManager> self(this);
    QString entry = std::move(initialText);
    QString error;
    for (;;) {
        const QString answer = co_await getStringDialog(QStringLiteral("Enter Profile Name"), entry,
                                                        QStringLiteral("Enter name here"), m_field, *m_popups, error);
        // The test of self comes first: once the manager is gone, m_field below must not be
        // touched.
        if (!self || answer == QLatin1String("Cancel"))
            co_return QString();
        // Kept as typed, not trimmed, so the next round shows the user's own text with the reason.
        // If "Live" exists, " Live " brings the dialog back with " Live " in it; an accepted "
        // Solo " is returned as "Solo".
        entry = m_field.text;
        // The breaks leave only the switch, so a refused name goes round the loop again.
        switch (checkNewName(entry)) {
        case NameCheck::valid: co_return entry.trimmed();
        case NameCheck::badCharacters: error = QStringLiteral("Please use only valid profile name characters!"); break;
        case NameCheck::exists: error = QStringLiteral("Please choose a profile name that doesn't already exist"); break;
        }
    }
}

QCoro::Task<> ProfilePageManager::newProfileSteps()
{
    if (!m_popups)
        co_return;
    QPointer<ProfilePageManager> self(this);
    // Read once and held across the dialogs, so a clipboard changed in the meantime doesn't alter
    // what the user agreed to.
    std::optional<Settings> fromClipboard = getProfileFromClipboard();
    if (fromClipboard) {
        const int answer = co_await getTwoOptionsDialog(
            QStringLiteral("Create Profile"),
            QStringLiteral("Use profile \"") + fromClipboard->profileName + QStringLiteral("\" from clipboard?"),
            QStringLiteral("Yes"), QStringLiteral("No"), *m_popups);
        if (!self)
            co_return;
        // Anything but the first option counts as no. Emptying the clipboard keeps the same
        // profile from being offered at the next press, and the steps go on with a profile from
        // defaults.
        if (answer != 1) {
            clearClipboard();
            fromClipboard.reset();
        }
    }
    // No conditional expression inside the co_await: GCC 12 miscompiles its temporaries.
    QString initialName;
    if (fromClipboard)
        initialName = fromClipboard->profileName;
    const QString name = co_await askNewName(initialName);
    if (!self || name.isEmpty())
        co_return;
    QString problem;
    if (fromClipboard) {
        // The name the user settled on replaces the one inside the copied profile;
        // createProfileFromProfile uses it for its test for an existing profile.
        fromClipboard->profileName = name;
        problem = createProfileFromProfile(*fromClipboard);
    } else {
        problem = createProfile(name);
    }
    showAlert(problem);
    updateProfiles();
}

QCoro::Task<> ProfilePageManager::addFromDropboxSteps()
{
    if (!m_popups)
        co_return;
    QPointer<ProfilePageManager> self(this);
    // Each pair holds the text to show and the path to read. The list is a local copy, so the
    // chosen index still fits it after the wait.
    const QList<QPair<QString, QString>> files = m_globals.getProfilesInDropbox();
    if (files.isEmpty())
        co_return;
    QStringList texts;
    for (const auto& file : files)
        texts << file.first;
    const int chosen = co_await showListDialog(texts, *m_popups);
    if (!self || chosen < 0)
        co_return;
    std::optional<Settings> profile = getProfileFromString(readFile(files.at(chosen).second));
    // Refused before a name is asked for, so the user doesn't type one for a file that holds no
    // profile.
    if (!profile) {
        showTopSnackAlert(*m_popups);
        co_return;
    }
    const QString name = co_await askNewName(profile->profileName);
    if (!self || name.isEmpty())
        co_return;
    profile->profileName = name;
    showAlert(createProfileFromProfile(*profile));
    updateProfiles();
}

// The name is taken by value: the coroutine goes on after rename() has returned, when a reference
// to the caller's string could dangle.
QCoro::Task<> ProfilePageManager::renameSteps(QString name)
{
    if (!m_popups)
        co_return;
    QPointer<ProfilePageManager> self(this);
    QString entry = name;
    for (;;) {
        const QString answer = co_await getStringDialog(QStringLiteral("Enter New Name"), entry,
                                                        QStringLiteral("Enter valid profile name"), m_field, *m_popups);
        if (!self || answer == QLatin1String("Cancel"))
            co_return;
        entry = m_field.text;
        if (validateRename(name, entry))
            break;
        // Unlike askNewName, the reason appears as a banner and the dialog opens again with the
        // refused text.
        showSnackAlert(QStringLiteral("Not a valid profile name"), *m_popups);
    }
    // Trimmed here because validateRename judged the trimmed text, while entry still has its outer
    // spaces.
    showAlert(renameProfile(name, entry.trimmed()));
    updateProfiles();
}

QCoro::Task<> ProfilePageManager::removeSteps(QString name)
{
    if (!m_popups)
        co_return;
    QPointer<ProfilePageManager> self(this);
    const int answer = co_await getTwoOptionsDialog(QStringLiteral("Delete Profile"),
                                                    QStringLiteral("Really delete profile '") + name + QStringLiteral("'?"),
                                                    QStringLiteral("Cancel"), QStringLiteral("OK"), *m_popups);
    // Here the second option, OK, confirms, whereas in newProfileSteps it is the first. Any other
    // answer deletes nothing.
    if (!self || answer != 2)
        co_return;
    // The refusals for the last and the active profile come from deleteProfile, so they appear
    // after the user has confirmed.
    showAlert(deleteProfile(name));
    updateProfiles();
}

} // namespace tavrine
