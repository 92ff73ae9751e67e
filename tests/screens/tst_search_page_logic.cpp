// The search screen's logic against a recording view: typing, the rows, opening a result on
// the results, and the link callbacks it holds while shown. The About screen's texts and links.
#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/screens/about_page_logic.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/screens/search_page_logic.h"
#include "core/state/global_data_manager.h"
#include "support/fake_link_services.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/recording_home_view.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>

using namespace tavrine;
using test::RecordingView;

namespace {

// The titles of the rows of `model`, the empty last row as "".
QStringList rowTitles(const HomeListModel& model)
{
    QStringList titles;
    // rowCount() includes the empty last row, so the result has one title more than there are
    // songs.
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.data(model.index(row), HomeListModel::TitleRole).toString();
    return titles;
}

} // namespace

// Tests the search and About managers. startWith gives one recording view to both the search and
// the home manager, because the two screens pass the link callbacks between them. The callbacks of
// MidiHelper are called directly, as an incoming event would, and the recorded view calls tell
// which screen answered. Coroutines are run to their end with QCoro::waitFor.
class TestSearchPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typingFilters_data();
    void typingFilters();
    void clearingEmptiesAtOnce();
    void rowsShowColourAndEnergy_data();
    void rowsShowColourAndEnergy();
    void openingAResultPlaysTheResults();
    void cantabileIsNotListenedToWhileTheSongPageShows();
    void linkEventsWhileShown();
    void homeTakesTheCallbacksBack();
    void aboutTexts();
    void aboutLinks_data();
    void aboutLinks();

private:
    void startWith(const std::function<void(Settings&)>& adjust = {});

    // Must outlive the services, so it is declared before them.
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<ServiceRegistry> m_services;
    GlobalDataManager* m_globals = nullptr;
    SearchPageManager* m_search = nullptr;
    RecordingView m_view;
};

// Runs before each data row, so recorded calls and page actions don't carry over.
void TestSearchPageLogic::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    test::registerFakeLinkServices(*m_platform);
    m_view = RecordingView();
}

// The services are started on the platform and so have to go before it.
void TestSearchPageLogic::cleanup()
{
    m_services.reset();
    m_platform.reset();
}

// The expected results rest on these four songs. Alpha has the artist Ann, program 3, the colour
// "r" and energy 7; Bravo has Lena Banda and a green given in hex; Charlie has no artist and
// energy 14; Étude has only a title, with an accent. The value -1 stands for no program.
void TestSearchPageLogic::startWith(const std::function<void(Settings&)>& adjust)
{
    test::LibraryFixture library(*m_platform);
    library.addSong({QStringLiteral("Alpha"), QByteArray("{title: Alpha}\n[C]la\n"), QStringLiteral("Ann"), 3, QStringLiteral("r"), 7})
        .addSong({QStringLiteral("Bravo"), QByteArray("{title: Bravo}\n[G]la\n"), QStringLiteral("Lena Banda"), -1,
                  QStringLiteral("#00ff00")})
        .addSong({QStringLiteral("Charlie"), QByteArray("{title: Charlie}\n[D]la\n"), {}, -1, {}, 14})
        .addSong({QStringLiteral("\u00C9tude"), QByteArray("{title: \u00C9tude}\n[E]la\n")});
    if (adjust)
        adjust(library.profile);
    m_services = library.start(std::make_unique<test::ManualClock>());
    m_globals = &m_services->get<GlobalDataManager>();
    m_search = &m_services->get<SearchPageManager>();
    m_view.globals = m_globals;
    // The one recording view fills both view roles of the search screen, so the calls of both end
    // up in one ordered list.
    m_search->setView(&m_view, &m_view);
    // The home manager needs a view too: closing the search screen gives it the link events back,
    // and it then opens songs itself.
    m_services->get<HomePageManager>().setView(&m_view);
}

// A search needs at least two characters, counted as a reader sees them: "a" finds nothing
// although it is in Alpha, and an e with a combining accent is two code units but one character.
// From there on, text is matched anywhere in the title or artist and in any case: "an" finds Alpha
// through Ann and Bravo through Banda. The empty string that ends each expected list is the
// model's last row.
void TestSearchPageLogic::typingFilters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("one letter finds nothing") << QStringLiteral("a") << QStringList{QString()};
    QTest::newRow("one letter and a combining accent is one character")
        << QStringLiteral("e\u0301") << QStringList{QString()};
    QTest::newRow("title") << QStringLiteral("rav") << test::strings({"Bravo", ""});
    QTest::newRow("artist, any case") << QStringLiteral("BAND") << test::strings({"Bravo", ""});
    QTest::newRow("title and artist, sorted") << QStringLiteral("an") << test::strings({"Alpha", "Bravo", ""});
    QTest::newRow("accented title") << QStringLiteral("\u00E9tu") << QStringList{QStringLiteral("\u00C9tude"), QString()};
    QTest::newRow("nothing matches") << QStringLiteral("zz") << QStringList{QString()};
}

void TestSearchPageLogic::typingFilters()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    startWith();
    m_search->open();
    m_search->setSearchText(text);
    // Read straight after setting the text: the results are in place when setSearchText returns.
    QCOMPARE(rowTitles(*m_search->results()), titles);
    QCOMPARE(m_search->resultCount(), titles.size() - 1);
    // The results are also kept in the shared state; the model's extra row isn't part of them.
    QCOMPARE(m_globals->library().searchList.items.size(), titles.size() - 1);
}

void TestSearchPageLogic::clearingEmptiesAtOnce()
{
    startWith();
    m_search->open();
    m_search->setSearchText(QStringLiteral("ha"));
    QCOMPARE(m_search->resultCount(), 2); // Alpha, Charlie
    m_search->clear();
    QCOMPARE(m_search->searchText(), QString());
    QCOMPARE(m_search->resultCount(), 0);
    QCOMPARE(rowTitles(*m_search->results()), QStringList{QString()});

    // Opening again starts with an empty field and no results.
    m_search->setSearchText(QStringLiteral("ha"));
    // The text is left in the field on purpose, so the empty field seen afterwards comes from
    // closing and opening and not from clear().
    m_search->close();
    m_search->open();
    QCOMPARE(m_search->searchText(), QString());
    QCOMPARE(m_search->resultCount(), 0);
    QVERIFY(m_globals->library().searchList.items.isEmpty());
}

// The colours and energies are in the order of the titles searched for in the test: Alpha, Bravo,
// Charlie, Étude. Charlie's 14 is shown as 10, the highest value, and a song without an energy
// gives 0, the same as with the switch off.
void TestSearchPageLogic::rowsShowColourAndEnergy_data()
{
    QTest::addColumn<bool>("useColor");
    QTest::addColumn<bool>("useEnergy");
    QTest::addColumn<QList<QColor>>("colors");
    QTest::addColumn<QList<int>>("energies");
    const QColor none;
    QTest::newRow("both on") << true << true << QList<QColor>{QColor(0xF4, 0x43, 0x36), QColor(0, 255, 0), none, none}
                             << QList<int>{7, 0, 10, 0};
    QTest::newRow("both off") << false << false << QList<QColor>{none, none, none, none} << QList<int>{0, 0, 0, 0};
}

void TestSearchPageLogic::rowsShowColourAndEnergy()
{
    QFETCH(bool, useColor);
    QFETCH(bool, useEnergy);
    QFETCH(QList<QColor>, colors);
    QFETCH(QList<int>, energies);
    startWith([&](Settings& profile) {
        profile.useColorInList = useColor;
        profile.useEnergyInList = useEnergy;
        profile.hideArtist = true; // the search rows always show the artist
    });
    m_search->open();
    const QStringList wanted{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                             QStringLiteral("\u00C9tude")};
    HomeListModel* model = m_search->results();
    for (int i = 0; i < wanted.size(); ++i) {
        m_search->setSearchText(wanted.at(i));
        // Each full title finds one song, so row 0 is sure to be the one the expected values
        // belong to.
        QCOMPARE(m_search->resultCount(), 1);
        const QModelIndex index = model->index(0);
        QCOMPARE(model->data(index, HomeListModel::TitleRole).toString(), wanted.at(i));
        QCOMPARE(model->data(index, HomeListModel::IconColorRole).value<QColor>(), colors.at(i));
        QCOMPARE(model->data(index, HomeListModel::EnergyRole).toInt(), energies.at(i));
    }
    m_search->setSearchText(QStringLiteral("Bravo"));
    QCOMPARE(model->data(model->index(0), HomeListModel::SubtitleRole).toString(), QStringLiteral("Lena Banda"));
    QCOMPARE(model->data(model->index(1), HomeListModel::KindRole).toString(), QString());
}

// The song page gets a copy of the results as its queue, marked as search results, and the row
// that was opened. Moving through songs there then follows the results and not the list on the
// home screen.
void TestSearchPageLogic::openingAResultPlaysTheResults()
{
    startWith();
    // Gives the home screen a known list, so the last check of the name can show that the search
    // didn't replace it.
    m_globals->loadAllSongs();
    m_search->open();
    m_search->setSearchText(QStringLiteral("an")); // Alpha, Bravo
    QCoro::waitFor(m_search->showSongAndWait(1));
    QCOMPARE(m_view.only({"songPage:", "closeMidiAlerts"}), test::strings({"closeMidiAlerts", "songPage:1"}));
    const SongPageQueue& queue = m_view.queueWhenOpened;
    QVERIFY(queue.searchResults);
    QCOMPARE(queue.index, 1);
    QCOMPARE(queue.list.name, QStringLiteral("Search Results"));
    QCOMPARE(queue.list.items.size(), 2);
    QCOMPARE(queue.list.items.at(1).title, QStringLiteral("Bravo"));
    QCOMPARE(m_globals->library().currentList.name, QStringLiteral("All Songs")); // the home list is left alone

    // The empty last row and rows that are not there open nothing.
    m_view.calls.clear();
    // With two results, row 2 is the empty last one; -1 is before the first.
    QCoro::waitFor(m_search->showSongAndWait(2));
    QCoro::waitFor(m_search->showSongAndWait(-1));
    QVERIFY(m_view.only({"songPage:"}).isEmpty());
}

// The search screen stops Cantabile's listening before the song page opens and takes it up again
// once the page has closed.
void TestSearchPageLogic::cantabileIsNotListenedToWhileTheSongPageShows()
{
    startWith([](Settings& profile) { profile.cantabileNetwork = true; });
    auto& cantabile = m_services->get<CantabileHelper>();
    QCoro::waitFor(cantabile.startListening()); // not connected: only the wish to listen
    QVERIFY(cantabile.listening());
    m_search->open();
    m_search->setSearchText(QStringLiteral("Alpha"));
    // Starts as true, the wrong answer, so the test also fails if the song page never runs the
    // action.
    bool listeningOnSongPage = true;
    m_view.whileSongPage = [&] { listeningOnSongPage = cantabile.listening(); };
    QCoro::waitFor(m_search->showSongAndWait(0));
    QVERIFY(!listeningOnSongPage);
    QVERIFY(cantabile.listening());
}

// Follows the link callbacks through their owners: the search screen, the song page over it, the
// search screen again and at last the home screen. What a callback does changes with each step,
// while the MidiHelper that carries it stays the same.
void TestSearchPageLogic::linkEventsWhileShown()
{
    startWith([](Settings& profile) {
        profile.midi = true;
        profile.midiInPC = true;
        profile.midiInKeys = true;
        profile.midiShowAlerts = true;
        profile.cantabileMessage[1] = QStringLiteral("Solo");
    });
    auto& midi = m_services->get<MidiHelper>();
    auto& links = m_services->get<LinkConnections>();
    // The links are wired as the home screen opens them at start-up.
    links.connectCallbacks(m_globals->profiles().settings);
    m_search->open();
    // Program changes and MIDI keys do nothing here; the alert texts show.
    QVERIFY(midi.programChangeCallback);
    midi.programChangeCallback(3);
    // The search screen may leave the key callback unset, so it is called only if there is one;
    // either way no song may open.
    if (midi.noteOnCallback)
        midi.noteOnCallback(60);
    QVERIFY(midi.alertCallback);
    midi.alertCallback(QStringLiteral("MIDI interface gone"));
    QCOMPARE(m_view.only({"songPage:", "inform:"}), test::strings({"inform:MIDI interface gone"}));

    // While the song page holds its lease the events are the page's; after it they are this
    // screen's again.
    m_search->setSearchText(QStringLiteral("Alpha"));
    m_view.whileSongPage = [&] {
        // The lease takes the callbacks over and gives them back when it is destroyed at the end
        // of this function, while the search screen is still waiting for the page.
        const std::unique_ptr<LinkLease> songPage = links.lease();
        midi.alertCallback(QStringLiteral("to the song page"));
    };
    QCoro::waitFor(m_search->showSongAndWait(0));
    QVERIFY(!m_view.calls.contains(QStringLiteral("inform:to the song page")));
    QVERIFY(midi.alertCallback);
    // Drops the page call made just before; only what the two callbacks cause should be counted.
    m_view.calls.clear();
    midi.programChangeCallback(3);
    midi.alertCallback(QStringLiteral("back"));
    QCOMPARE(m_view.only({"songPage:", "inform:"}), test::strings({"inform:back"}));

    // Closing closes the MIDI alerts and hands the links back to the home screen below,
    // which opens the song a program change names.
    m_view.calls.clear();
    m_search->close();
    QCOMPARE(m_view.only({"closeMidiAlerts"}), test::strings({"closeMidiAlerts"}));
    m_view.calls.clear();
    // The home screen looks the program up in its current list, and in All Songs program 3 is
    // Alpha at row 0.
    m_globals->loadAllSongs();
    midi.programChangeCallback(3);
    QCOMPARE(m_view.only({"songPage:"}), test::strings({"songPage:0"}));
}

// The same return of the callbacks, this time with the search opened from the home screen, so that
// its own way back is covered too.
void TestSearchPageLogic::homeTakesTheCallbacksBack()
{
    startWith([](Settings& profile) {
        profile.midi = true;
        profile.midiInPC = true;
    });
    auto& home = m_services->get<HomePageManager>();
    auto& midi = m_services->get<MidiHelper>();
    m_globals->loadAllSongs();
    // Wires the callbacks to the home screen first and waits until that is done.
    QCoro::waitFor(home.openConnections(m_globals->profiles().settings));
    // The recording view shows no real page, so this action opens and closes the search manager as
    // a page would.
    m_view.whileSearchPage = [&] {
        m_search->open();
        m_search->close();
    };
    home.openSearch();
    QVERIFY(midi.programChangeCallback);
    m_view.calls.clear();
    midi.programChangeCallback(3); // Alpha, on the home screen again
    QCOMPARE(m_view.only({"songPage:"}), test::strings({"songPage:0"}));
    // A queue that isn't marked as search results, with the name of the current list, shows that
    // the home screen opened the song and not the search screen.
    QVERIFY(!m_view.queueWhenOpened.searchResults);
    QCOMPARE(m_view.queueWhenOpened.list.name, m_globals->library().currentList.name);
}

void TestSearchPageLogic::aboutTexts()
{
    // Set before startWith, so the values are there when the services start. The text joins
    // version and build with " b".
    m_platform->package->version = QStringLiteral("2.7.1");
    m_platform->package->build = QStringLiteral("415");
    startWith();
    AboutPageManager& about = m_services->get<AboutPageManager>();
    QCOMPARE(about.versionText(), QStringLiteral("2.7.1 b415"));
    QVERIFY(about.webAddress().startsWith(QLatin1String("https://")));
    QVERIFY(about.helpAddress().startsWith(QLatin1String("https://")));
    QVERIFY(about.donationAddress().startsWith(QLatin1String("https://")));
    QVERIFY(about.linkError().isEmpty());
}

// A link opens only if it is a web address and there is a browser. The file address is well formed
// but has another scheme, and the last one can't be parsed; both are refused although a browser is
// there.
void TestSearchPageLogic::aboutLinks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<bool>("opened");
    QTest::newRow("help page") << QString::fromLatin1(AboutPageManager::kHelpAddress) << true << true;
    QTest::newRow("no browser") << QString::fromLatin1(AboutPageManager::kWebAddress) << false << false;
    QTest::newRow("not a web address") << QStringLiteral("file:///etc/passwd") << true << false;
    QTest::newRow("garbage") << QStringLiteral("ht tp://%%") << true << false;
}

void TestSearchPageLogic::aboutLinks()
{
    QFETCH(QString, address);
    QFETCH(bool, browser);
    QFETCH(bool, opened);
    startWith();
    m_platform->urlLauncher->hasBrowser = browser;
    AboutPageManager& about = m_services->get<AboutPageManager>();
    about.open();
    QCOMPARE(about.openLink(address), opened);
    // A refused link must not have reached the launcher at all, so the list of launched addresses
    // stays empty.
    QCOMPARE(m_platform->urlLauncher->launched, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    QCOMPARE(about.linkError(), opened ? QString() : QStringLiteral("Could not launch ") + address);
    // Opening the screen again clears the error of the last visit.
    about.open();
    QVERIFY(about.linkError().isEmpty());
}

// The include below brings in the moc code of the class, which has to come after its definition.
TAVRINE_TEST_MAIN(TestSearchPageLogic)
#include "tst_search_page_logic.moc"
