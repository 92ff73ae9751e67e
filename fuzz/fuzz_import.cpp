// The import of a content folder, with the fuzzed bytes as one of its files: a song file
// (its header lines), a setlist file or the MIDI mapping files. FUZZ_IMPORT_PART picks
// which; the other files are a small fixed folder, so setlist lines and mappings can name
// real songs. The import writes the store files, which must then load again.
#include "core/library/content_import.h"
#include "core/library/memory_database.h"
#include "support/fuzz_support.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace tavrine;

namespace {

enum class Part { song, setlist, midiMapping };
constexpr Part kPart = Part::FUZZ_IMPORT_PART;

QString folder() { return fuzz::scratchFolder() + QStringLiteral("/content"); }
QString storeFolder() { return fuzz::scratchFolder() + QStringLiteral("/store"); }

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_import: %s: %s\n", what, qPrintable(detail));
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
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::emptyFolder(folder());
    fuzz::emptyFolder(storeFolder());

    fuzz::writeFile(folder() + QStringLiteral("/Intro.cho"), "{title: Intro}\n{artist: Band}\n{book: Ballads}\n[C]la\n");
    fuzz::writeFile(folder() + QStringLiteral("/Café.txt"), "{t:Café}\n{energy: 0x1F}\n");
    switch (kPart) {
    case Part::song:
        fuzz::writeFile(folder() + QStringLiteral("/Fuzzed.cho"), bytes);
        break;
    case Part::setlist:
        fuzz::writeFile(folder() + QStringLiteral("/Setlists/Gig.txt"), bytes);
        break;
    case Part::midiMapping:
        fuzz::writeFile(folder() + QStringLiteral("/MIDI/MidiSend.txt"), bytes);
        fuzz::writeFile(folder() + QStringLiteral("/MIDI/MidiReceive.txt"), bytes);
        break;
    }

    MemoryDatabaseHelper store(storeFolder());
    if (Status status = store.initializeDatabase(); !status)
        fail("empty store", status.error);
    Source source;
    source.name = QStringLiteral("Fuzz");
    source.localFolder = QStringLiteral("Fuzz");
    source.dropboxFolder = folder();
    const Result<qint64> created = store.createSource(source);
    if (!created)
        fail("source", created.error());
    store.setSource(created.value());
    if (Status status = store.saveSources(); !status)
        fail("sources", status.error);

    const ImportResult result = refreshDatabase(store, fuzz::scratchFolder(), {});
    if (!result.imported())
        fail("import", result.error);

    // What the import wrote loads again, whole.
    MemoryDatabaseHelper reloaded(storeFolder());
    if (Status status = reloaded.initializeDatabase(); !status)
        fail("reload", status.error);
    reloaded.setSource(store.getCurrentSourceID());
    if (reloaded.getAllSongs().items.size() != store.getAllSongs().items.size())
        fail("reload", QStringLiteral("the songs differ"));
    for (const Setlist& setlist : reloaded.getSetlists())
        reloaded.getSetlist(setlist.id);
    for (const Book& book : reloaded.getBooks())
        reloaded.getBook(book.id);
    reloaded.getPCIn();
    reloaded.getPCOut();
    reloaded.getNonSongOut();
    return 0;
}
