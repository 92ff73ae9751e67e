#pragma once

#include "core/library/content_watcher.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace tavrine {

class Clock;
class GlobalDataManager;
class HomePageManager;
class SongPageManager;

// Keeps the library in step with the content folders while the program runs, so that a
// song, setlist or mapping file edited beside Tavrine is there without a Sync.
//
// When the watcher tells of a change, the library is imported again as Sync imports it (the
// same rules, the same messages), the current source's lists are read again, the home list is
// drawn again where it stands, and the song page shows its song again at the same place.
// An import that fails (a file that cannot be read) leaves the library as it was and shows
// its message as a banner. Changes during an import are read by one more import after it.
class LiveReload : public QObject {
    Q_OBJECT
public:
    using Alert = std::function<void(const QString&)>;

    LiveReload(GlobalDataManager& globals, SongPageManager& songPage, HomePageManager& home, Clock& clock,
               QObject* parent = nullptr);
    ~LiveReload() override;

    // Where the banner goes that gives an import's failure.
    void setAlert(Alert alert) { m_alert = std::move(alert); }
    // Starts watching the folders of the content sources; they are watched anew whenever the
    // lists of the library are read again (another source, a Sync).
    void start();

    ContentWatcher& watcher() { return m_watcher; }
    bool reloading() const { return m_running; }
    // Imports started so far, each for a change the watcher told of.
    int reloadsStarted() const { return m_reloadsStarted; }

Q_SIGNALS:
    // One reload ended: the library, the lists and the song page show the folders as they were read.
    void reloaded();

private:
    void watchSources();
    void contentChanged();
    QCoro::Task<> reloadWhileChanged();
    QCoro::Task<> reloadOnce();

    GlobalDataManager& m_globals;
    SongPageManager& m_songPage;
    HomePageManager& m_home;
    ContentWatcher m_watcher;
    Alert m_alert;
    bool m_running = false;
    bool m_changedAgain = false;
    int m_reloadsStarted = 0;
};

} // namespace tavrine
