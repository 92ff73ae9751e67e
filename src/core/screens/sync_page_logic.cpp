/*
 * Runs the library import and keeps the state that the sync screen shows. runSync starts
 * syncFromScreen, which resets the screen, passes syncAll two callbacks that fill the status text
 * and heading, and then publishes the result. Two flags work apart: m_importRunning lets one
 * import run at a time whoever calls syncAll, while m_syncing covers the screen's own run and
 * blocks open, runSync and closing meanwhile.
 */
#include "core/screens/sync_page_logic.h"

#include "core/library/content_import.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"
#include "core/util/clock.h"

#include <QPointer>

namespace tavrine {

namespace {
const QString kStartText = QStringLiteral("press StartSync button...\n");

// One line per source that was not read, with its folder.
QString unreadableBanner(const QList<UnreadableSource>& unreadable)
{
    QStringList lines;
    for (const UnreadableSource& source : unreadable) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a source's name
        // is not taken for a placeholder.
        lines << QStringLiteral("Could not read the folder of source \"%1\": %2 - its songs, setlists and books stay as they were")
                     .arg(source.name, source.folder.isEmpty() ? QStringLiteral("(none set)") : source.folder);
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

SyncPageManager::SyncPageManager(GlobalDataManager& globals, Clock& clock, QObject* parent)
    : QObject(parent), m_globals(globals), m_clock(clock), m_statusText(kStartText)
{
}

QCoro::Task<SyncResult> SyncPageManager::syncAll(Line report, Line heading, bool silent)
{
    Q_UNUSED(silent);
    if (m_importRunning) {
        report(QStringLiteral("A sync is already running"));
        co_return SyncResult::incomplete;
    }
    m_importRunning = true;
    heading(QStringLiteral("Database refresh"));
    MemoryDatabaseHelper* store = m_globals.store();
    // Preset to a failure, so that without a store the code below reports "Sync failed: the
    // library is not loaded".
    ImportResult result{ImportResult::Outcome::failed, QStringLiteral("the library is not loaded")};
    if (store) {
        QCoro::Task<ImportResult> import = refreshDatabaseInBackground(*store, m_globals.getHomeDirectory(), report);
        result = co_await import;
    }
    m_importRunning = false;
    // Failed and incomplete imports count too; a call refused above does not.
    ++m_finishedSyncs;
    heading(QString());
    switch (result.outcome) {
    case ImportResult::Outcome::imported:
    case ImportResult::Outcome::noSources:
        co_return SyncResult::complete;
    case ImportResult::Outcome::incomplete:
        // The progress lines named the folders; the banner names them where the musician looks
        // after the sync, which must not be called complete.
        if (m_alert)
            m_alert(unreadableBanner(result.unreadable));
        co_return SyncResult::incomplete;
    case ImportResult::Outcome::failed:
        break;
    }
    report(QStringLiteral("Sync failed: ") + result.error);
    co_return SyncResult::error;
}

void SyncPageManager::open()
{
    // Opening the screen during its own sync keeps the progress shown so far.
    if (m_syncing)
        return;
    m_statusText = kStartText;
    m_headingText.clear();
    Q_EMIT statusTextChanged();
    Q_EMIT headingTextChanged();
    setResult(SyncResult::incomplete);
}

void SyncPageManager::runSync()
{
    if (!m_syncing)
        startDetached(syncFromScreen());
}

QCoro::Task<> SyncPageManager::syncFromScreen()
{
    if (m_syncing)
        co_return;
    QPointer<SyncPageManager> self(this);
    m_statusText.clear();
    Q_EMIT statusTextChanged();
    Q_EMIT scrollRequested(true);
    setResult(SyncResult::incomplete);
    // Set before the first co_await, so that a second call meanwhile returns at the test above.
    setSyncing(true);
    // The callbacks hold a QPointer because a line may arrive after the manager is gone; it is
    // then dropped.
    const auto report = [self](const QString& line) {
        if (!self)
            return;
        self->m_statusText += line + QLatin1Char('\n');
        Q_EMIT self->statusTextChanged();
        Q_EMIT self->scrollRequested(false);
    };
    const auto heading = [self](const QString& line) {
        if (!self)
            return;
        self->m_headingText = line;
        Q_EMIT self->headingTextChanged();
    };
    const SyncResult result = co_await syncAll(report, heading);
    if (!self)
        co_return;
    // The result is set before syncing ends, so whoever reacts to syncingChanged already reads the
    // final result.
    setResult(result);
    setSyncing(false);
    if (result == SyncResult::complete && m_globals.startup().autoCloseSync) {
        co_await m_clock.sleep(std::chrono::milliseconds(500));
        // If the user starts another sync within the 500 ms and it is still running, the screen
        // stays open.
        if (self && !m_syncing)
            Q_EMIT closeRequested();
    }
}

// Signals only a real change: open() on a result that is already `incomplete` emits nothing here.
void SyncPageManager::setResult(SyncResult result)
{
    if (m_result == result)
        return;
    m_result = result;
    Q_EMIT resultChanged();
}

void SyncPageManager::setSyncing(bool syncing)
{
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    Q_EMIT syncingChanged();
}

} // namespace tavrine
