#pragma once

#include "core/library/memory_database.h"
#include "core/library/records.h"
#include "core/profile/profile_directory.h"
#include "core/profile/settings.h"
#include "core/state/session_state.h"
#include "core/util/result.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QCoroTask>
#include <memory>

namespace tavrine {

class PlatformRegistry;
class PreferencesManager;

// The application's shared state: the active profile and the profile names, the content
// sources, the lists the screens show, the MIDI program-change maps, the window geometry
// and the start-up flags. Also the facade through which screens reach the library store,
// the profile files and the song and picture files of the current content folder.
//
// The state lives in four parts, each reached through its accessor: the profile session, the
// library session, the window state and the start-up flags. Screens read them; the settings,
// profiles and sources screens edit the settings cache, the home screen and the theme write
// the window state, and the live reload puts the lists it read again in place.
class GlobalDataManager : public QObject {
    Q_OBJECT
public:
    GlobalDataManager(PlatformRegistry& platform, PreferencesManager& preferences);
    ~GlobalDataManager() override;

    // Fills the legacy library into an empty store; installed before initGlobals.
    void setLegacyMigration(MemoryDatabaseHelper::LegacyMigration migration);

    // Prepares the global state at start-up. Problems that the user must hear of (a damaged
    // store or profile file) are collected in startup().startupProblems; start-up always
    // completes.
    void initGlobals();

    ProfileSession& profiles() { return m_profiles; }
    const ProfileSession& profiles() const { return m_profiles; }
    LibrarySession& library() { return m_library; }
    const LibrarySession& library() const { return m_library; }
    WindowState& windowState() { return m_window; }
    const WindowState& windowState() const { return m_window; }
    StartupFlags& startup() { return m_startup; }
    const StartupFlags& startup() const { return m_startup; }

    // ---- state
    MemoryDatabaseHelper* store() const { return m_store.get(); }
    // False when the library files could not be loaded (damaged, unreadable) and the store
    // runs empty and refuses every save.
    bool libraryReadable() const;

    // ---- directories and screen
    QString getHomeDirectory() const;
    QString profilesDirectory() const;
    QString storeDirectory() const;
    // The setlists the user makes in Tavrine ("Setlists" in the home data directory).
    QString userSetlistsDirectory() const;
    double getScreenDiag() const;
    void refreshScreenSettings();
    void storeScreenToPrefs();

    // ---- profiles
    void getProfileNamesFromFiles();
    bool profileExists(const QString& name) const { return m_profiles.profileNames.contains(name); }
    Result<Settings> getProfile(const QString& name) const;
    Settings createInitializedProfile() const;
    Status createProfile(const Settings& profile);
    Status deleteProfile(const QString& name);
    Status renameProfile(const QString& oldName, const QString& newName);
    Status loadProfileWithSource(const QString& name);
    Status saveCurrentProfile();
    void storeCurrentProfileToPrefs();
    QList<QPair<QString, QString>> getProfilesInDropbox() const;

    // ---- settings cache
    void updateSettingsCache();
    Status updateSettingsFromCache();
    void setSettingsCacheSelectedProfile(qint64 index);

    // ---- sources
    void getSourcesFromDB();
    bool sourceExists(const QString& name) const { return m_library.sourceIdByName.contains(name); }
    bool sourceIdExists(qint64 id) const { return m_library.sourceNameById.contains(id); }
    QString getSourceName(qint64 id) const { return m_library.sourceNameById.value(id); }
    qint64 getSourceID(const QString& name) const { return m_library.sourceIdByName.value(name, -1); }
    // Each returns why the library or a profile could not be saved; a library that could not
    // be saved stays as its files hold it.
    Result<qint64> createSource(const Source& source);
    // Deletes the source with its content and clears it from every profile file that names it.
    Status deleteSource(const QString& name);
    Status reTargetSource(qint64 id, const QString& folder);
    void setSource(qint64 id);

    // ---- library facade for the current source
    void updateContent(bool loadAll);
    void loadAllSongs();
    void loadSetlist(qint64 id);
    void loadBook(qint64 id);
    // Shows a list made elsewhere (a setlist of the user's own) as currentList.
    void loadList(Setlist list);
    QStringList getSetlistNames() const;
    QStringList getBookNames() const;
    void initSearchlist();
    void updateSearchlist(const QString& text);
    // The songs whose title or artist holds `text`, as the search screen finds them: none
    // for a text of fewer than two characters.
    Setlist findSongs(const QString& text) const;
    qint64 findSongFileNameInSetlist(const QString& baseName) const;
    qint64 findSongFileNameInAll(const QString& baseName) const;
    QString getSongFileNameForID(qint64 id) const;
    qint64 getPCInID(qint64 value) const { return m_library.pcIn.value(value, -1); }
    qint64 getSongOutPC(qint64 songId) const { return m_library.pcOut.value(songId, -1); }
    qint64 getNonSongOutPC(const QString& title) const { return m_library.nonSongOut.value(title, -1); }
    QStringList getSongsNoMidiReceive() const;
    QStringList getSongsNoMidiSend() const;
    QStringList getSongLines(qint64 songId) const;
    // Decodes and scales a picture of the content folder's "Pictures" off the UI thread.
    QCoro::Task<QImage> getPicture(const QString& fileName, double percent) const;

    void setWelcomeScreen();

Q_SIGNALS:
    // The active profile changed (another profile loaded, or rebuilt from the settings screen).
    void settingsChanged();
    // The lists of the current source were reloaded.
    void contentChanged();
    // currentList was replaced (all songs, a setlist or a book was loaded).
    void currentListChanged();

private:
    Status saveProfile(const Settings& profile);
    void chooseAndLoadProfile();
    void readStartupPreferences();
    void rebuildSourceMaps();
    qint64 findSongInList(const Setlist& list, const QString& baseName) const;

    PlatformRegistry& m_platform;
    PreferencesManager& m_preferences;
    std::unique_ptr<MemoryDatabaseHelper> m_store;
    MemoryDatabaseHelper::LegacyMigration m_legacyMigration;
    // Profiles whose files could not be read: never written over, so the user can mend them.
    QSet<QString> m_unreadableProfiles;
    ProfileSession m_profiles;
    LibrarySession m_library;
    WindowState m_window;
    StartupFlags m_startup;
};

} // namespace tavrine
