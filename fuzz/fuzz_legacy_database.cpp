// The database of an earlier version, taken over into the store at the first start: the
// fuzzed bytes are the database file. The migration either fills the store, which then
// loads again, or fails with a message and writes nothing.
#include "core/library/legacy_database.h"
#include "core/library/memory_database.h"
#include "support/fuzz_support.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

using namespace tavrine;

namespace {

QString home() { return fuzz::scratchFolder() + QStringLiteral("/home"); }
QString storeFolder() { return home() + QStringLiteral("/Database"); }

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_legacy_database: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::emptyFolder(home());
    fuzz::writeFile(home() + QLatin1Char('/') + DatabaseHelper::kFileName, fuzz::bytesOf(data, size));

    MemoryDatabaseHelper store(storeFolder());
    store.setLegacyMigration(makeLegacyMigration([] { return home(); }));
    if (Status status = store.initializeDatabase(); !status) {
        if (status.error.isEmpty())
            fail("refused without a message", QString());
        if (QFileInfo::exists(storeFolder() + QLatin1Char('/') + MemoryDatabaseHelper::kSourcesFile))
            fail("a failed migration wrote the store", status.error);
        return 0;
    }
    for (const Source& source : store.getSources()) {
        store.setSource(source.id);
        for (const Setlist& setlist : store.getSetlists())
            store.getSetlist(setlist.id);
        for (const Book& book : store.getBooks())
            store.getBook(book.id);
    }
    MemoryDatabaseHelper reloaded(storeFolder());
    if (Status status = reloaded.initializeDatabase(); !status)
        fail("the migrated store does not load", status.error);
    return 0;
}
