// The global data manager's face to the library: the list on show, the setlists and books by
// name, searching, and the songs' files and pictures. The rest is in global_data_manager.cpp.
#include "core/state/global_data_manager.h"

#include "core/song/picture_loader.h"
#include "core/state/preferences_manager.h"

#include <QTextBoundaryFinder>

namespace tavrine {

namespace {

// Counts characters as a reader sees them, not UTF-16 units: "e" followed by a combining accent is
// one. The finder starts at position 0, so each step ends one grapheme, and an empty text gives 0.
qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString withoutExtension(const QString& fileName)
{
    // Only the last dot counts: "a.b.txt" becomes "a.b", and a name without a dot comes back
    // whole.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

} // namespace

// Reads every list of the current source again. The store must exist, so initGlobals() has to run
// first. Without loadAll the list on show keeps its old entries, and currentListChanged is not
// emitted.
void GlobalDataManager::updateContent(bool loadAll)
{
    m_library.setlists = m_store->getSetlists();
    m_library.books = m_store->getBooks();
    m_library.pcOut = m_store->getPCOut();
    m_library.nonSongOut = m_store->getNonSongOut();
    m_library.pcIn = m_store->getPCIn();
    m_library.allSongs = m_store->getAllSongs();
    // The all-songs list was just built and sorted: copy it rather than build it again.
    if (loadAll)
        m_library.currentList = m_library.allSongs;
    // Both signals wait until all the lists are in place, so a slot that reads several of them
    // sees one consistent state.
    Q_EMIT contentChanged();
    if (loadAll)
        Q_EMIT currentListChanged();
}

void GlobalDataManager::loadAllSongs()
{
    m_library.currentList = m_store->getAllSongs();
    Q_EMIT currentListChanged();
}

void GlobalDataManager::loadSetlist(qint64 id)
{
    m_library.currentList = m_store->getSetlist(id);
    Q_EMIT currentListChanged();
}

void GlobalDataManager::loadBook(qint64 id)
{
    m_library.currentList = m_store->getBook(id);
    Q_EMIT currentListChanged();
}

void GlobalDataManager::loadList(Setlist list)
{
    // The list arrives by value and is moved on, so a caller that passes a temporary pays for no
    // copy of the entries.
    m_library.currentList = std::move(list);
    Q_EMIT currentListChanged();
}

QStringList GlobalDataManager::getSetlistNames() const
{
    QStringList names;
    for (const Setlist& setlist : m_library.setlists)
        names << setlist.name;
    return names;
}

QStringList GlobalDataManager::getBookNames() const
{
    QStringList names;
    for (const Book& book : m_library.books)
        names << book.name;
    return names;
}

void GlobalDataManager::initSearchlist() { m_library.searchList = Setlist(); }

void GlobalDataManager::updateSearchlist(const QString& text) { m_library.searchList = findSongs(text); }

// The limit is on graphemes, so a single accented letter made of two code units still finds
// nothing, while "ab" reaches the store.
Setlist GlobalDataManager::findSongs(const QString& text) const
{
    return graphemeCount(text) > 1 ? m_store->findSongs(text) : Setlist();
}

// Returns a position in the list, not a song id, or -1 when the song is unknown or not in the
// list. The file name is resolved to an id first and the entries are compared by that id.
qint64 GlobalDataManager::findSongInList(const Setlist& list, const QString& baseName) const
{
    const Song song = m_store->getSongByFilename(baseName);
    if (song.id == -1)
        return -1;
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        const SetlistItem& item = list.items.at(i);
        // Sections and instructions take up positions but never match: in a list of section, song
        // 7, song 7, looking for song 7 gives 1, the first hit.
        if (item.type == ItemType::song && item.songID == song.id)
            return i;
    }
    return -1;
}

qint64 GlobalDataManager::findSongFileNameInSetlist(const QString& baseName) const
{
    return findSongInList(m_library.currentList, baseName);
}

qint64 GlobalDataManager::findSongFileNameInAll(const QString& baseName) const
{
    return findSongInList(m_library.allSongs, baseName);
}

QString GlobalDataManager::getSongFileNameForID(qint64 id) const
{
    const Song song = m_store->getSong(id);
    return song.id == -1 ? QString() : withoutExtension(song.fileName);
}

QStringList GlobalDataManager::getSongsNoMidiReceive() const { return m_store->getSongsNoMidiIn(); }

QStringList GlobalDataManager::getSongsNoMidiSend() const { return m_store->getSongsNoMidiOut(); }

QStringList GlobalDataManager::getSongLines(qint64 songId) const
{
    const Song song = m_store ? m_store->getSong(songId) : Song();
    if (song.id == -1 || m_library.sourceFolder.isEmpty())
        return {};
    const QStringList lines = readTextLines(m_library.sourceFolder + QLatin1Char('/') + song.fileName);
    // No lines at all is taken as a failed read. The caller then gets three lines of text that
    // name the file and folder, so it can show them like any song.
    if (!lines.isEmpty())
        return lines;
    return {QStringLiteral("Error reading file!"), QStringLiteral("Filename: ") + song.fileName,
            QStringLiteral("path: ") + m_library.sourceFolder};
}

QCoro::Task<QImage> GlobalDataManager::getPicture(const QString& fileName, double percent) const
{
    return loadFolderPicture(m_library.sourceFolder, fileName, percent, m_profiles.settings.pictureSize);
}

void GlobalDataManager::setWelcomeScreen() { m_preferences.setShowWelcomeScreen(); }

} // namespace tavrine
