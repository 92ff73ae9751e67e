/*
 * Holds the whole library in memory as one LibraryContent and keeps it as JSON files in the store
 * folder. initializeDatabase() comes first: it loads those files, runs the legacy migration or
 * writes empty ones, and a failure there leaves m_loadError set, which blocks later saves. Changes
 * to sources are saved at once and undone when the write fails, while new songs, setlists and
 * books stay in memory until a save is called. Title order, search index and file-name look-up are
 * built on demand and hold positions in the song list, so replacing songs has to go through
 * recomputeNextIds().
 */
#include "core/library/memory_database.h"

#include "core/library/compare_special.h"
#include "core/library/store_list_reader.h"
#include "core/util/file_io.h"
#include "core/util/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStringMatcher>

#include <algorithm>
#include <optional>
#include <nlohmann/json.hpp>

namespace tavrine {


namespace {

const QString& sortingTitle(const Song& song) { return song.sortTitle.isEmpty() ? song.title : song.sortTitle; }

// Sorts `list` by the compareSpecial order of `keyOf(element)`, computing each key once.
template <typename T, typename KeyOf>
void sortSpecial(QList<T>& list, KeyOf keyOf)
{
    // Each key is paired with its element's position. Comparing the keys alone in a stable sort
    // leaves elements with equal keys in their former order.
    std::vector<std::pair<QString, qsizetype>> keyed;
    keyed.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keyed.emplace_back(compareSpecialKey(keyOf(list.at(i))), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> sorted;
    sorted.reserve(list.size());
    // A position occurs once in `keyed`, so no element is moved from twice. The non-const
    // list[...] first detaches a list that shares its data with the store, as in getSources(), and
    // the store's records stay intact.
    for (const auto& entry : keyed)
        sorted.append(std::move(list[entry.second]));
    list = std::move(sorted);
}

// No value for an empty list, which takeNextId() turns into a first id of 1; with ids 2 and 5 the
// result is 5 and the next id 6.
template <typename T>
std::optional<qint64> maxId(const QList<T>& list)
{
    std::optional<qint64> result;
    for (const T& record : list)
        result = result ? std::max(*result, record.id) : record.id;
    return result;
}

qint64 takeNextId(std::optional<qint64>& maxId)
{
    maxId = maxId ? *maxId + 1 : 1;
    return *maxId;
}

template <typename T>
Json toArray(const QList<T>& list)
{
    Json array = Json::array();
    for (const T& record : list)
        array.push_back(record.toMap());
    return array;
}

SetlistItem songEntry(const Song& song)
{
    SetlistItem item;
    item.title = song.title;
    item.subtitle = song.artist;
    item.type = ItemType::song;
    item.songID = song.id;
    item.color = song.color;
    item.energy = song.energy;
    return item;
}

} // namespace

MemoryDatabaseHelper::MemoryDatabaseHelper(QString storeFolder) : m_folder(std::move(storeFolder)) {}

// ---- set-up and persistence ---------------------------------------------------------

Status MemoryDatabaseHelper::initializeDatabase()
{
    // An error left from an earlier attempt would make saveFiles() refuse the saves made below, so
    // it is cleared first.
    m_loadError.clear();
    if (Status status = prepareFolder(); !status)
        return refuseDamaged(status.error);

    // The sources file marks an existing library. When its presence cannot be determined the start
    // is refused: taking it for absent could lead to empty files being written over a library.
    const Result<bool> initialised = entryExists(m_folder + QLatin1Char('/') + kSourcesFile);
    if (!initialised)
        return refuseDamaged(initialised.error());
    if (*initialised)
        return loadFiles();

    if (m_legacyMigration) {
        Status status = m_legacyMigration(*this);
        if (!status) {
            // Nothing may be saved in this run: a sources file written now would stop the
            // migration from being tried again at the next start.
            qCWarning(lcLibrary).noquote() << status.error;
            replaceContent({});
            m_loadError = status.error;
        }
        return status;
    }
    // No library yet and nothing to migrate: start with empty store files.
    replaceContent({});
    return saveAll();
}

// The store folder ready to load from: there, a folder, and without the leftovers of a save
// that was interrupted (completed or discarded here, before anything is read).
Status MemoryDatabaseHelper::prepareFolder()
{
    const Result<bool> there = entryExists(m_folder);
    if (!there)
        return Status::failure(there.error());
    if (*there && !QFileInfo(m_folder).isDir())
        return Status::failure(QStringLiteral("%1 is not a folder").arg(m_folder));
    if (!*there && !QDir().mkpath(m_folder))
        return Status::failure(QStringLiteral("Cannot create the folder %1").arg(m_folder));

    // Runs before initializeDatabase() looks for the sources file, because completing an
    // interrupted save can put that file in place.
    const Result<InterruptedSave> interrupted = finishInterruptedSave(m_folder);
    if (!interrupted)
        return Status::failure(interrupted.error());
    if (*interrupted == InterruptedSave::completed)
        qCWarning(lcLibrary).noquote() << "The library's last save was interrupted after it was complete;"
                                       << "its files were put in place in" << m_folder;
    else if (*interrupted == InterruptedSave::discarded)
        qCWarning(lcLibrary).noquote() << "The library's last save was interrupted before it was complete;"
                                       << "it was discarded and the library before it kept in" << m_folder;

    // Older versions replaced each file through a temporary one beside it ("songs.json.AbC123"),
    // which an interruption left behind for good.
    for (const QLatin1String name : {kSourcesFile, kSongsFile, kNonSongsFile, kSetlistsFile, kBooksFile}) {
        const QStringList leftovers = QDir(m_folder).entryList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
        for (const QString& leftover : leftovers) {
            if (QFile::remove(m_folder + QLatin1Char('/') + leftover))
                qCWarning(lcLibrary).noquote() << "Removed" << leftover << "left behind by an interrupted save";
        }
    }
    return Status::success();
}

// Ends a start that could not load the store. Memory is emptied, and the stored error makes
// saveFiles() and replaceContentAndSave() refuse, so an empty library is not written over the
// files on disk.
Status MemoryDatabaseHelper::refuseDamaged(const QString& error)
{
    qCWarning(lcLibrary).noquote() << "The library cannot be loaded:" << error;
    replaceContent({});
    m_loadError = QStringLiteral("The library cannot be loaded. %1. Tavrine leaves the file as it is; "
                                 "mend or remove it and start Tavrine again.").arg(error);
    return Status::failure(m_loadError);
}

Status MemoryDatabaseHelper::loadFiles()
{
    // Read into a local object and taken over when all five lists are in, so m_content is not left
    // with a mix of files. A step runs if the one before it succeeded, and `status` therefore
    // keeps the first error.
    LibraryContent loaded;
    Status status = loadStoreList(m_folder, kSourcesFile, loaded.sources);
    if (status)
        status = loadStoreList(m_folder, kSongsFile, loaded.songs);
    if (status)
        status = loadStoreList(m_folder, kNonSongsFile, loaded.nonSongs);
    if (status)
        status = loadStoreList(m_folder, kSetlistsFile, loaded.setlists);
    if (status)
        status = loadStoreList(m_folder, kBooksFile, loaded.books);
    if (!status)
        return refuseDamaged(status.error);
    replaceContent(std::move(loaded));
    return Status::success();
}

Status MemoryDatabaseHelper::saveFiles(const QList<FileToWrite>& files)
{
    if (!m_loadError.isEmpty())
        return Status::failure(m_loadError);
    return writeFilesTogether(m_folder, files);
}

FileToWrite MemoryDatabaseHelper::sourcesFile() const { return {kSourcesFile, dumpCompact(toArray(m_content.sources))}; }

QList<FileToWrite> MemoryDatabaseHelper::contentFiles() const
{
    return {{kSongsFile, dumpCompact(toArray(m_content.songs))},
            {kNonSongsFile, dumpCompact(toArray(m_content.nonSongs))},
            {kSetlistsFile, dumpCompact(toArray(m_content.setlists))},
            {kBooksFile, dumpCompact(toArray(m_content.books))}};
}

Status MemoryDatabaseHelper::saveSources() { return saveFiles({sourcesFile()}); }

Status MemoryDatabaseHelper::saveContent() { return saveFiles(contentFiles()); }

Status MemoryDatabaseHelper::saveAll() { return saveFiles(QList<FileToWrite>{sourcesFile()} + contentFiles()); }

Status MemoryDatabaseHelper::replaceContentAndSave(LibraryContent content)
{
    if (!m_loadError.isEmpty())
        return Status::failure(m_loadError);
    // The new content is put in place before saving because the files are produced from m_content.
    // On failure the previous content returns and the ids are worked out from it again.
    LibraryContent previous = std::exchange(m_content, std::move(content));
    recomputeNextIds();
    Status status = saveAll();
    if (!status) {
        m_content = std::move(previous);
        recomputeNextIds();
    }
    return status;
}

// Empties the content of all sources but keeps the sources themselves. Nothing is saved, and the
// ids of songs, setlists and books start from 1 again.
void MemoryDatabaseHelper::clearContent()
{
    m_content.songs.clear();
    m_content.nonSongs.clear();
    m_content.setlists.clear();
    m_content.books.clear();
    recomputeNextIds();
}

void MemoryDatabaseHelper::replaceContent(LibraryContent content)
{
    m_content = std::move(content);
    recomputeNextIds();
}

// Has to follow a replacement or removal of records. The file-name look-up stores positions in
// m_content.songs, and after a removal those could name other songs or lie past the end.
void MemoryDatabaseHelper::recomputeNextIds()
{
    // Every caller replaced or removed songs: the file-name look-up is rebuilt when next needed.
    m_songByBaseName.clear();
    m_songIndexValid = false;
    songsChanged();
    // The counters are taken from the records that are left, so the highest id can be given out
    // again: after source 5 is deleted and 2 remains, the next source is 3.
    m_maxSourceId = maxId(m_content.sources);
    m_maxSongId = maxId(m_content.songs);
    m_maxNonSongId = maxId(m_content.nonSongs);
    m_maxSetlistId = maxId(m_content.setlists);
    m_maxBookId = maxId(m_content.books);
}

// ---- current source -----------------------------------------------------------------

void MemoryDatabaseHelper::setSource(qint64 id)
{
    m_currentSourceId = id < 0 ? std::nullopt : std::optional<qint64>(id);
    // The cached lists cover the current source's songs and must be dropped. The file-name look-up
    // can stay, as its keys include the source id.
    songsChanged();
}

Source MemoryDatabaseHelper::getCurrentSource() const
{
    return m_currentSourceId ? getSource(*m_currentSourceId) : Source();
}

// ---- sources --------------------------------------------------------------------------

QList<Source> MemoryDatabaseHelper::getSources() const
{
    QList<Source> sources = m_content.sources;
    sortSpecial(sources, [](const Source& s) { return s.name; });
    return sources;
}

Source MemoryDatabaseHelper::getSource(qint64 id) const
{
    for (const Source& source : m_content.sources) {
        if (source.id == id)
            return source;
    }
    return {};
}

Result<qint64> MemoryDatabaseHelper::createSource(const Source& source)
{
    Source created = source;
    // Kept for the undo, so that an id whose save failed is given out again at the next try.
    const std::optional<qint64> previousMax = m_maxSourceId;
    created.id = takeNextId(m_maxSourceId);
    m_content.sources.append(created);
    if (Status status = saveSources(); !status) {
        // The files were not written: memory keeps the library the files hold.
        m_content.sources.removeLast();
        m_maxSourceId = previousMax;
        qCWarning(lcLibrary).noquote() << status.error;
        return Result<qint64>::failure(status.error);
    }
    return created.id;
}

// Answers 1 when the folder was changed and saved, 0 when no source has this id, and a failure
// with the old folder restored when the write failed.
Result<int> MemoryDatabaseHelper::reTargetSource(qint64 id, const QString& folder)
{
    for (Source& source : m_content.sources) {
        if (source.id == id) {
            const QString previous = std::exchange(source.dropboxFolder, folder);
            if (Status status = saveSources(); !status) {
                source.dropboxFolder = previous;
                qCWarning(lcLibrary).noquote() << status.error;
                return Result<int>::failure(status.error);
            }
            return 1;
        }
    }
    return 0;
}

Status MemoryDatabaseHelper::deleteSource(qint64 id)
{
    const auto ofSource = [id](const auto& record) { return record.sourceID == id; };
    // The state to return to when the save fails. QList shares its elements until removeIf()
    // changes a list, and `previous` then keeps the old ones.
    LibraryContent previous = m_content;
    m_content.sources.removeIf([id](const Source& s) { return s.id == id; });
    m_content.songs.removeIf(ofSource);
    m_content.nonSongs.removeIf(ofSource);
    m_content.setlists.removeIf(ofSource);
    m_content.books.removeIf(ofSource);
    recomputeNextIds();
    Status status = saveAll();
    if (!status) {
        m_content = std::move(previous);
        recomputeNextIds();
        qCWarning(lcLibrary).noquote() << status.error;
    }
    return status;
}

// ---- queries --------------------------------------------------------------------------

Setlist MemoryDatabaseHelper::getAllSongs() const
{
    // Kept until the songs change: the copies handed out share its entries.
    if (!m_allSongsValid) {
        m_allSongs = Setlist();
        m_allSongs.name = QStringLiteral("All Songs");
        const std::vector<qsizetype>& order = titleOrder();
        m_allSongs.items.reserve(qsizetype(order.size()));
        for (const qsizetype index : order)
            m_allSongs.items.append(songEntry(m_content.songs.at(index)));
        m_allSongsValid = true;
    }
    return m_allSongs;
}

// Walking the current songs already in title order gives the matches in the order a stable
// sort of them would: equal titles keep their order in the store.
Setlist MemoryDatabaseHelper::findSongs(const QString& text) const
{
    if (!m_searchIndexValid)
        buildSearchIndex();
    Setlist results;
    results.name = QStringLiteral("Search Results");
    const QString needle = text.toLower();
    const auto add = [&](const SearchEntry& entry) { results.items.append(songEntry(m_content.songs.at(entry.song))); };
    if (needle.contains(QChar(0))) {
        // The separator itself: every title and artist on its own.
        const QStringView all(m_searchText);
        for (const SearchEntry& entry : m_searchIndex) {
            if (all.mid(entry.start, entry.titleSize).contains(needle)
                || all.mid(entry.start + entry.titleSize + 1, entry.artistSize).contains(needle))
                add(entry);
        }
        return results;
    }
    // A needle without NUL cannot match across a title's or an artist's end: each hit lies in
    // one entry, and the scan goes on after that entry.
    const QStringMatcher matcher(needle);
    // With Abba by Ann and Cab by Bo the text is abba, NUL, ann, NUL, cab, NUL, bo, NUL, and the
    // entries start at 0 and 9. The needle "b" first hits at 1, which adds Abba; the scan then
    // resumes at 9, passing over the second b of abba, so a song is added once however often it
    // matches. The next hit, at 11, adds Cab.
    size_t entry = 0;
    qsizetype from = 0;
    for (qsizetype hit = matcher.indexIn(m_searchText, from); hit >= 0 && entry < m_searchIndex.size();
         hit = matcher.indexIn(m_searchText, from)) {
        // Moves on to the last entry that starts at or before the hit, skipping songs without a
        // match.
        while (entry + 1 < m_searchIndex.size() && m_searchIndex[entry + 1].start <= hit)
            ++entry;
        add(m_searchIndex[entry]);
        ++entry;
        if (entry >= m_searchIndex.size())
            break;
        from = m_searchIndex[entry].start;
    }
    return results;
}

// The current source's songs sorted by the compareSpecial keys of their titles (or sort
// titles, where a song gives one); a stable sort, so equal titles keep their order in the store.
const std::vector<qsizetype>& MemoryDatabaseHelper::titleOrder() const
{
    if (m_titleOrderValid)
        return m_titleOrder;
    std::vector<std::pair<QString, qsizetype>> keyed;
    for (qsizetype i = 0; i < m_content.songs.size(); ++i) {
        if (isCurrent(m_content.songs.at(i).sourceID))
            keyed.emplace_back(compareSpecialKey(sortingTitle(m_content.songs.at(i))), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_titleOrder.clear();
    m_titleOrder.reserve(keyed.size());
    for (const auto& entry : keyed)
        m_titleOrder.push_back(entry.second);
    m_titleOrderValid = true;
    return m_titleOrder;
}

// Drops what titleOrder(), getAllSongs() and buildSearchIndex() have cached. It has to be called
// when songs are added, removed or replaced and when the current source changes, since the caches
// cover that source and hold positions in the song list.
void MemoryDatabaseHelper::songsChanged()
{
    m_titleOrderValid = false;
    m_allSongsValid = false;
    m_searchIndexValid = false;
    m_titleOrder = {};
    m_allSongs = Setlist();
    m_searchIndex = {};
    m_searchText = QString();
}

// Joins the lowered titles and artists into one string, each followed by NUL, so findSongs() can
// search them in one pass. The songs go in by title order, which is therefore the order of the
// results.
void MemoryDatabaseHelper::buildSearchIndex() const
{
    const std::vector<qsizetype>& order = titleOrder();
    m_searchIndex.clear();
    m_searchIndex.reserve(order.size());
    m_searchText.clear();
    for (const qsizetype index : order) {
        const Song& song = m_content.songs.at(index);
        const QString title = song.title.toLower();
        const QString artist = song.artist.toLower();
        // The start is the text's size before this song is added: a title of 4 and an artist of 3
        // characters put the next start at 9. Sizes are taken after toLower(), which can change a
        // string's length.
        m_searchIndex.push_back({index, m_searchText.size(), title.size(), artist.size()});
        m_searchText += title + QChar(0) + artist + QChar(0);
    }
    m_searchIndexValid = true;
}

Song MemoryDatabaseHelper::getSong(qint64 id) const
{
    for (const Song& song : m_content.songs) {
        if (song.id == id && isCurrent(song.sourceID))
            return song;
    }
    return {};
}

// Enters the part before each dot as a base name: "My.Song.pdf" is found under "My" and "My.Song".
// A name without a dot is not entered. When two songs of a source share a base name the first in
// the store is kept, hence the test before insert(), which would replace it.
void MemoryDatabaseHelper::indexSongFileName(qsizetype index) const
{
    const Song& song = m_content.songs.at(index);
    const QString& name = song.fileName;
    for (qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0; dot = name.indexOf(QLatin1Char('.'), dot + 1)) {
        BaseNameKey key{song.sourceID, name.left(dot)};
        if (!m_songByBaseName.contains(key))
            m_songByBaseName.insert(std::move(key), index);
    }
}

// The first current song whose file name is `baseName` followed by "." and anything.
qsizetype MemoryDatabaseHelper::findSongByBaseName(const QString& baseName) const
{
    if (!m_currentSourceId)
        return -1;
    // Built for the songs of all sources at the first look-up; afterwards createSong() adds to it
    // and recomputeNextIds() discards it.
    if (!m_songIndexValid) {
        m_songByBaseName.clear();
        for (qsizetype i = 0; i < m_content.songs.size(); ++i)
            indexSongFileName(i);
        m_songIndexValid = true;
    }
    return m_songByBaseName.value(BaseNameKey{*m_currentSourceId, baseName}, -1);
}

Song MemoryDatabaseHelper::getSongByFilename(const QString& baseName) const
{
    const qsizetype index = findSongByBaseName(baseName);
    return index < 0 ? Song() : m_content.songs.at(index);
}

QList<Book> MemoryDatabaseHelper::getBooks() const
{
    QList<Book> books;
    for (const Setlist& book : m_content.books) {
        if (isCurrent(book.sourceID))
            books.append(Book{book.id, book.name});
    }
    sortSpecial(books, [](const Book& b) { return b.name; });
    return books;
}

Setlist MemoryDatabaseHelper::getBook(qint64 id) const
{
    for (const Setlist& book : m_content.books) {
        if (book.id == id && isCurrent(book.sourceID)) {
            Setlist copy;
            copy.copyFrom(book);
            sortSpecial(copy.items, [](const SetlistItem& item) { return item.title; });
            return copy;
        }
    }
    return {};
}

// The name must match exactly, case included. With several books of that name the first in the
// store is taken; -1 means none.
qint64 MemoryDatabaseHelper::getBookID(const QString& name) const
{
    for (const Setlist& book : m_content.books) {
        if (book.name == name && isCurrent(book.sourceID))
            return book.id;
    }
    return -1;
}

QList<Setlist> MemoryDatabaseHelper::getSetlists() const
{
    QList<Setlist> setlists;
    for (const Setlist& setlist : m_content.setlists) {
        if (isCurrent(setlist.sourceID))
            setlists.append(setlist.copyWithoutItems());
    }
    sortSpecial(setlists, [](const Setlist& s) { return s.name; });
    return setlists;
}

Setlist MemoryDatabaseHelper::getSetlist(qint64 id) const
{
    for (const Setlist& setlist : m_content.setlists) {
        if (setlist.id == id && isCurrent(setlist.sourceID)) {
            Setlist copy;
            copy.copyFrom(setlist);
            return copy;
        }
    }
    return {};
}

// Maps a received MIDI value to a song id. When two songs have the same value, insert() replaces
// the first, so the later one in the store wins.
QHash<qint64, qint64> MemoryDatabaseHelper::getPCIn() const
{
    QHash<qint64, qint64> map;
    for (const Song& song : m_content.songs) {
        if (isCurrent(song.sourceID) && song.id != -1 && song.midiReceive.isSet())
            map.insert(song.midiReceive.value(), song.id);
    }
    return map;
}

// The opposite direction: song id to the value to send. Songs without a value are left out, so a
// caller has to expect a missing key.
QHash<qint64, qint64> MemoryDatabaseHelper::getPCOut() const
{
    QHash<qint64, qint64> map;
    for (const Song& song : m_content.songs) {
        if (isCurrent(song.sourceID) && song.id != -1 && song.midiSend.isSet())
            map.insert(song.id, song.midiSend.value());
    }
    return map;
}

QHash<QString, qint64> MemoryDatabaseHelper::getNonSongOut() const
{
    QHash<QString, qint64> map;
    for (const NonSong& nonSong : m_content.nonSongs) {
        if (isCurrent(nonSong.sourceID))
            map.insert(nonSong.title, nonSong.midiSend.value());
    }
    return map;
}

QStringList MemoryDatabaseHelper::getSongsNoMidiIn() const
{
    QStringList titles;
    for (const Song& song : m_content.songs) {
        if (isCurrent(song.sourceID) && !song.midiReceive.isSet())
            titles << song.title;
    }
    return titles;
}

QStringList MemoryDatabaseHelper::getSongsNoMidiOut() const
{
    QStringList titles;
    for (const Song& song : m_content.songs) {
        if (isCurrent(song.sourceID) && !song.midiSend.isSet())
            titles << song.title;
    }
    return titles;
}

// ---- creation and update ------------------------------------------------------------

qint64 MemoryDatabaseHelper::createSong(const Song& song)
{
    if (!m_currentSourceId)
        return -1;
    Song created = song;
    created.id = takeNextId(m_maxSongId);
    created.sourceID = *m_currentSourceId;
    m_content.songs.append(created);
    // An append leaves existing positions valid, so a ready look-up takes in the new song instead
    // of being rebuilt; alternating between creating and looking up songs would otherwise rebuild
    // it each time. When it is not ready, the next look-up builds it with this song included.
    if (m_songIndexValid)
        indexSongFileName(m_content.songs.size() - 1);
    songsChanged();
    return created.id;
}

qint64 MemoryDatabaseHelper::createNonSong(const NonSong& nonSong)
{
    if (!m_currentSourceId)
        return -1;
    NonSong created;
    created.id = takeNextId(m_maxNonSongId);
    created.sourceID = *m_currentSourceId;
    created.title = nonSong.title;
    created.midiSend = nonSong.midiSend;
    m_content.nonSongs.append(created);
    return created.id;
}

// Entries in `setlist` are not taken over; createSetlistItem() adds them one by one under the id
// returned here.
qint64 MemoryDatabaseHelper::createSetlist(const Setlist& setlist)
{
    if (!m_currentSourceId)
        return -1;
    Setlist created = setlist.copyWithoutItems();
    created.id = takeNextId(m_maxSetlistId);
    created.sourceID = *m_currentSourceId;
    m_content.setlists.append(created);
    return created.id;
}

int MemoryDatabaseHelper::createSetlistItem(const SetlistItem& item)
{
    // Entries are added right after their setlist was created: look from the end.
    for (auto it = m_content.setlists.rbegin(); it != m_content.setlists.rend(); ++it) {
        if (it->id == item.setlistID) {
            it->addItem(item);
            return 1;
        }
    }
    return -1;
}

qint64 MemoryDatabaseHelper::createBook(const QString& name)
{
    if (!m_currentSourceId)
        return -1;
    Setlist book;
    book.id = takeNextId(m_maxBookId);
    book.sourceID = *m_currentSourceId;
    book.name = name;
    m_content.books.append(book);
    return book.id;
}

// Adds a song to a book of the current source and returns 1, or -1 when that source has no such
// book. The search runs from the end, where a book just created is.
int MemoryDatabaseHelper::createBookItem(qint64 bookId, qint64 songId, const QString& title,
                                         const QString& subtitle, const QString& color, qint64 energy)
{
    for (auto it = m_content.books.rbegin(); it != m_content.books.rend(); ++it) {
        if (it->id == bookId && isCurrent(it->sourceID)) {
            SetlistItem item;
            // getBook() sorts the entries by title, so their order does not rest on a sequence
            // number.
            item.seqNo = -1;
            item.type = ItemType::song;
            item.songID = songId;
            item.setlistID = bookId;
            item.title = title;
            item.subtitle = subtitle;
            item.color = color;
            item.energy = energy;
            it->addItem(item);
            return 1;
        }
    }
    return -1;
}

// Sets the value in memory for the song found by base name; a save writes it. Returns -1 both
// without a current source and when no song fits, where updateMidiSend() tells the two apart with
// -1 and -2.
int MemoryDatabaseHelper::updateMidiReceive(const QString& baseName, const QString& text)
{
    if (!m_currentSourceId)
        return -1;
    const qsizetype index = findSongByBaseName(baseName);
    if (index < 0)
        return -1;
    // songEntry() takes no MIDI values and the file name is unchanged, so the cached lists and the
    // look-up stay valid.
    m_content.songs[index].midiReceive = ProgramChange::fromString(text);
    return 1;
}

int MemoryDatabaseHelper::updateMidiSend(const QString& baseName, const QString& text)
{
    if (!m_currentSourceId)
        return -1;
    const qsizetype index = findSongByBaseName(baseName);
    if (index < 0)
        return -2;
    m_content.songs[index].midiSend = ProgramChange::fromString(text);
    return 1;
}

} // namespace tavrine
