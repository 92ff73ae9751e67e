#include "core/screens/sync_page_logic.h"

#include "core/library/content_import.h"
#include "core/state/global_data_manager.h"

namespace tavrine {

SyncPageManager::SyncPageManager(GlobalDataManager& globals, QObject* parent) : QObject(parent), m_globals(globals) {}

SyncResult SyncPageManager::syncAll(const Line& report, const Line& heading, bool silent)
{
    Q_UNUSED(silent);
    heading(QStringLiteral("Database refresh"));
    MemoryDatabaseHelper* store = m_globals.store();
    const ImportResult result = store ? refreshDatabase(*store, m_globals.getHomeDirectory(), report)
                                      : ImportResult{ImportResult::Outcome::failed, QStringLiteral("the library is not loaded")};
    heading(QString());
    switch (result.outcome) {
    case ImportResult::Outcome::imported:
    case ImportResult::Outcome::noSources:
        return SyncResult::complete;
    case ImportResult::Outcome::accessDenied:
        // The import said which folder it could not read; nothing was imported, so the
        // musician must not be told that the sync is complete.
        return SyncResult::incomplete;
    case ImportResult::Outcome::failed:
        break;
    }
    report(QStringLiteral("Sync failed: ") + result.error);
    return SyncResult::error;
}

} // namespace tavrine
