#pragma once

#include "core/library/memory_database.h"
#include "core/library/records.h"
#include "core/profile/profile_directory.h"
#include "core/profile/settings.h"
#include "core/state/settings_cache.h"
#include "core/util/result.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QSize>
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
// Screens read the fields in place; they write only bigScreen.
class GlobalDataManager : public QObject {
    Q_OBJECT
public:
    GlobalDataManager(PlatformRegistry& platform, PreferencesManager& preferences);
    ~GlobalDataManager() override;

    // Fills the legacy library into an empty store; installed before initGlobals.
    void setLegacyMigration(MemoryDatabaseHelper::LegacyMigration migration);

    // Prepares the global state at start-up. Problems that the user must hear of (a damaged
    // store or profile file) are collected in startupProblems; start-up always completes.
    void initGlobals();
    QStringList startupProblems;

    // ---- state
    MemoryDatabaseHelper* store() const { return m_store.get(); }
    // False when the library files could not be loaded (damaged, unreadable) and the store
    // runs empty and refuses every save.
    bool libraryReadable() const;
    Settings settings;
    SettingsCache settingsCache;
    QStringList profileNames;
    QString currentProfileName;
    QList<Source> sources;
    QHash<QString, qint64> sourceIdByName;
    QHash<qint64, QString> sourceNameById;
    qint64 sourceId = -1;
    QString sourceName;
    QString sourceFolder;
    Setlist allSongs;
    Setlist currentList;
    Setlist searchList;
    QList<Setlist> setlists;
    QList<Book> books;
    QHash<qint64, qint64> pcIn;
    QHash<qint64, qint64> pcOut;
    QHash<QString, qint64> nonSongOut;
    bool bigScreen = false;
    bool darkMode = true;
    QString versionText;
    bool showWelcome = true;
    bool selectProfileOnStart = false;
    qint64 startupSyncBehavior = 0;
    bool autoCloseSync = false;
    QPoint windowPosition{10, 10};
    QSize windowSize{600, 800};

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
    bool profileExists(const QString& name) const { return profileNames.contains(name); }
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
    bool sourceExists(const QString& name) const { return sourceIdByName.contains(name); }
    bool sourceIdExists(qint64 id) const { return sourceNameById.contains(id); }
    QString getSourceName(qint64 id) const { return sourceNameById.value(id); }
    qint64 getSourceID(const QString& name) const { return sourceIdByName.value(name, -1); }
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
    qint64 getPCInID(qint64 value) const { return pcIn.value(value, -1); }
    qint64 getSongOutPC(qint64 songId) const { return pcOut.value(songId, -1); }
    qint64 getNonSongOutPC(const QString& title) const { return nonSongOut.value(title, -1); }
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
};

} // namespace tavrine
