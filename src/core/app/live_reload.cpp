#include "core/app/live_reload.h"

#include "core/library/content_import.h"
#include "core/library/memory_database.h"
#include "core/library/song_lookup.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/state/global_data_manager.h"
#include "core/util/logging.h"

#include <QPointer>

namespace tavrine {

namespace {

enum class ListKind { allSongs, setlist, book, other };

// Which of the source's lists `list` is, told by the lists of the library it was made from.
ListKind kindOf(const Setlist& list, const GlobalDataManager& globals)
{
    if (list.id == -1 && list.name == globals.library().allSongs.name)
        return ListKind::allSongs;
    const auto same = [&list](const auto& record) { return record.id == list.id && record.name == list.name; };
    if (std::any_of(globals.library().setlists.cbegin(), globals.library().setlists.cend(), same))
        return ListKind::setlist;
    if (std::any_of(globals.library().books.cbegin(), globals.library().books.cend(), same))
        return ListKind::book;
    return ListKind::other;
}

// The source's list of that kind and name in the library read again; none when it went.
std::optional<Setlist> readAgain(ListKind kind, const QString& name, const GlobalDataManager& globals)
{
    const MemoryDatabaseHelper& store = *globals.store();
    switch (kind) {
    case ListKind::allSongs:
        return globals.library().allSongs;
    case ListKind::setlist:
        for (const Setlist& setlist : globals.library().setlists) {
            if (setlist.name == name)
                return store.getSetlist(setlist.id);
        }
        break;
    case ListKind::book:
        for (const Book& book : globals.library().books) {
            if (book.name == name)
                return store.getBook(book.id);
        }
        break;
    case ListKind::other:
        break;
    }
    return std::nullopt;
}

} // namespace

LiveReload::LiveReload(GlobalDataManager& globals, SongPageManager& songPage, HomePageManager& home, Clock& clock,
                       QObject* parent)
    : QObject(parent), m_globals(globals), m_songPage(songPage), m_home(home), m_watcher(clock)
{
    connect(&m_watcher, &ContentWatcher::contentChanged, this, &LiveReload::contentChanged);
}

LiveReload::~LiveReload() = default;

void LiveReload::start()
{
    watchSources();
    // Sources are added, removed and moved on the sources screen, which reads the lists again.
    connect(&m_globals, &GlobalDataManager::contentChanged, this, &LiveReload::watchSources, Qt::UniqueConnection);
}

void LiveReload::watchSources()
{
    QStringList folders;
    // A library that could not be loaded refuses every import: there is nothing to keep in step.
    if (m_globals.store() && m_globals.libraryReadable()) {
        for (const Source& source : m_globals.store()->getSources())
            folders << source.dropboxFolder;
    }
    m_watcher.setFolders(folders);
}

void LiveReload::contentChanged()
{
    if (m_running) {
        m_changedAgain = true;
        return;
    }
    startDetached(reloadWhileChanged());
}

QCoro::Task<> LiveReload::reloadWhileChanged()
{
    QPointer<LiveReload> self(this);
    m_running = true;
    do {
        m_changedAgain = false;
        ++m_reloadsStarted;
        co_await reloadOnce();
        if (!self)
            co_return;
        Q_EMIT reloaded();
    } while (m_changedAgain);
    m_running = false;
}

QCoro::Task<> LiveReload::reloadOnce()
{
    MemoryDatabaseHelper* store = m_globals.store();
    if (!store || !m_globals.libraryReadable())
        co_return;
    QPointer<LiveReload> self(this);
    const LibraryContent before = store->content();
    const Setlist shown = m_globals.library().currentList;
    const ListKind kind = kindOf(shown, m_globals);

    const auto progress = [](const QString& line) { qCDebug(lcLibrary).noquote() << line; };
    QCoro::Task<ImportResult> import = refreshDatabaseInBackground(*store, m_globals.getHomeDirectory(), progress);
    const ImportResult result = co_await import;
    if (!self)
        co_return;

    const SongLookup lookup(before, *store);
    switch (result.outcome) {
    case ImportResult::Outcome::noSources:
        co_return;
    case ImportResult::Outcome::failed:
        // The library stays as it was; the song on screen may still have been edited.
        qCWarning(lcLibrary).noquote() << "The library was not read again:" << result.error;
        if (m_alert)
            m_alert(result.error);
        break;
    case ImportResult::Outcome::incomplete:
        for (const UnreadableSource& source : result.unreadable) {
            qCWarning(lcLibrary).noquote() << QStringLiteral("Could not read the folder of source \"%1\" (%2): %3")
                                                  .arg(source.name, source.folder, source.reason);
        }
        [[fallthrough]];
    case ImportResult::Outcome::imported: {
        m_globals.setSource(m_globals.library().sourceId);
        m_globals.updateContent(false);
        m_globals.library().searchList = lookup.lookUpAgain(m_globals.library().searchList);
        if (std::optional<Setlist> again = readAgain(kind, shown.name, m_globals)) {
            m_globals.loadList(std::move(*again));
        } else {
            // A list made elsewhere (a setlist of the user's own), or one whose file went: the
            // same entries. Set in place, so that its screen goes on treating it as its own.
            m_globals.library().currentList = lookup.lookUpAgain(shown);
        }
        m_home.showListAgain();
        break;
    }
    }
    co_await m_songPage.showLibraryAgain(lookup.lookUpAgain(m_songPage.setlist()));
}

} // namespace tavrine
