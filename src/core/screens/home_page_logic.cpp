/*
 * Drives the home screen: it loads a list through the global data, copies what is to be drawn into
 * its own models and m_drawnProfile, and tells the view what to open, show or scroll. start must
 * run before firstFrameShown, because it reads the flags that firstFrameShown branches on. Opening
 * another page is a coroutine that awaits the page and then restores what the home screen needs;
 * the settings, sync and diagnostics pages also have the links closed before them and reopened
 * after. The object can be destroyed during such a wait, which is why the coroutines hold a
 * QPointer to it and test it after waiting.
 */
#include "core/screens/home_page_logic.h"

#include "core/screens/home_view.h"
#include "core/screens/link_connections.h"
#include "core/screens/sync_page_logic.h"
#include "core/platform/platform_services.h"
#include "core/state/global_data_manager.h"
#include "core/util/clock.h"

#include <QPointer>

namespace tavrine {

namespace {

// Small, medium and large columns of the home screen's size tables.
constexpr HomeSizes kSizeColumns[] = {
    {20, 16, 14, 14, 24, 0},
    {26, 24, 18, 18, 36, 10},
    {32, 28, 22, 22, 48, 20},
};

} // namespace

// A listTextSize of 1 to 3 picks its column whatever the screen; other values follow bigScreen.
// With 0 on a big screen the medium column applies, so text is 26, while on a small screen it is
// 20. The large column is reached only through an explicit 3.
HomeSizes homeSizesFor(qint64 listTextSize, bool bigScreen)
{
    switch (listTextSize) {
    case 1: return kSizeColumns[0];
    case 2: return kSizeColumns[1];
    case 3: return kSizeColumns[2];
    default: return bigScreen ? kSizeColumns[1] : kSizeColumns[0];
    }
}

// m_pedal is built from m_model, so m_model has to stay declared before it in the class: members
// are initialised in declaration order, not in the order of this list.
HomePageManager::HomePageManager(GlobalDataManager& globals, LinkConnections& links, InputRouter& input,
                                 SyncPageManager& sync, Clock& clock, WakeLock* wakeLock, QObject* parent)
    : QObject(parent), m_globals(globals), m_links(links), m_sync(sync), m_clock(clock), m_wakeLock(wakeLock),
      m_pedal(m_model)
{
    // The home screen is the first and the last screen: it holds the links and the keys for
    // the program's whole life, and hears them whenever no screen above it holds them.
    takeLinks();
    m_inputLease = input.lease(this);
    connect(&m_pedal, &PedalHighlight::rowChanged, this, &HomePageManager::selectedRowChanged);
}

// Members are destroyed in reverse order of declaration. The two leases are declared last and so
// go first, which ends the delivery of link events and keys while the highlight and the list model
// still exist.
HomePageManager::~HomePageManager() = default;

QStringList HomePageManager::setlistNames() const { return m_globals.getSetlistNames(); }
QStringList HomePageManager::bookNames() const { return m_globals.getBookNames(); }
QStringList HomePageManager::profileNames() const { return m_globals.profiles().profileNames; }
QString HomePageManager::profileName() const { return m_globals.profiles().currentProfileName; }

void HomePageManager::setDontShowWelcome(bool on)
{
    // Writing the same value ends here, so a control bound in both directions does not set off
    // another round of modeChanged. The flag has no effect until welcomeOk acts on it.
    if (m_dontShowWelcome == on)
        return;
    m_dontShowWelcome = on;
    Q_EMIT modeChanged();
}

// ---------------------------------------------------------------------------------------
// Start-up

void HomePageManager::start()
{
    // Has to come before redraw, which chooses the element sizes by bigScreen. A smaller diagonal
    // leaves the flag as it was.
    if (m_globals.getScreenDiag() >= 7)
        m_globals.windowState().bigScreen = true;
    m_welcomeMode = m_globals.startup().showWelcome;
    m_profileSelectMode = m_globals.startup().selectProfileOnStart;
    m_globals.refreshScreenSettings();
    // Besides drawing, this fills m_drawnProfile, which the sync steps hand to closeConnections
    // before any list has been loaded.
    redraw();
    Q_EMIT modeChanged();
}

void HomePageManager::firstFrameShown()
{
    // With neither mode on, the whole start-up runs. With the profile selector on, only the sync
    // runs now, since selectProfileSteps later loads the list and opens the links. With the
    // welcome screen alone nothing starts here, and welcomeOk does that work.
    if (!m_welcomeMode && !m_profileSelectMode)
        startDetached(doPostInit());
    else if (m_profileSelectMode)
        startDetached(startupSync());
}

QCoro::Task<> HomePageManager::doPostInit()
{
    // The sync goes first because it can change the library in which initializeView looks up its
    // list, and the links open last, so that their events meet a loaded list. The settings are
    // read afresh for each step instead of being kept from before the sync.
    QPointer<HomePageManager> self(this);
    co_await startupSync();
    if (!self)
        co_return;
    co_await initializeView(m_globals.profiles().settings);
    if (!self)
        co_return;
    co_await openConnections(m_globals.profiles().settings);
}

QCoro::Task<> HomePageManager::startupSync()
{
    switch (m_globals.startup().startupSyncBehavior) {
    case 1: co_await askToSync(); break;
    case 2: co_await syncMeSilent(); break;
    default: break;
    }
}

QCoro::Task<> HomePageManager::askToSync()
{
    QPointer<HomePageManager> self(this);
    const int answer = co_await m_view->askTwoOptions(QStringLiteral("Sync on Startup"), QStringLiteral("Start sync now?"),
                                                      QStringLiteral("Sync"), QStringLiteral("Cancel"));
    if (!self)
        co_return;
    // Only the first button syncs. The second button (2) and a dialog closed without an answer
    // (-1) both go on to the links; syncMe reopens them itself when it is done.
    if (answer == 1)
        co_await syncMe();
    else
        co_await openConnections(m_globals.profiles().settings);
}

QCoro::Task<> HomePageManager::syncMe()
{
    QPointer<HomePageManager> self(this);
    m_view->closeMidiAlerts();
    co_await closeConnections(m_drawnProfile);
    co_await m_view->openSyncPage();
    if (!self)
        co_return;
    // The lists must be read again before initializeView searches them by name. It ends in a
    // redraw, which refreshes m_drawnProfile, so the links then open with the current settings.
    // The user lands on the profile's initial list, not on the one shown before the sync.
    m_globals.updateContent(false);
    co_await initializeView(m_drawnProfile);
    co_await openConnections(m_drawnProfile);
}

QCoro::Task<> HomePageManager::syncMeSilent()
{
    QPointer<HomePageManager> self(this);
    co_await closeConnections(m_drawnProfile);
    m_view->showProgress(QStringLiteral("Initial Sync"));
    // The callback holds the guarded pointer instead of this, so a progress text that arrives
    // after the home screen is gone is ignored.
    const auto progress = [self](const QString& text) {
        if (self)
            self->m_view->showProgress(text);
    };
    const SyncResult result = co_await m_sync.syncAll(progress, progress, true);
    if (!self)
        co_return;
    m_view->hideProgress();
    // An incomplete sync has shown its own banner, which names the folders it could not read.
    if (result == SyncResult::complete)
        m_view->showConfirm();
    else if (result == SyncResult::error)
        m_view->showAlert(QStringLiteral("Sync failed"));
    m_globals.updateContent(false);
    co_await initializeView(m_drawnProfile);
    if (!self)
        co_return;
    co_await openConnections(m_drawnProfile);
}

// The profile is taken by value because callers pass m_drawnProfile, and the redraw at the end of
// a list load overwrites that member while this coroutine is still running.
QCoro::Task<> HomePageManager::initializeView(Settings profile)
{
    const QString view = profile.initialView;
    const auto lookUp = [&](const QString& prefix, const QStringList& names, const QString& failure,
                            const std::function<void(int)>& load) {
        // For the view "setlist: Friday" the 8 characters of the prefix are cut and the blank
        // trimmed, leaving "Friday". The match is exact and case-sensitive, and the first of
        // several equal names wins.
        const QString name = view.mid(prefix.size()).trimmed();
        const qsizetype index = names.indexOf(name);
        if (index >= 0) {
            // The position among the names is used as an index into the library's setlists or
            // books, so both have to be in the same order.
            load(int(index));
            return true;
        }
        m_view->showAlert(failure + name);
        return false;
    };
    if (view.startsWith(QLatin1String("setlist:"))) {
        if (lookUp(QStringLiteral("setlist:"), setlistNames(), QStringLiteral("Failed to load Setlist: "),
                   [this](int index) { loadSetlistAt(index); }))
            co_return;
    } else if (view.startsWith(QLatin1String("book:"))) {
        if (lookUp(QStringLiteral("book:"), bookNames(), QStringLiteral("Failed to load Book: "),
                   [this](int index) { loadBookAt(index); }))
            co_return;
    }
    // Reached when the view has neither prefix, and also after a failed lookup, so the user sees
    // the alert over a usable list.
    loadAllSongs();
}

// ---------------------------------------------------------------------------------------
// Presentations

void HomePageManager::welcomeOk()
{
    if (m_dontShowWelcome)
        m_globals.setWelcomeScreen();
    m_welcomeMode = false;
    Q_EMIT modeChanged();
    if (m_profileSelectMode)
        return; // the profile selector comes next; it continues the start-up
    const Settings profile = m_globals.profiles().settings;
    // The lambda captures nothing and gets its object and profile as parameters. The lambda object
    // is gone once this statement ends, and captures would go with it, while parameters are kept
    // in the coroutine's own frame until it finishes.
    startDetached([](HomePageManager* self, Settings profile) -> QCoro::Task<> {
        QPointer<HomePageManager> guard(self);
        co_await self->initializeView(profile);
        if (guard)
            co_await self->openConnections(profile);
    }(this, profile));
}

void HomePageManager::showProfileSelector()
{
    m_profileSelectMode = true;
    Q_EMIT modeChanged();
}

void HomePageManager::selectProfile(const QString& name) { startDetached(selectProfileSteps(name)); }

QCoro::Task<> HomePageManager::selectProfileSteps(QString name)
{
    QPointer<HomePageManager> self(this);
    // The links are closed with the old settings, so this has to happen before
    // loadProfileWithSource puts other ones in place.
    co_await closeConnections(m_globals.profiles().settings);
    if (!self)
        co_return;
    if (Status status = m_globals.loadProfileWithSource(name); !status)
        m_view->showAlert(status.error);
    m_globals.storeCurrentProfileToPrefs();
    m_globals.updateContent(false);
    // QCoro tasks start running at once and initializeView has no await in it, so the list is
    // already loaded when the next line runs.
    startDetached(initializeView(m_globals.profiles().settings));
    m_globals.refreshScreenSettings();
    co_await openConnections(m_globals.profiles().settings);
    if (!self)
        co_return;
    // Cleared only after the links have been opened, so the selector stays up until the switch is
    // complete.
    m_profileSelectMode = false;
    redraw();
    Q_EMIT modeChanged();
}

// ---------------------------------------------------------------------------------------
// Lists

void HomePageManager::loadList(std::function<void()> load)
{
    // load changes the global current list, so it has to run before the title and the rows are
    // taken from it. The last viewed row belonged to the previous list and is dropped before
    // redraw passes it to the model.
    load();
    m_lastViewedIndex = -1;
    m_listTitle = m_globals.library().currentList.name;
    redraw();
    if (m_view)
        m_view->scrollToRow(0, false);
}

void HomePageManager::showListAgain()
{
    m_listTitle = m_globals.library().currentList.name;
    redraw();
}

void HomePageManager::loadAllSongs()
{
    loadList([this] { m_globals.loadAllSongs(); });
}

void HomePageManager::loadSetlistAt(int index)
{
    // An index outside the list is ignored and the shown list stays. The range is checked first
    // because at() requires a valid index.
    if (index < 0 || index >= m_globals.library().setlists.size())
        return;
    const qint64 id = m_globals.library().setlists.at(index).id;
    loadList([this, id] { m_globals.loadSetlist(id); });
}

void HomePageManager::loadBookAt(int index)
{
    if (index < 0 || index >= m_globals.library().books.size())
        return;
    const qint64 id = m_globals.library().books.at(index).id;
    loadList([this, id] { m_globals.loadBook(id); });
}

QString HomePageManager::emptyHint() const
{
    // The checks go from the most basic gap to the smallest: no source, then a source without
    // songs, then just this list being empty. A different order would suggest a sync to a user who
    // has no source yet.
    if (m_globals.library().sourceId < 0 || m_globals.library().sourceName.isEmpty())
        return QStringLiteral("No songs yet.\nChoose a content source with your song files to fill the library.");
    if (m_globals.library().allSongs.items.isEmpty()) {
        // Both values go into one arg call, which replaces the markers in a single pass. With
        // chained calls, a source name containing "%2" would have the folder inserted into it.
        return QStringLiteral("No songs yet.\nChoose \"Sync\" in the menu to read the song files of \"%1\" from %2.")
            .arg(m_globals.library().sourceName, m_globals.library().sourceFolder);
    }
    return QStringLiteral("This list is empty.");
}

void HomePageManager::redraw()
{
    // The screens opened from here let the display sleep again when they close.
    keepDisplayAwake();
    // The screen's properties read this copy, so a changed profile shows only after a redraw. The
    // models are filled before the signals go out, and m_listTitle is not touched: callers set it
    // beforehand.
    m_drawnProfile = m_globals.profiles().settings;
    m_sizes = homeSizesFor(m_drawnProfile.listTextSize, m_globals.windowState().bigScreen);
    HomeListModel::Options options;
    options.useColor = m_drawnProfile.useColorInList;
    options.useEnergy = m_drawnProfile.useEnergyInList;
    options.hideArtist = m_drawnProfile.hideArtist;
    options.highlightLastViewed = m_drawnProfile.highlightLastViewed;
    options.lastViewedIndex = m_lastViewedIndex;
    m_model.setList(m_globals.library().currentList, options);
    m_setlists.setNames(setlistNames());
    m_books.setNames(bookNames());
    m_profiles.setNames(profileNames());
    Q_EMIT listChanged();
    Q_EMIT contentChanged();
}

void HomePageManager::keepDisplayAwake()
{
    if (m_wakeLock)
        m_wakeLock->enable();
}

// ---------------------------------------------------------------------------------------
// Other screens

void HomePageManager::showSong(qint64 row) { startDetached(showSongAndWait(row)); }

void HomePageManager::openSettings() { startDetached(openSettingsAndWait()); }

QCoro::Task<> HomePageManager::openSettingsAndWait()
{
    QPointer<HomePageManager> self(this);
    m_view->closeMidiAlerts();
    co_await closeConnections(m_globals.profiles().settings);
    if (!self)
        co_return;
    // The folder and the number of finished syncs are noted before the page opens. Comparing them
    // afterwards tells whether the lists are out of date; if neither changed, the user keeps the
    // list that was shown.
    const QString folder = m_globals.library().sourceFolder;
    const int syncs = m_sync.finishedSyncs();
    co_await m_view->openSettingsPage();
    if (!self)
        co_return;
    // No redraw has happened yet, so the copy is refreshed by hand; otherwise the links would
    // reopen with the settings from before the page.
    m_drawnProfile = m_globals.profiles().settings;
    // Another source, or a sync started from the sources screen: the lists are read again.
    if (m_globals.library().sourceFolder != folder || m_sync.finishedSyncs() != syncs) {
        m_globals.updateContent(false);
        co_await initializeView(m_drawnProfile);
        if (!self)
            co_return;
    }
    co_await openConnections(m_drawnProfile);
    if (!self)
        co_return;
    m_globals.refreshScreenSettings();
    redraw();
}

QCoro::Task<> HomePageManager::showSongAndWait(qint64 row)
{
    QPointer<HomePageManager> self(this);
    m_view->closeMidiAlerts();
    // A named queue, not a braced temporary in the co_await: GCC destroys such a temporary
    // argument twice.
    SongPageQueue queue{m_globals.library().currentList, row, false};
    const qint64 result = co_await m_view->openSongPage(std::move(queue));
    if (!self)
        co_return;
    // A negative result means no row to return to: the list goes to row 0 and nothing is marked as
    // last viewed. A result of 5 gives 5 for both. The mark is set before redraw, which hands it
    // to the model.
    const qint64 shownRow = result < 0 ? 0 : result;
    m_lastViewedIndex = result < 0 ? -1 : result;
    m_links.refreshStatuses(m_globals.profiles().settings);
    m_listTitle = m_globals.library().currentList.name;
    redraw();
    m_pedal.placeAt(shownRow);
    m_view->scrollToRow(shownRow, true);
}

void HomePageManager::openSearch() { startDetached(openSearchAndWait()); }

QCoro::Task<> HomePageManager::openSearchAndWait()
{
    QPointer<HomePageManager> self(this);
    m_view->closeMidiAlerts();
    co_await m_view->openSearchPage();
    if (!self)
        co_return;
    // No redraw follows a search, so the display has to be kept awake explicitly here.
    keepDisplayAwake();
}

void HomePageManager::openAbout() { startDetached(openAboutAndWait()); }

// The links stay open behind the About screen; the list is drawn again when it closes.
QCoro::Task<> HomePageManager::openAboutAndWait()
{
    QPointer<HomePageManager> self(this);
    m_view->closeMidiAlerts();
    co_await m_view->openAboutPage();
    if (self)
        redraw();
}

void HomePageManager::syncNow() { startDetached(syncMe()); }

void HomePageManager::openDiagnostics() { startDetached(openDiagnosticsAndWait()); }

QCoro::Task<> HomePageManager::openDiagnosticsAndWait()
{
    QPointer<HomePageManager> self(this);
    const Settings profile = m_drawnProfile;
    m_view->closeMidiAlerts();
    co_await closeConnections(profile);
    if (!self)
        co_return;
    co_await m_view->openDiagnosticsPage();
    if (!self)
        co_return;
    co_await openConnections(m_drawnProfile);
    if (!self)
        co_return;
    // Takes the states directly from the links once they are open again, before the screen is
    // drawn.
    m_links.refreshStatuses(m_drawnProfile);
    redraw();
}

// ---------------------------------------------------------------------------------------
// Leaving

bool HomePageManager::backRequested()
{
    // From another list, back leads to all songs first. The reset forgets an earlier press, so
    // leaving then takes two more.
    if (m_globals.library().currentList.name != QLatin1String("All Songs")) {
        loadAllSongs();
        m_lastBackPressMs.reset();
        return false;
    }
    const qint64 now = m_clock.elapsedMs();
    // The division drops the fraction: 2999 ms count as 2 seconds and leave the program, while
    // 3000 ms count as 3 and start a new waiting period.
    if (m_lastBackPressMs && (now - *m_lastBackPressMs) / 1000 < kBackWindowSeconds) {
        // The program leaves as through the window's close button (the links close, the
        // window's place is kept): a desktop window does not close on a back key by itself.
        windowClosing();
        return true;
    }
    m_lastBackPressMs = now;
    m_view->showInform(QStringLiteral("Press 'back' button again to exit"));
    return false;
}

void HomePageManager::windowClosing()
{
    m_globals.storeScreenToPrefs();
    // Closing the links starts here but is not awaited; the window is told to close without
    // waiting for the result.
    startDetached(closeConnections(m_globals.profiles().settings));
    if (m_wakeLock)
        m_wakeLock->disable();
    m_view->closeWindow();
}

} // namespace tavrine
