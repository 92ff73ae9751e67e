#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace tavrine {

class Clock;
class GlobalDataManager;

// How a sync ended: `complete` when the library was refreshed from every source,
// `incomplete` when a source folder could not be read (that source kept its songs, setlists
// and books of the last sync; the others were refreshed), `error` when the import failed.
enum class SyncResult { complete, incomplete, error };

// The sync operation, which refreshes the library from the content sources for the sync
// screen and the home screen's silent start-up sync, and the state of the sync screen
// (MySyncPage.qml), which binds to the properties below.
class SyncPageManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString headingText READ headingText NOTIFY headingTextChanged)
    Q_PROPERTY(int result READ resultValue NOTIFY resultChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
public:
    using Line = std::function<void(const QString&)>;

    SyncPageManager(GlobalDataManager& globals, Clock& clock, QObject* parent = nullptr);

    // Where the banner goes that names the folders a sync could not read.
    void setAlert(Line alert) { m_alert = std::move(alert); }

    // Runs the import, with the reading of the folders on a worker thread; `report` gets
    // every progress line as it comes, `heading` the line above the progress ring. `silent`
    // changes nothing; it says who asked. While one sync runs, another is refused (`incomplete`,
    // with a line that says so) and changes nothing.
    QCoro::Task<SyncResult> syncAll(Line report, Line heading, bool silent = false);

    QString statusText() const { return m_statusText; }
    QString headingText() const { return m_headingText; }
    SyncResult result() const { return m_result; }
    // The result as the screen's colours take it: 0 complete, 1 incomplete, 2 error.
    int resultValue() const { return static_cast<int>(m_result); }
    bool syncing() const { return m_syncing; }
    // How many syncs have run to their end: a screen that shows the library reads it again
    // when this changed while another screen was in front.
    int finishedSyncs() const { return m_finishedSyncs; }

    // The sync screen opens: its state starts anew.
    Q_INVOKABLE void open();
    // "Sync Again", and the screen's first frame: runs a sync and shows it. When it is
    // complete and `autoCloseSync` is set, closeRequested follows half a second later.
    Q_INVOKABLE void runSync();
    // Whether the screen may close now (not while a sync runs).
    Q_INVOKABLE bool canClose() const { return !m_syncing; }

    // The screen's sync as a step that its callers (and tests) can await.
    QCoro::Task<> syncFromScreen();

Q_SIGNALS:
    void statusTextChanged();
    void headingTextChanged();
    void resultChanged();
    void syncingChanged();
    // The screen's text area goes to its top (true) or its end (false).
    void scrollRequested(bool toTop);
    // A complete sync asks the screen to close itself.
    void closeRequested();

private:
    void setResult(SyncResult result);
    void setSyncing(bool syncing);

    GlobalDataManager& m_globals;
    Clock& m_clock;
    Line m_alert;
    bool m_importRunning = false;
    int m_finishedSyncs = 0;
    QString m_statusText;
    QString m_headingText;
    SyncResult m_result = SyncResult::incomplete;
    bool m_syncing = false;
};

} // namespace tavrine
