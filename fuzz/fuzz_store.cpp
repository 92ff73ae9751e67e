// The library's store files as they are loaded at every start. The first byte picks which
// of the five files holds the rest of the input; the others hold a small valid library.
// A store that loads answers every query and saves and loads again as it was; one that does
// not load is refused with a message and its files stay as they were.
#include "core/library/memory_database.h"
#include "support/fuzz_support.h"

#include <QFile>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace tavrine;

namespace {

QString storeFolder() { return fuzz::scratchFolder() + QStringLiteral("/store"); }

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_store: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

QByteArray readBack(const QString& name)
{
    QFile file(storeFolder() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        fail("read back", name);
    return file.readAll();
}

void query(const MemoryDatabaseHelper& store)
{
    for (const Source& source : store.getSources())
        store.getSource(source.id);
    const Setlist all = store.getAllSongs();
    for (const SetlistItem& item : all.items)
        store.getSong(item.songID);
    store.findSongs(QStringLiteral("a"));
    for (const Setlist& setlist : store.getSetlists())
        store.getSetlist(setlist.id);
    for (const Book& book : store.getBooks()) {
        store.getBook(book.id);
        store.getBookID(book.name);
    }
    store.getPCIn();
    store.getPCOut();
    store.getNonSongOut();
    store.getSongsNoMidiIn();
    store.getSongsNoMidiOut();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv, fuzz::AppKind::core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const std::array<QLatin1String, 5> kFiles{MemoryDatabaseHelper::kSourcesFile, MemoryDatabaseHelper::kSongsFile,
                                                     MemoryDatabaseHelper::kNonSongsFile, MemoryDatabaseHelper::kSetlistsFile,
                                                     MemoryDatabaseHelper::kBooksFile};
    static const std::array<QByteArray, 5> kValid{
        R"([{"id":1,"name":"Band","localFolder":"Band","dropboxFolder":"/songs/band"}])",
        R"([{"id":1,"sourceID":1,"title":"Intro","artist":"","fileName":"Intro.cho","color":"","energy":0,"midiSend":"1","midiReceive":""}])",
        R"([{"id":1,"sourceID":1,"title":"Pause","midiSend":"7"}])",
        R"([{"id":1,"sourceID":1,"name":"Gig","items":[{"seqNo":0,"type":0,"title":"Intro","subtitle":"","songID":1}]}])",
        R"([{"id":1,"sourceID":1,"name":"Ballads","items":[]}])",
    };
    const size_t fuzzed = data[0] % kFiles.size();
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);

    fuzz::emptyFolder(storeFolder());
    for (size_t i = 0; i < kFiles.size(); ++i)
        fuzz::writeFile(storeFolder() + QLatin1Char('/') + kFiles[i], i == fuzzed ? bytes : kValid[i]);

    MemoryDatabaseHelper store(storeFolder());
    store.setSource(1);
    if (Status status = store.initializeDatabase(); !status) {
        if (store.loadError().isEmpty())
            fail("refused without a message", status.error);
        if (readBack(kFiles[fuzzed]) != bytes)
            fail("a refused file was changed", kFiles[fuzzed]);
        if (store.saveAll())
            fail("a refused store was saved", status.error);
        return 0;
    }
    query(store);

    // Saved and loaded again, the library is the same.
    if (Status status = store.saveAll(); !status)
        fail("save", status.error);
    MemoryDatabaseHelper reloaded(storeFolder());
    if (Status status = reloaded.initializeDatabase(); !status)
        fail("reload", status.error);
    std::array<QByteArray, 5> saved;
    for (size_t i = 0; i < kFiles.size(); ++i)
        saved[i] = readBack(kFiles[i]);
    if (Status status = reloaded.saveAll(); !status)
        fail("second save", status.error);
    for (size_t i = 0; i < kFiles.size(); ++i) {
        if (readBack(kFiles[i]) != saved[i])
            fail("a saved file changed when saved again", kFiles[i]);
    }
    return 0;
}
