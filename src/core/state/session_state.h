#pragma once

#include "core/library/records.h"
#include "core/profile/settings.h"
#include "core/state/settings_cache.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tavrine {

// The profile in use and the profiles there are. The settings screen edits the profile
// through the cache before it becomes the profile in use.
struct ProfileSession {
    Settings settings;
    SettingsCache settingsCache;
    QStringList profileNames;
    QString currentProfileName;
};

// The content sources, the current source's lists and its MIDI program-change maps.
struct LibrarySession {
    QList<Source> sources;
    QHash<QString, qint64> sourceIdByName;
    QHash<qint64, QString> sourceNameById;
    qint64 sourceId = -1;
    QString sourceName;
    QString sourceFolder;
    Setlist allSongs;
    // The list the home screen shows.
    Setlist currentList;
    // The search screen's results.
    Setlist searchList;
    QList<Setlist> setlists;
    QList<Book> books;
    QHash<qint64, qint64> pcIn;
    QHash<qint64, qint64> pcOut;
    QHash<QString, qint64> nonSongOut;
};

// The window's size class, theme and the geometry it goes back to when it leaves full screen.
struct WindowState {
    bool bigScreen = false;
    bool darkMode = true;
    QPoint windowPosition{10, 10};
    QSize windowSize{600, 800};
};

// What the program does as it starts, and what it found wrong while starting.
struct StartupFlags {
    bool showWelcome = true;
    bool selectProfileOnStart = false;
    qint64 startupSyncBehavior = 0;
    bool autoCloseSync = false;
    QString versionText;
    // Problems that the user must hear of (a damaged store or profile file); start-up
    // always completes.
    QStringList startupProblems;
};

} // namespace tavrine
