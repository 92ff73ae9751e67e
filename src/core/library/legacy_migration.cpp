// Taking the library of an earlier Tavrine's database over into the store, at a start that
// finds no store yet. Reading that database is in legacy_database.cpp.
#include "core/library/legacy_database.h"

#include "core/library/memory_database.h"

namespace tavrine {

// Walks the legacy database source by source, gathers the records in one LibraryContent and hands
// it to the store in a single replace-and-save. The reader's setSource() must come before the
// other queries of the loop, as these answer for the current source. makeLegacyMigration() wraps
// this in a function that creates the reader at its first call and uses the same one again if it
// is called later.
Status importData(MemoryDatabaseHelper& store, DatabaseHelper& legacy)
{
    const auto failure = [&legacy](const QString& why) {
        return Status::failure(QStringLiteral("The library database %1 of an earlier Tavrine cannot be taken over: %2. "
                                              "Nothing was changed; Tavrine tries again at the next start.")
                                   .arg(legacy.databasePath(), why));
    };
    if (Status status = legacy.initDB(); !status)
        return failure(status.error);

    LibraryContent content;
    Result<QList<Source>> sources = legacy.getSources();
    if (!sources)
        return failure(sources.error());
    content.sources = sources.value();

    for (const Source& source : std::as_const(content.sources)) {
        legacy.setSource(source.id);
        Result<QList<Song>> songs = legacy.getAllSongs();
        if (!songs)
            return failure(songs.error());
        content.songs.append(songs.value());

        Result<QList<NonSong>> nonSongs = legacy.getAllNonSongs();
        if (!nonSongs)
            return failure(nonSongs.error());
        content.nonSongs.append(nonSongs.value());

        Result<QList<Setlist>> setlists = legacy.getSetlists();
        if (!setlists)
            return failure(setlists.error());
        // The list gives ids and names without entries, so a second query per setlist fetches the
        // full one; books go the same way.
        for (const Setlist& head : setlists.value()) {
            Result<Setlist> setlist = legacy.getSetlist(head.id);
            if (!setlist)
                return failure(setlist.error());
            content.setlists.append(std::move(setlist).value());
        }

        Result<QList<Book>> books = legacy.getBooks();
        if (!books)
            return failure(books.error());
        for (const Book& head : books.value()) {
            Result<Setlist> book = legacy.getBook(head.id);
            if (!book)
                return failure(book.error());
            content.books.append(std::move(book).value());
        }
    }

    // Taken before `content` is moved into the store. With sources read in name order this is the
    // last by name; -1 stands for no sources and leaves the store's current source alone.
    const qint64 lastSource = content.sources.isEmpty() ? -1 : content.sources.constLast().id;
    if (Status status = store.replaceContentAndSave(std::move(content)); !status)
        return failure(status.error);
    if (lastSource >= 0)
        store.setSource(lastSource);
    return Status::success();
}

MemoryDatabaseHelper::LegacyMigration makeLegacyMigration(std::function<QString()> homeDirectory)
{
    // A shared holder around the unique_ptr keeps the returned lambda copyable, and a reader
    // created through one copy is seen by the others.
    auto reader = std::make_shared<std::unique_ptr<DatabaseHelper>>();
    return [homeDirectory = std::move(homeDirectory), reader](MemoryDatabaseHelper& store) {
        if (!*reader)
            *reader = std::make_unique<DatabaseHelper>(homeDirectory());
        return importData(store, **reader);
    };
}

} // namespace tavrine
