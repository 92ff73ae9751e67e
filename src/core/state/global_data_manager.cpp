/*
 * Builds the application's state at start-up, then keeps profiles, sources, settings and window
 * geometry in step with their files, the library store and the platform. initGlobals() comes first
 * and its order matters: store, screen size, source maps, profile names, preferences, and last a
 * profile, whose source selects the content through setSource(). Profile files are written through
 * saveProfile(), which refuses names that loadProfileWithSource() found unreadable. Edits from the
 * settings screen pass through a cache that is filled from the active profile and checked before
 * it is read back. Window, screen and directory services are looked up at each use, and a null one
 * is tolerated.
 */
#include "core/state/global_data_manager.h"

#include "core/platform/platform_services.h"
#include "core/song/picture_loader.h"
#include "core/state/preferences_manager.h"
#include "core/util/file_io.h"
#include "core/util/logging.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tavrine {

namespace {

const QString kDefaultProfile = QStringLiteral("Default");

} // namespace

GlobalDataManager::GlobalDataManager(PlatformRegistry& platform, PreferencesManager& preferences)
    : m_platform(platform), m_preferences(preferences)
{
}

GlobalDataManager::~GlobalDataManager() = default;

void GlobalDataManager::setLegacyMigration(MemoryDatabaseHelper::LegacyMigration migration)
{
    // Kept until initGlobals() hands it to the store it creates; setting it afterwards does not
    // reach a store that is already there.
    m_legacyMigration = std::move(migration);
}

// ---- start-up ---------------------------------------------------------------------------

void GlobalDataManager::initGlobals()
{
    m_startup.startupProblems.clear();

    m_store = std::make_unique<MemoryDatabaseHelper>(storeDirectory());
    m_store->setLegacyMigration(m_legacyMigration);
    // A failure is noted and start-up goes on: the store object stays in place, and the steps
    // below still use it.
    if (Status status = m_store->initDB(); !status)
        m_startup.startupProblems << status.error;

    // Has to be known before any profile is created, because createInitializedProfile() picks its
    // sizes from it.
    m_window.bigScreen = getScreenDiag() >= 7.0;
    // The source maps must be filled before a profile is loaded. With empty maps and a readable
    // library, loadProfileWithSource() would take the profile's source for deleted and clear it
    // from the file.
    getSourcesFromDB();
    m_profiles.settingsCache.init();

    getProfileNamesFromFiles();
    // With no profile file at all, one named "Default" is written without a source. The names are
    // then read again so that the new file can be chosen below.
    if (m_profiles.profileNames.isEmpty()) {
        Settings profile = createInitializedProfile();
        profile.source.reset();
        if (Status status = saveProfile(profile); !status) {
            qCWarning(lcProfile).noquote() << status.error;
            m_startup.startupProblems << status.error;
        }
        getProfileNamesFromFiles();
    }

    // Must come before chooseAndLoadProfile(), which asks the preferences for the profile selected
    // last.
    m_preferences.initPreferences(m_platform.get<PreferencesStore>(QString::fromLatin1(platform_names::kPreferences)));
    chooseAndLoadProfile();

    if (auto* package = m_platform.get<PackageInfo>(QString::fromLatin1(platform_names::kPackageInfo)))
        m_startup.versionText = package->versionName() + QStringLiteral(" b") + package->buildNumber();

    readStartupPreferences();
}

void GlobalDataManager::chooseAndLoadProfile()
{
    QString wanted = m_preferences.getSelectedProfile().value_or(QString());
    if (!profileExists(wanted))
        wanted = profileExists(kDefaultProfile) ? kDefaultProfile : m_profiles.profileNames.value(0);

    // A profile file that cannot be read is reported and left alone; the next candidates
    // are "Default" and then every other profile in list order.
    QStringList candidates{wanted};
    candidates << kDefaultProfile << m_profiles.profileNames;
    // With the files A, B and Default and B selected, the list B, Default, A, B, Default shrinks
    // to B, Default, A. No file is tried, or reported, twice.
    candidates.removeDuplicates();
    for (const QString& name : std::as_const(candidates)) {
        // "Default" is a candidate even when it has no file. loadProfileWithSource() answers
        // success for an unknown name, so without this check the loop would end with no profile
        // loaded.
        if (!profileExists(name))
            continue;
        Status status = loadProfileWithSource(name);
        if (status)
            return;
        qCWarning(lcProfile).noquote() << status.error;
        m_startup.startupProblems << status.error;
    }
    // Nothing readable: run on a new profile in memory; saving it never replaces a damaged file.
    m_profiles.settings = createInitializedProfile();
    m_profiles.currentProfileName = m_profiles.settings.profileName;
    // No loadProfileWithSource() call got far enough to select a source or announce the settings,
    // so both are done here. The id -1 stands for no source.
    setSource(-1);
    Q_EMIT settingsChanged();
}

void GlobalDataManager::readStartupPreferences()
{
    m_startup.showWelcome = m_preferences.showWelcomeScreen().value_or(true);
    m_startup.selectProfileOnStart = m_preferences.selectProfileOnStart().value_or(false);

    const std::optional<qint64> behavior = m_preferences.startupSyncBehavior();
    const std::optional<bool> olderSyncFlag = m_preferences.syncOnStartup();
    // The newer preference wins whenever it exists. With neither one set the behaviour is 0; with
    // only the older flag, true becomes 1 and false becomes 0, and the result is stored so that
    // the next start takes this first branch.
    if (behavior || !olderSyncFlag) {
        m_startup.startupSyncBehavior = behavior.value_or(0);
    } else {
        // Only the older yes/no preference exists: convert it once and keep it in place.
        m_startup.startupSyncBehavior = *olderSyncFlag ? 1 : 0;
        m_preferences.setStartupSyncBehavior(m_startup.startupSyncBehavior);
    }
    m_startup.autoCloseSync = m_preferences.autoCloseSync().value_or(false);

    // refreshScreenSettings() puts the window back to this geometry on leaving full screen, unless
    // a later switch to full screen has recorded a newer one.
    m_window.windowPosition = QPoint(int(m_preferences.windowX().value_or(10)), int(m_preferences.windowY().value_or(10)));
    m_window.windowSize = QSize(int(m_preferences.windowWidth().value_or(600)), int(m_preferences.windowHeight().value_or(800)));
}

// ---- directories and screen ---------------------------------------------------------

QString GlobalDataManager::getHomeDirectory() const
{
    QString documents;
    if (auto* directories = m_platform.get<StandardDirectories>(QString::fromLatin1(platform_names::kPathProvider)))
        documents = directories->documentsDirectory();
    // Covers both a platform without the directory service and a service that answers with an
    // empty path.
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString home = documents + QStringLiteral("/TavrineData");
    // Runs on each call and changes nothing once the directory exists. Only the home directory is
    // made here; the profile, database and setlist paths below are just names built on it.
    QDir().mkpath(home);
    return home;
}

QString GlobalDataManager::profilesDirectory() const { return getHomeDirectory() + QStringLiteral("/Profiles"); }

QString GlobalDataManager::storeDirectory() const { return getHomeDirectory() + QStringLiteral("/Database"); }

QString GlobalDataManager::userSetlistsDirectory() const { return getHomeDirectory() + QStringLiteral("/Setlists"); }

// Turns device pixels into logical ones and divides their diagonal by 160. A view of 1920 x 1200
// at ratio 1.5 is 1280 x 800, with a diagonal of about 1509, which gives about 9.4 and counts as a
// big screen in initGlobals(). Without a screen service the result is 0.0, hence the small sizes.
double GlobalDataManager::getScreenDiag() const
{
    auto* screen = m_platform.get<ScreenInfo>(QString::fromLatin1(platform_names::kScreenInfo));
    if (!screen)
        return 0.0;
    const QSize size = screen->viewSizeInDevicePixels();
    // A ratio of zero or less is read as 1, which keeps the divisions below valid.
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const double w = size.width() / ratio;
    const double h = size.height() / ratio;
    return std::sqrt(w * w + h * h) / 160.0;
}

void GlobalDataManager::refreshScreenSettings()
{
    auto* window = m_platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager));
    if (!window)
        return;
    const bool full = window->isFullScreen();
    const bool wanted = m_profiles.settings.fullScreen;
    if (full && !wanted) {
        // Full screen is left first, so that the position and size that follow apply to the normal
        // window.
        window->setFullScreen(false);
        window->setPosition(m_window.windowPosition);
        window->setSize(m_window.windowSize);
    } else if (!full && wanted) {
        // The geometry is recorded before the switch; afterwards the window would report its
        // full-screen geometry, and the way back would be lost.
        m_window.windowPosition = window->position();
        m_window.windowSize = window->size();
        window->setFullScreen(true);
        window->setAlwaysOnTop(false);
    }
    // Runs even when the mode did not change, so a changed alwaysOnTop setting takes effect on a
    // normal window. In full screen the setting is left unapplied.
    if (!wanted)
        window->setAlwaysOnTop(m_profiles.settings.alwaysOnTop);
}

void GlobalDataManager::storeScreenToPrefs()
{
    auto* window = m_platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager));
    // A maximized or full-screen window stores nothing, so the preferences keep the last normal
    // geometry for the next start.
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    const QPoint position = window->position();
    const QSize size = window->size();
    m_preferences.setWindowX(position.x());
    m_preferences.setWindowY(position.y());
    m_preferences.setWindowWidth(size.width());
    m_preferences.setWindowHeight(size.height());
}

// ---- profiles -------------------------------------------------------------------------

void GlobalDataManager::getProfileNamesFromFiles()
{
    m_profiles.profileNames = ProfileDirectory(profilesDirectory()).getProfileNames();
}

// Reads the file afresh and leaves the active profile alone, so unsaved changes to the active
// settings are not in the result. A file that appeared after the last getProfileNamesFromFiles()
// counts as missing.
Result<Settings> GlobalDataManager::getProfile(const QString& name) const
{
    if (!profileExists(name))
        return Result<Settings>::failure(QStringLiteral("There is no profile named \"%1\"").arg(name));
    return ProfileDirectory(profilesDirectory()).fromFile(name);
}

// Only builds the settings in memory. The name is always "Default", so a caller that wants another
// profile must rename the result before saving it.
Settings GlobalDataManager::createInitializedProfile() const
{
    Settings profile;
    profile.profileName = kDefaultProfile;
    profile.textSize = m_window.bigScreen ? 28 : 18;
    profile.pictureSize = m_window.bigScreen ? 100 : 50;
    profile.headerSize = m_window.bigScreen ? 2 : 1;
    profile.footerSize = m_window.bigScreen ? 2 : 1;
    return profile;
}

Status GlobalDataManager::saveProfile(const Settings& profile)
{
    // The refusal goes by name, so it also stops a new or renamed profile from taking the name of
    // an unreadable file. deleteProfile() lifts it once that file is gone.
    if (m_unreadableProfiles.contains(profile.profileName))
        return Status::failure(QStringLiteral("The profile \"%1\" was not saved: its file could not be read, "
                                              "and Tavrine does not write over it.").arg(profile.profileName));
    return ProfileDirectory(profilesDirectory()).saveToFile(profile);
}

Status GlobalDataManager::createProfile(const Settings& profile)
{
    Status status = saveProfile(profile);
    // The names are read again even after a failed save, so the list shows what the directory
    // really holds.
    getProfileNamesFromFiles();
    return status;
}

Status GlobalDataManager::deleteProfile(const QString& name)
{
    // An unknown name and the active profile are both left alone, yet the answer is success; the
    // caller cannot tell from it that nothing was deleted.
    if (!profileExists(name) || name == m_profiles.currentProfileName)
        return Status::success();
    if (Status status = ProfileDirectory(profilesDirectory()).deleteFile(name); !status) {
        qCWarning(lcProfile).noquote() << status.error;
        return status;
    }
    // With the damaged file gone there is nothing left to protect, so the name may be saved to
    // again.
    m_unreadableProfiles.remove(name);
    getProfileNamesFromFiles();
    return Status::success();
}

Status GlobalDataManager::renameProfile(const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return Status::success();
    // The copy comes from the file, not from the active settings: changes not yet saved do not
    // reach the renamed file, but stay in memory.
    Result<Settings> profile = ProfileDirectory(profilesDirectory()).fromFile(oldName);
    if (!profile)
        return Status::failure(profile.error());
    Settings renamed = profile.value();
    renamed.profileName = newName;
    // The new file is written before the old one is deleted. A failure in between leaves the
    // profile under two names rather than under none.
    if (Status status = saveProfile(renamed); !status)
        return status;
    if (Status status = ProfileDirectory(profilesDirectory()).deleteFile(oldName); !status)
        return status;
    getProfileNamesFromFiles();
    if (oldName == m_profiles.currentProfileName) {
        m_profiles.currentProfileName = newName;
        // The settings in memory carry the name that saveCurrentProfile() writes to; with the old
        // name the next save would bring the old file back.
        m_profiles.settings.profileName = newName;
    }
    // The next start opens the profile it opened before, under its new name, whatever
    // happens before the settings screen stores its choice.
    if (m_preferences.getSelectedProfile() == oldName)
        m_preferences.setSelectedProfile(newName);
    return Status::success();
}

// Makes a profile active together with its source. An unknown name changes nothing and still
// returns success, so callers that need a profile loaded must check profileExists() first.
Status GlobalDataManager::loadProfileWithSource(const QString& name)
{
    if (!profileExists(name))
        return Status::success();
    Result<Settings> loaded = ProfileDirectory(profilesDirectory()).fromFile(name);
    if (!loaded) {
        // The active profile has not been touched yet, so it stays in use after a failure. The
        // recorded name keeps saveProfile() from writing over the file.
        m_unreadableProfiles.insert(name);
        return Status::failure(loaded.error());
    }
    m_profiles.settings = loaded.value();
    m_profiles.currentProfileName = m_profiles.settings.profileName;

    qint64 id = -1;
    // With the sources 1 and 2 known, a profile naming 2 selects 2. One naming 4 has its source
    // cleared and saved if the library was readable; otherwise it keeps 4 and this session runs
    // with -1.
    if (m_profiles.settings.source && sourceIdExists(*m_profiles.settings.source)) {
        id = *m_profiles.settings.source;
    } else if (m_profiles.settings.source && libraryReadable()) {
        // The profile's source was deleted: forget it, and keep the file in step. A library
        // that could not be read says nothing about its sources: the profile keeps its own,
        // so that it finds the library again once the user has mended the file.
        m_profiles.settings.source.reset();
        if (Status status = saveProfile(m_profiles.settings); !status)
            qCWarning(lcProfile).noquote() << status.error;
    }
    // The source is switched before the signal, so slots find the new settings and the new
    // source's songs together.
    setSource(id);
    Q_EMIT settingsChanged();
    return Status::success();
}

bool GlobalDataManager::libraryReadable() const { return m_store && m_store->loadError().isEmpty(); }

Status GlobalDataManager::saveCurrentProfile() { return saveProfile(m_profiles.settings); }

void GlobalDataManager::storeCurrentProfileToPrefs() { m_preferences.setSelectedProfile(m_profiles.currentProfileName); }

QList<QPair<QString, QString>> GlobalDataManager::getProfilesInDropbox() const
{
    QList<QPair<QString, QString>> found;
    for (const Source& source : m_library.sources) {
        const QDir folder(source.dropboxFolder + QStringLiteral("/Profiles"));
        // The empty folder has to be ruled out by itself: its path would become "/Profiles" at the
        // root of the file system, which may exist.
        if (source.dropboxFolder.isEmpty() || !folder.exists())
            continue;
        const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo& file : files) {
            // The extension matches in any case, and completeBaseName() drops only the last one:
            // "Live.Set.TXT" of the source Band is listed as "Band | Live.Set", paired with the
            // full path of the file.
            if (file.suffix().toLower() == QLatin1String("txt"))
                found.append({source.name + QStringLiteral(" | ") + file.completeBaseName(), file.absoluteFilePath()});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

// ---- settings cache ---------------------------------------------------------------------

void GlobalDataManager::updateSettingsCache()
{
    // Emptied first, so that keys left from an earlier edit do not linger beside the new values.
    // The three start-up values come from m_startup and are therefore added separately.
    m_profiles.settingsCache.removeAll();
    m_profiles.settingsCache.loadSettings(m_profiles.settings);
    m_profiles.settingsCache.setBool(QStringLiteral("promptforProfile"), m_startup.selectProfileOnStart);
    m_profiles.settingsCache.setBool(QStringLiteral("autoCloseSync"), m_startup.autoCloseSync);
    m_profiles.settingsCache.setInt(QStringLiteral("startupSyncBehavior"), m_startup.startupSyncBehavior);
}

Status GlobalDataManager::updateSettingsFromCache()
{
    const QVariantMap& values = m_profiles.settingsCache.values();
    // Checks one cached value without changing anything. A missing key passes. For whole numbers
    // both Int and LongLong are accepted and the `type` argument is not looked at.
    const auto typed = [&values](const char* key, QMetaType::Type type, bool integer) -> Status {
        const QVariant value = values.value(QLatin1String(key));
        if (!value.isValid())
            return Status::success();
        const bool fits = integer ? (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
                                  : value.typeId() == type;
        if (!fits)
            return Status::failure(QStringLiteral("The setting \"%1\" holds a value of the wrong type").arg(QLatin1String(key)));
        return Status::success();
    };
    // All three values are checked before the first assignment below, so a value of the wrong type
    // leaves the profile and the start-up flags as they were.
    for (Status status : {typed("promptforProfile", QMetaType::Bool, false), typed("autoCloseSync", QMetaType::Bool, false),
                          typed("startupSyncBehavior", QMetaType::LongLong, true)}) {
        if (!status)
            return status;
    }
    // From here on only the state in memory changes; writing the profile file is left to
    // saveCurrentProfile().
    m_profiles.settings = Settings::fromMapSet(values);
    m_startup.selectProfileOnStart = m_profiles.settingsCache.getBool(QStringLiteral("promptforProfile"));
    m_startup.autoCloseSync = m_profiles.settingsCache.getBool(QStringLiteral("autoCloseSync"));
    m_startup.startupSyncBehavior = m_profiles.settingsCache.getInt(QStringLiteral("startupSyncBehavior"));
    Q_EMIT settingsChanged();
    return Status::success();
}

void GlobalDataManager::setSettingsCacheSelectedProfile(qint64 index) { m_profiles.settingsCache.setIntSync(index); }

// ---- sources --------------------------------------------------------------------------

void GlobalDataManager::getSourcesFromDB()
{
    m_library.sources = m_store ? m_store->getSources() : QList<Source>();
    rebuildSourceMaps();
}

void GlobalDataManager::rebuildSourceMaps()
{
    // Both maps are cleared first, so a source that was deleted or renamed leaves no entry behind
    // for sourceExists() or sourceIdExists() to find.
    m_library.sourceIdByName.clear();
    m_library.sourceNameById.clear();
    for (const Source& source : std::as_const(m_library.sources)) {
        m_library.sourceIdByName.insert(source.name, source.id);
        m_library.sourceNameById.insert(source.id, source.name);
    }
}

Result<qint64> GlobalDataManager::createSource(const Source& source)
{
    if (!m_store)
        return Result<qint64>::failure(QStringLiteral("The library is not loaded"));
    Result<qint64> created = m_store->createSource(source);
    // Runs whether or not the source was created, so the list and maps match what the store holds.
    getSourcesFromDB();
    return created;
}

Status GlobalDataManager::deleteSource(const QString& name)
{
    if (!sourceExists(name) || !m_store)
        return Status::success();
    // The id must be looked up now: getSourcesFromDB() below rebuilds the maps, and the name of a
    // deleted source then gives -1.
    const qint64 id = getSourceID(name);
    // The library goes first: when it cannot be saved, the profiles keep naming the source
    // that is still there.
    if (Status status = m_store->deleteSource(id); !status)
        return status;
    getSourcesFromDB();
    QStringList problems;
    const ProfileDirectory directory(profilesDirectory());
    for (const QString& profileName : std::as_const(m_profiles.profileNames)) {
        Result<Settings> profile = directory.fromFile(profileName);
        if (!profile) {
            qCWarning(lcProfile).noquote() << profile.error();
            // A profile that cannot be read is logged and skipped, and it does not turn the result
            // into a failure.
            continue;
        }
        if (profile->source && *profile->source == id) {
            Settings cleared = profile.value();
            cleared.source.reset();
            if (Status status = saveProfile(cleared); !status) {
                qCWarning(lcProfile).noquote() << status.error;
                // One failed save does not stop the others. A failure returned at the end
                // therefore means that some profile files still name the source, not that the
                // source is still there.
                problems << status.error;
            }
        }
    }
    // The loop changed copies read from the files, so the active settings need clearing too;
    // otherwise the next save would write the deleted id back.
    if (m_profiles.settings.source && *m_profiles.settings.source == id)
        m_profiles.settings.source.reset();
    return problems.isEmpty() ? Status::success() : Status::failure(problems.join(QLatin1Char('\n')));
}

Status GlobalDataManager::reTargetSource(qint64 id, const QString& folder)
{
    if (!m_store)
        return Status::failure(QStringLiteral("The library is not loaded"));
    const Result<int> changed = m_store->reTargetSource(id, folder);
    if (!changed)
        return Status::failure(changed.error());
    // The store's call can succeed without changing a row; that is reported as an unknown id. On
    // success only the store has changed: m_library keeps the old folder until getSourcesFromDB()
    // and setSource() run.
    if (changed.value() == 0)
        return Status::failure(QStringLiteral("There is no source with the id %1").arg(id));
    return Status::success();
}

// Switches the content to another source without emitting a signal. The setlists, books and list
// on show stay as they were until updateContent() or one of the load methods runs. Before the
// store exists only the id is recorded.
void GlobalDataManager::setSource(qint64 id)
{
    m_library.sourceId = id;
    if (!m_store)
        return;
    // The store must be switched first, because the queries below answer for its current source.
    m_store->setSource(id);
    const Source source = m_store->getCurrentSource();
    m_library.sourceName = source.name;
    m_library.sourceFolder = source.dropboxFolder;
    m_library.allSongs = m_store->getAllSongs();
    m_library.pcOut = m_store->getPCOut();
    m_library.nonSongOut = m_store->getNonSongOut();
    m_library.pcIn = m_store->getPCIn();
}

} // namespace tavrine
