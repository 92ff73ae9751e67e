/*
 * Joins the store, the legacy migration and the import into one run. The migration has to be set
 * before initDB(), which may call it when the store has no sources file, and a store that loaded
 * goes on to refreshDatabase().
 */
#include "core/library/library_sync.h"

#include "core/library/legacy_database.h"
#include "core/library/memory_database.h"

#include <QDir>
#include <QStandardPaths>

namespace tavrine {

QString defaultHomeDataDirectory()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/TavrineData");
}

ImportResult syncLibrary(const QString& homeDirectory, const ImportReport& report)
{
    QDir().mkpath(homeDirectory);
    MemoryDatabaseHelper store(homeDirectory + QStringLiteral("/Database"));
    store.setLegacyMigration(makeLegacyMigration([homeDirectory] { return homeDirectory; }));
    if (Status status = store.initDB(); !status)
        return {ImportResult::Outcome::failed, status.error};
    return refreshDatabase(store, homeDirectory, report);
}

} // namespace tavrine
