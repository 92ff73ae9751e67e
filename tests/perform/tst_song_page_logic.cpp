/*
 * Drives the whole song page through its engine: opening a setlist, scrolling, page moves,
 * metronome, links and the preparation of neighbouring songs. init() writes a small library of
 * generated songs, starts the services on a manual clock and installs manual frame tickers; open()
 * then shows a list and act() runs one action to its end. Simulated time passes through frame(),
 * the clock or a ticker, while sockets, workers and coroutines are awaited in real time with
 * qWaitFor. Results are read back from the engine, the fake MIDI devices, the host's request log
 * or the slave's socket.
 */
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/song_page_logic.h"
#include "core/profile/profile_directory.h"
#include "core/song/background_translator.h"
#include "core/song/song_tiles.h"
#include "core/song/translator.h"
#include "core/state/global_data_manager.h"
#include "support/cantabile_stand_in.h"
#include "support/fake_link_services.h"
#include "support/fake_midi_devices.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/test_main.h"
#include "support/test_meta_types.h"

#include <QCoroTask>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <nlohmann/json.hpp>
#include <optional>

using namespace tavrine;
using namespace std::chrono_literals;

namespace {

// Round view sizes keep expected positions easy to derive. With a height of 1000 the focus line at
// 0.3 lies at 300, a half page of 40 % is 400 pixels and a full page of 90 % is 900.
constexpr double kViewWidth = 1000;
constexpr double kPageViewHeight = 1000;

// A song of 40 lyric lines; `marks` goes in after the fifth line.
QByteArray songFile(const QString& title, const QString& header, const QString& marks, int lines = 40)
{
    // The header is appended as it is, so each directive in it has to end with its own newline;
    // otherwise the first lyric line would join it.
    QString text = QStringLiteral("{title:%1}\n").arg(title) + header;
    for (int i = 1; i <= lines; ++i) {
        text += QStringLiteral("[C]Line number %1 of the song\n").arg(i);
        // The marks stand below five lyric lines, so playing has some distance to cover before it
        // meets them. A song with fewer than five lines would lose its marks.
        if (i == 5)
            text += marks;
    }
    return text.toUtf8();
}

// One generated song. The title serves three purposes: the text on the page, the key for songId()
// and, through the fixture, the name of the file.
struct SongDef {
    // Has to match the row's place in the table, because init() adds the songs in table order and
    // the library numbers them itself. A row inserted in the middle means renumbering those after
    // it.
    qint64 id;
    const char* title;
    const char* header;
    const char* marks;
    // Rows that leave this out get 40 lines, which is more than one view height; only the song for
    // the worker tests sets its own count.
    int lines = 40;
};

// Ids are the indices into this table plus one (the fixture numbers songs in the order added).
const SongDef kSongs[] = {
    {1, "Timed", "{duration: 100}\n", ""},
    {2, "Plain", "", "{pause: 5}\n"},
    {3, "PauseFive", "{duration: 100}\n", "{pause: 5}\n"},
    {4, "PauseZero", "{duration: 100}\n", "{pause: 0}\n"},
    {5, "Stop", "{duration: 100}\n", "{pause}\n"},
    {6, "Tempo", "{tempo: 120}\n{duration: 100}\n", ""},
    {7, "Double", "{tempo: 120}\n{metronome: 2}\n{duration: 100}\n", ""},
    {8, "Quiet", "{tempo: 120}\n{metronome: 0}\n{duration: 100}\n", ""},
    {9, "TempoChange", "{tempo: 120}\n{duration: 100}\n", "{tempo: 60}\n"},
    {10, "DoubleChange", "{tempo: 120}\n{metronome: 2}\n{duration: 100}\n", "{tempo: 60}\n"},
    // Long enough that its translation is still under way when a call that starts it returns.
    {11, "Long", "{duration: 100}\n", "", 3000},
};

// Finds the id by title with a linear search. An unknown title gives -1, and songItem() would
// store that without complaint, so a misspelt title shows up later as a song that does not load.
qint64 songId(const QString& title)
{
    for (const SongDef& def : kSongs) {
        if (title == QLatin1String(def.title))
            return def.id;
    }
    return -1;
}

// Builds an entry as the library would list it; the id is what leads to the file, and the title is
// what the page displays.
SetlistItem songItem(const QString& title)
{
    SetlistItem item;
    item.title = title;
    item.type = ItemType::song;
    item.songID = songId(title);
    return item;
}

// Sets no songID: a section or instruction has no file behind it and is shown from its title
// alone.
SetlistItem otherItem(const QString& title, ItemType type)
{
    SetlistItem item;
    item.title = title;
    item.type = type;
    return item;
}

// "Break" is a section; every other name a song of the table.
SetlistItem entry(const QString& title)
{
    return title == QLatin1String("Break") ? otherItem(title, ItemType::section) : songItem(title);
}

// The action of a step name of the tables, nullopt for other steps.
std::optional<ActionTypes> actionNamed(const QString& name)
{
    // Holds the vocabulary of the step columns. A new action used in a table has to be added here
    // too, because several tests dereference the result without checking it.
    static const QHash<QString, ActionTypes> kActions{
        {QStringLiteral("play"), ActionTypes::play},       {QStringLiteral("up"), ActionTypes::up},
        {QStringLiteral("down"), ActionTypes::down},       {QStringLiteral("next"), ActionTypes::next},
        {QStringLiteral("previous"), ActionTypes::previous}, {QStringLiteral("restart"), ActionTypes::restart},
        {QStringLiteral("universal"), ActionTypes::universal}, {QStringLiteral("faster"), ActionTypes::faster},
        {QStringLiteral("slower"), ActionTypes::slower},
    };
    const auto found = kActions.constFind(name);
    // The empty result is of use to statusTransitions(), which takes such a step as a wait for
    // frames; the tables of the other callers hold action names or sort out special steps
    // beforehand.
    return found == kActions.constEnd() ? std::nullopt : std::optional<ActionTypes>(*found);
}

// Reads what a slave socket received up to and including `marker`.
QString readUntil(QTcpSocket& socket, const QString& marker)
{
    // Data may arrive in several pieces, so they are collected until the text ends with the
    // marker. qWaitFor runs the event loop meanwhile, which the sockets of this thread need to
    // make progress.
    QString received;
    (void)QTest::qWaitFor(
        [&] {
            received += QString::fromUtf8(socket.readAll());
            return received.endsWith(marker);
        },
        5000);
    // After five seconds without the marker the partial text is returned and not an error, so the
    // caller's QCOMPARE fails and prints what did arrive.
    return received;
}

// Reads and drops everything the slave received so far, up to a marker sent now.
void drain(QTcpSocket& socket, TLConnectHelper& connect)
{
    // A TCP connection keeps the order of its messages. Once "sync" has come through, whatever was
    // sent before it has been read as well.
    connect.sendCommand(QStringLiteral("sync"));
    (void)readUntil(socket, QStringLiteral("Command: sync"));
}

// What the slave received since the last drain, followed by "Command: marker".
QString receivedUpToMarker(QTcpSocket& socket, TLConnectHelper& connect)
{
    // The marker bounds the answer, so a test can prove that nothing was sent: the result is then
    // the marker alone, with no need to wait for a timeout. It is sent directly through the helper
    // and arrives even in rows that switch the profile's master flag off.
    connect.sendCommand(QStringLiteral("marker"));
    return readUntil(socket, QStringLiteral("Command: marker"));
}

} // namespace

// Fixture and tests in one class. init() and cleanup() build and remove all services around each
// data row, so profile, library and engine changes do not carry over. Waits inside the helpers use
// QVERIFY, which on failure returns from the helper only: the calling test runs on, but is already
// marked as failed.
class TestSongPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void statusTransitions_data();
    void statusTransitions();
    void timedPause_data();
    void timedPause();
    void stopMarkPauses();
    void pageMovesIgnorePausesAndStopAtEnd();
    void playWithoutScrollInfoMovesAFullPage();
    void pageDownFromReadyThenPlayContinues();
    void scrollingReachesTheDurationInTime_data();
    void scrollingReachesTheDurationInTime();
    void remotePlayPause_data();
    void remotePlayPause();
    void universalMoves();
    void nonSongEntries();
    void overridesClearedByMovesKeptByReload();
    void clockText_data();
    void clockText();
    void metronomePhase_data();
    void metronomePhase();
    void actionsSendMidiKeysAndCommands();
    void announcements_data();
    void announcements();
    void newestLoadWins();
    void movesInARowWhileTheWorkerTranslates();
    void ordinarySongsAreMadeInPlace();
    void outOfRangeIndexLoadsNothing();
    void actionsDuringALoadAreIgnored_data();
    void actionsDuringALoadAreIgnored();
    void universalWithoutScrollInfoPagesDown_data();
    void universalWithoutScrollInfoPagesDown();
    void commandsToSlaves_data();
    void commandsToSlaves();
    void midiKeyPerAction_data();
    void midiKeyPerAction();
    void opensTheChosenList_data();
    void opensTheChosenList();
    void pageUpMovesHalfAPage_data();
    void pageUpMovesHalfAPage();
    void dividerTexts_data();
    void dividerTexts();
    void metronomeFollowsTempoMarks_data();
    void metronomeFollowsTempoMarks();
    void metronomePhaseRestartsWithTheSong_data();
    void metronomePhaseRestartsWithTheSong();
    void pageMoveTakesTheSameTimeAtAnyFrameRate_data();
    void pageMoveTakesTheSameTimeAtAnyFrameRate();
    void pageMoveWhilePlayingKeepsScrolling_data();
    void pageMoveWhilePlayingKeepsScrolling();
    void findsTheFirstMatch_data();
    void findsTheFirstMatch();
    void propertiesForTheScreen_data();
    void propertiesForTheScreen();
    void viewGeometryProperties();
    void preparesTheSongsBesideTheEntry_data();
    void preparesTheSongsBesideTheEntry();
    void movesOntoPreparedNeighbours_data();
    void movesOntoPreparedNeighbours();
    void changedConditionsDropNeighbours_data();
    void changedConditionsDropNeighbours();

private:
    // Opens the page on `items` at `index` and paints once.
    void open(const QList<SetlistItem>& items, qint64 index = 0);
    // One displayed frame of `ms` milliseconds.
    void frame(double ms = 16);
    // Frames until `done` holds, at most `limit`; false when it never did.
    bool framesUntil(const std::function<bool()>& done, int limit = 20000);
    // Runs one action and waits for it to finish; a move to another entry thus includes its load.
    // Tests that need to look at a load in progress call doAction() or goToSong() themselves and
    // keep the task.
    void act(ActionTypes action, CommandOrigin origin = CommandOrigin::button);
    // Starts the TL Connect server with `slave` connected to it and makes the profile the
    // master's.
    void startMaster(QTcpSocket& slave);
    TLConnectHelper& tlConnect() const { return m_services->get<TLConnectHelper>(); }
    // Connects the Cantabile link to `host` and lets the profile send program changes to it.
    void linkCantabile(test::CantabileStandIn& host);
    // Plugs in and connects a MIDI interface; what goes out lands in m_devices->sent.
    void attachMidi();
    // Lets time pass until `count` neighbours are prepared.
    bool neighboursPrepared(int count);
    // The model a translation of `item` makes now, under the page's profile and the theme,
    // without page overrides.
    PrompterSong coldModel(const SetlistItem& item) const;
    // `lines` painted at the top of a small view.
    QImage picture(const QList<PrompterLine>& lines) const;
    // The song on screen carries its first screen painted ahead for the page as it is now
    // (`ratio` the view's pixel ratio), the very tiles painting `item`'s cold model makes.
    void checkPaintedAhead(const SetlistItem& item, qreal ratio) const;
    // The MIDI messages sent so far, in hexadecimal, separated by "|".
    QString midiSent() const;
    // The cast relies on init() having installed a factory that makes ManualFrameTicker objects
    // before the page was opened. It has no check of its own, so a different ticker type here
    // would be undefined behaviour.
    test::ManualFrameTicker* scrollTicker() const { return static_cast<test::ManualFrameTicker*>(m_engine->scrollTicker()); }
    test::ManualFrameTicker* metroTicker() const { return static_cast<test::ManualFrameTicker*>(m_engine->metroTicker()); }

    // Declared before m_services, so even without cleanup() the services are destroyed first and
    // the platform they run on last.
    std::unique_ptr<test::FakePlatform> m_platform;
    // Not owned here; it refers to the fake devices registered on the platform, and is set anew by
    // each init().
    test::FakeMidiDevices* m_devices = nullptr;
    std::unique_ptr<ServiceRegistry> m_services;
    // Points to the clock whose ownership goes to the services in init(). It is usable only while
    // m_services lives.
    test::ManualClock* m_clock = nullptr;
    // This and the engine below belong to the service registry; cleanup() clears the engine
    // pointer before the registry goes.
    GlobalDataManager* m_globals = nullptr;
    SongPageManager* m_engine = nullptr;
};

// Builds a fresh application around a generated library. The order matters: platform, fake link
// services, song files, then the start, which reads all of these.
void TestSongPageLogic::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    m_devices = &test::registerFakeLinkServices(*m_platform);

    // A local object: it writes the files and starts the services, and is gone when init()
    // returns. The song files have to outlast it, since songs are loaded, and one file rewritten
    // or removed, in the tests later.
    test::LibraryFixture library(*m_platform);
    for (const SongDef& def : kSongs) {
        const QString title = QString::fromLatin1(def.title);
        // Added in table order, which is what makes the ids of kSongs right.
        library.addSong({title, songFile(title, QString::fromLatin1(def.header), QString::fromLatin1(def.marks), def.lines)});
    }
    auto clock = std::make_unique<test::ManualClock>();
    // The raw pointer has to be taken before the move below, which leaves the unique_ptr empty.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    // Guards the setup: if the library looked in another folder, each later load would fail for a
    // reason that is hard to see.
    QCOMPARE(m_globals->library().sourceFolder, library.contentFolder());
    m_engine = &m_services->get<SongPageManager>();
    // Installed before a page is opened, so that the tickers the engine asks for are manual ones
    // and no frame comes from real time.
    m_engine->setFrameTickerFactory([] { return std::make_unique<test::ManualFrameTicker>(); });
}

void TestSongPageLogic::cleanup()
{
    // The pointer is null if init() returned at its QCOMPARE. Otherwise the page is closed while
    // the services it uses still exist.
    if (m_engine)
        m_engine->disposeSongPage();
    // Cleared before the registry is destroyed, so that a later init() that stops early leaves
    // null here and not a dangling pointer.
    m_engine = nullptr;
    m_services.reset();
    m_platform.reset();
}

// Puts the same list into the library and into the queue, as when a song is picked from the home
// list. The wait at the end covers loads that finish later; on return the song stands ready at its
// top.
void TestSongPageLogic::open(const QList<SetlistItem>& items, qint64 index)
{
    Setlist list;
    list.name = QStringLiteral("Gig");
    list.items = items;
    m_globals->library().currentList = list;
    m_engine->setQueue({list, index, false});
    m_engine->initSongPage();
    // Comes after initSongPage(), so the first song is translated before the view has told its
    // size. movesOntoPreparedNeighbours() counts on this: the model made that early has to be made
    // again on the way back.
    m_engine->setViewSize(QSizeF(kViewWidth, kPageViewHeight));
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
}

// The clock moves first, so that a tick handler reading it sees the end of the frame.
void TestSongPageLogic::frame(double ms)
{
    // The cast drops fractions: at 60 Hz a frame of 16.67 ms moves the clock by 16 while the
    // tickers get the full length. Tests that compare against the clock therefore use whole
    // milliseconds.
    m_clock->advance(qint64(ms));
    if (scrollTicker())
        scrollTicker()->tick(ms);
    if (metroTicker())
        metroTicker()->tick(ms);
}

// Tests the condition before the first frame, so one that already holds lets no time pass, and
// once more after the last. The default limit is 20000 frames of 16 ms, or 320 simulated seconds,
// enough for a song of 100 seconds and its pauses.
bool TestSongPageLogic::framesUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        frame();
    }
    return done();
}

void TestSongPageLogic::act(ActionTypes action, CommandOrigin origin)
{
    // The task object is kept in a local so that its completion can be polled. Many actions are
    // finished when the call returns, and then the wait ends at once.
    QCoro::Task<> task = m_engine->doAction(Command{action, origin});
    QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
}

// Checks for an exact count, reached and then kept. Preparation needs both the manual clock and
// the event loop to move, so each turn advances 50 ms and processes events.
bool TestSongPageLogic::neighboursPrepared(int count)
{
    const auto later = [this] {
        m_clock->advance(50);
        QCoreApplication::processEvents();
    };
    if (!QTest::qWaitFor(
            [&] {
                later();
                return m_engine->preparedNeighbours() == count;
            },
            5000))
        return false;
    // Later turns prepare nothing more.
    const int translations = m_engine->translationsRun();
    // Three more turns without a new translation show that preparation has come to rest. For a
    // count of 0 this is the real check, since the condition above can hold from the first turn
    // on.
    for (int i = 0; i < 3; ++i)
        later();
    return m_engine->translationsRun() == translations && m_engine->preparedNeighbours() == count;
}

// The reference for what the engine shows: a new translator with the same settings and theme but
// no history, prepared model or overrides. It must be called after the test has changed those
// conditions, or the comparison would be with an outdated model.
PrompterSong TestSongPageLogic::coldModel(const SetlistItem& item) const
{
    PrompterTranslator translator(m_engine->settings());
    translator.setDarkMode(m_globals->windowState().darkMode);
    return QCoro::waitFor(translator.stringToPrompter(m_globals->getSongLines(item.songID), item.title));
}

QImage TestSongPageLogic::picture(const QList<PrompterLine>& lines) const
{
    // A fixed size and a black ground make two pictures comparable: QImage equality looks at the
    // pixels, so any difference comes from the lines painted.
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    PrompterPainter(&lines, 0, true, m_engine->settings()).paint(painter, QSizeF(image.size()));
    return image;
}

// Compares conditions first and then the tiles one by one, so a failure tells a screen painted for
// the wrong view from one painted wrongly.
void TestSongPageLogic::checkPaintedAhead(const SetlistItem& item, qreal ratio) const
{
    const PaintedScreen* screen = m_engine->song().firstScreen.get();
    // A null pointer means nothing was painted ahead; the check also protects the accesses below.
    QVERIFY(screen);
    const TileConditions now{m_engine->viewSize(), ratio, m_globals->windowState().darkMode, m_engine->settings()};
    QVERIFY(screen->conditions == now);
    const std::shared_ptr<const PaintedScreen> expected = paintFirstScreen(coldModel(item), now);
    // Without this, two empty screens would count as equal and the test would prove nothing.
    QVERIFY(!expected->tiles.empty());
    // Equal sizes are required before the loop, because it indexes both lists with the same i.
    QCOMPARE(screen->tiles.size(), expected->tiles.size());
    for (size_t i = 0; i < expected->tiles.size(); ++i) {
        QCOMPARE(screen->tiles[i].top, expected->tiles[i].top);
        QCOMPARE(screen->tiles[i].packed, expected->tiles[i].packed);
        // The rectangles are copied into lists of the same type so that QCOMPARE can compare them
        // as a whole.
        QCOMPARE(QList<QRect>(screen->tiles[i].ink.begin(), screen->tiles[i].ink.end()),
                 QList<QRect>(expected->tiles[i].ink.begin(), expected->tiles[i].ink.end()));
    }
}

void TestSongPageLogic::startMaster(QTcpSocket& slave)
{
    TLConnectHelper& connect = tlConnect();
    // Port 0 asks the system for any free port, so tests running side by side do not collide. The
    // port really chosen is read back for the slave's connection.
    connect.setServerPort(0);
    connect.startServer(QStringLiteral("Tavrine"));
    slave.connectToHost(QHostAddress::LocalHost, quint16(connect.listeningPort()));
    // The server has to have accepted the slave before anything is sent; a message sent earlier
    // would reach nobody, and a test expecting it would time out.
    QVERIFY(QTest::qWaitFor([&] { return connect.clientCount() == 1; }, 5000));
    // The connection and the profile are separate matters: the server already runs, and these two
    // settings are what make the page announce to it.
    m_globals->profiles().settings.tavrineConnect = true;
    m_globals->profiles().settings.connectRole = QStringLiteral("master");
}

// Connects first and then lets the profile use the link. Tests that need the link idle switch
// cantabileNetwork off again after this call.
void TestSongPageLogic::linkCantabile(test::CantabileStandIn& host)
{
    CantabileHelper& cantabile = m_services->get<CantabileHelper>();
    cantabile.setPingInterval(0ms);
    cantabile.setURL(host.hostAndPort());
    // Connecting is a coroutine that talks to the host over the network, so the event loop has to
    // run until it is done; the state is checked as well because a finished task may still have
    // failed.
    QCoro::Task<> linked = cantabile.connect();
    QVERIFY(QTest::qWaitFor([&] { return linked.isReady(); }, 5000));
    QCOMPARE(cantabile.linkStatus(), ConnectionStatus::connected);
    m_globals->profiles().settings.cantabileNetwork = true;
    m_globals->profiles().settings.cantabileSendPC = true;
}

void TestSongPageLogic::attachMidi()
{
    // The device has to exist before it is chosen, and both calls have to use the same name. The
    // connection is complete only when isAttached() says so, possibly some turns later.
    m_devices->plug(QStringLiteral("Synth"));
    MidiHelper& midi = m_services->get<MidiHelper>();
    midi.connectMidi(QStringLiteral("Synth"));
    QVERIFY(QTest::qWaitFor([&] { return midi.isAttached(); }, 5000));
}

// Gives one comparable string, for example "90 40 7F|80 40 00" for a note and its release. An
// empty log gives an empty string.
QString TestSongPageLogic::midiSent() const
{
    QStringList sent;
    // as_const keeps the range loop from detaching the list, which is reached through a pointer
    // and would otherwise not be const here.
    for (const QByteArray& bytes : std::as_const(m_devices->sent))
        sent << test::hexBytes(bytes);
    return sent.join(QLatin1Char('|'));
}

// ---------------------------------------------------------------------------------------

void TestSongPageLogic::statusTransitions_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<bool>("startOnDown");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<ScrollStatus>("status");
    QTest::addColumn<QString>("word");

    // Steps: play, universal, down, up, restart, end (frames until finished), wait (a few frames).
    QTest::newRow("loaded") << "Timed" << false << "" << ScrollStatus::ready << "Ready";
    // Play toggles: odd numbers of presses leave the song playing and even numbers leave it
    // paused, as this row and the two below show.
    QTest::newRow("play") << "Timed" << false << "play" << ScrollStatus::playing << "Playing";
    QTest::newRow("play twice") << "Timed" << false << "play play" << ScrollStatus::paused << "Paused";
    QTest::newRow("resume") << "Timed" << false << "play play play" << ScrollStatus::playing << "Playing";
    QTest::newRow("universal") << "Timed" << false << "universal" << ScrollStatus::playing << "Playing";
    QTest::newRow("universal twice") << "Timed" << false << "universal universal" << ScrollStatus::paused << "Paused";
    // A page down takes a ready song to paused, as it no longer stands at its start. Only with
    // startOnDown does the same press begin automatic scrolling, and then only for a song with
    // scroll information, as the next two rows show.
    QTest::newRow("down from ready") << "Timed" << false << "down" << ScrollStatus::paused << "Paused";
    QTest::newRow("down starts") << "Timed" << true << "down" << ScrollStatus::playing << "Playing";
    QTest::newRow("down without scroll info") << "Plain" << true << "down" << ScrollStatus::paused << "Paused";
    QTest::newRow("restart") << "Timed" << false << "play wait restart" << ScrollStatus::ready << "Ready";
    QTest::newRow("end") << "Timed" << false << "play end" << ScrollStatus::finished << "Finished";
    QTest::newRow("up after end") << "Timed" << false << "play end up" << ScrollStatus::paused << "Paused";
    // Finished is kept by play and down; moving up is the way out of it, and that leads to paused
    // and not to playing.
    QTest::newRow("play when finished") << "Timed" << false << "play end play" << ScrollStatus::finished << "Finished";
    QTest::newRow("down when finished") << "Timed" << false << "play end down" << ScrollStatus::finished << "Finished";
    QTest::newRow("timed pause") << "PauseFive" << false << "play waiting" << ScrollStatus::waiting << "Waiting";
    // Pressing play during a timed pause cuts the wait short instead of pausing the song.
    QTest::newRow("play ends wait") << "PauseFive" << false << "play waiting play" << ScrollStatus::playing << "Playing";
    QTest::newRow("stop mark") << "Stop" << false << "play paused" << ScrollStatus::paused << "Paused";
}

void TestSongPageLogic::statusTransitions()
{
    QFETCH(QString, song);
    QFETCH(bool, startOnDown);
    QFETCH(QString, steps);
    QFETCH(ScrollStatus, status);
    QFETCH(QString, word);

    // Set before open(), so the page starts its visit with this value.
    m_globals->profiles().settings.startOnDown = startOnDown;
    open({songItem(song)});
    // The "loaded" row has an empty step column; skipping empty parts turns it into no steps at
    // all.
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A step that names an action is run; any other has to be one of the four waits. An
        // unknown word fails the row, so a typing error cannot pass as a step that does nothing.
        if (const std::optional<ActionTypes> action = actionNamed(step))
            act(*action);
        else if (step == QLatin1String("wait"))
            QVERIFY(framesUntil([this] { return m_engine->position() > m_engine->song().headerHeight + 1; }));
        else if (step == QLatin1String("end"))
            QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::finished; }));
        else if (step == QLatin1String("waiting"))
            QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::waiting; }));
        else if (step == QLatin1String("paused"))
            QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::paused; }));
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(m_engine->status(), status);
    QCOMPARE(m_engine->titleText(), song + QStringLiteral(" - ") + word);
    // The play state is tied to one status only: waiting at a timed pause counts as not playing
    // here, although the song will go on by itself.
    QCOMPARE(m_engine->playState(), status == ScrollStatus::playing);
}

void TestSongPageLogic::timedPause_data()
{
    QTest::addColumn<QString>("song");
    // The last millisecond at which the song must still wait. A pause of 5 ends when the whole
    // seconds exceed 5: 5999 ms make 5, and 6000 ms make 6. By the same rule a pause of 0 lasts a
    // full second.
    QTest::addColumn<qint64>("lastWaitingMs");
    QTest::addColumn<QString>("move"); // a page move pressed as the wait begins
    QTest::newRow("5 s") << "PauseFive" << qint64(5999) << "";
    QTest::newRow("0 s") << "PauseZero" << qint64(999) << "";
    // The move ends long before the wait, which must still end by itself.
    QTest::newRow("5 s, page down") << "PauseFive" << qint64(5999) << "down";
    QTest::newRow("5 s, page up") << "PauseFive" << qint64(5999) << "up";
    // The wait ends while the move still runs.
    QTest::newRow("0 s, page down") << "PauseZero" << qint64(999) << "down";
}

// Follows one timed pause over its limit to the millisecond, with or without a page move started
// during it.
void TestSongPageLogic::timedPause()
{
    QFETCH(QString, song);
    QFETCH(qint64, lastWaitingMs);
    QFETCH(QString, move);

    open({songItem(song)});
    act(ActionTypes::play);
    QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::waiting; }));
    QCOMPARE(m_engine->titleText(), song + QStringLiteral(" - Waiting"));
    QCOMPARE(m_engine->statusColor(), QColor::fromRgba(0xFFF57C00u));
    // The ticker has to keep running while the song waits, because its frames are what notice the
    // end of the pause.
    QVERIFY(scrollTicker()->isActive());
    const double heldAt = m_engine->position();
    if (!move.isEmpty()) {
        act(*actionNamed(move));
        QVERIFY(m_engine->isManualMove());
    }

    // Whole seconds since the wait began must exceed the pause: one millisecond short of
    // that the song still waits, and does not move by itself.
    for (qint64 elapsed = 0; elapsed + 100 <= lastWaitingMs; elapsed += 100)
        frame(100);
    // The loop covers the full hundreds, 59 frames or 5900 ms for 5999, and this frame adds the
    // remaining 99. The single millisecond further down then reaches 6000.
    frame(double(lastWaitingMs % 100));
    QCOMPARE(m_engine->status(), ScrollStatus::waiting);
    // With a page move the position changes while waiting, so standing still can be demanded only
    // of the rows without one.
    if (move.isEmpty())
        QCOMPARE(m_engine->position(), heldAt);
    frame(1);
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    QVERIFY(m_engine->playState());
    // In the row with the pause of 0 the move outlasts the wait. It has to end first, so that the
    // movement measured below is the automatic scrolling.
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    const double resumedAt = m_engine->position();
    frame(100);
    QVERIFY(m_engine->position() > resumedAt);
}

// A pause mark without a number stops the song until play is pressed. Unlike a timed pause it also
// stops the ticker, as there is no end to watch for.
void TestSongPageLogic::stopMarkPauses()
{
    open({songItem(QStringLiteral("Stop"))});
    act(ActionTypes::play);
    QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::paused; }));
    QVERIFY(!scrollTicker()->isActive());
    // Compared with >= because a frame moves the song by a whole step and need not land exactly on
    // the mark.
    QVERIFY(m_engine->position() >= m_engine->song().pauses.first().position);
    // The next play goes on from the mark and does not stop at it again.
    act(ActionTypes::play);
    // Waits for any status other than playing. A second stop at the mark would end this wait with
    // paused and fail the comparison.
    QVERIFY(framesUntil([this] { return m_engine->status() != ScrollStatus::playing; }));
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
}

// Pages through a song with a timed pause. The status is noted right after each press and again at
// the end of the move, so a wait begun at either moment would be seen.
void TestSongPageLogic::pageMovesIgnorePausesAndStopAtEnd()
{
    open({songItem(QStringLiteral("PauseFive"))});
    const double pauseAt = m_engine->song().pauses.first().position;
    QList<ScrollStatus> seen;
    // The limit of 100 presses keeps the test from running forever if the end is not reached; the
    // status check after the loop then reports it.
    for (int presses = 0; presses < 100 && m_engine->status() != ScrollStatus::finished; ++presses) {
        act(ActionTypes::down);
        seen << m_engine->status();
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
        seen << m_engine->status();
    }
    QVERIFY(!seen.contains(ScrollStatus::waiting));
    QVERIFY(m_engine->position() > pauseAt);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
    QCOMPARE(m_engine->position(), m_engine->endPosition());
    QVERIFY(!scrollTicker()->isActive());
    // The view ends with the bottom of the tail at its bottom.
    QCOMPARE(m_engine->scrollOffset(), m_engine->heightWithTail() - kPageViewHeight);
}

// In a song that cannot scroll by itself, play pages down by fullPageAmount.
void TestSongPageLogic::playWithoutScrollInfoMovesAFullPage()
{
    m_globals->profiles().settings.fullPageAmount = 90;
    open({songItem(QStringLiteral("Plain"))});
    QVERIFY(!m_engine->song().hasScrollInfo);
    // A body that reaches below the focus line is needed, or there would be no full page to move.
    QVERIFY(m_engine->song().height > m_engine->focusOffset());
    act(ActionTypes::play);
    // The status is paused from the press on, during the move as well, since nothing will follow
    // it.
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    // The focus line is at 0.3 x 1000 = 300 and the page is 900, so the song ends at 1200.
    QCOMPARE(m_engine->position(), m_engine->focusOffset() + 0.9 * kPageViewHeight);
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
    QVERIFY(!scrollTicker()->isActive());
}

void TestSongPageLogic::pageDownFromReadyThenPlayContinues()
{
    open({songItem(QStringLiteral("Timed"))});
    act(ActionTypes::down);
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    const double moved = m_engine->position();
    // The move starts from the focus line and not from the top: 300 + 400 = 700 with the default
    // half page of 40 %.
    QCOMPARE(moved, m_engine->focusOffset() + 0.4 * kPageViewHeight);
    act(ActionTypes::play);
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    // No frame has passed since the press, so play has to take over the position as it is and must
    // not jump.
    QCOMPARE(m_engine->position(), moved);

    // From ready, play starts at the top of the body instead.
    act(ActionTypes::restart);
    act(ActionTypes::play);
    QCOMPARE(m_engine->position(), m_engine->song().headerHeight);
}

// Two things vary: the frame length, and the time the screen uses up while it handles an offset,
// which the frame length does not include.
void TestSongPageLogic::scrollingReachesTheDurationInTime_data()
{
    QTest::addColumn<double>("frameMs");
    QTest::addColumn<qint64>("handlerMs"); // time the screen spends on each new scroll offset
    QTest::newRow("7 ms frames") << 7.0 << qint64(0);
    QTest::newRow("16 ms frames") << 16.0 << qint64(0);
    QTest::newRow("33 ms frames") << 33.0 << qint64(0);
    QTest::newRow("100 ms frames") << 100.0 << qint64(0);
    QTest::newRow("16 ms frames, 1 ms painting") << 16.0 << qint64(1);
    QTest::newRow("33 ms frames, 5 ms painting") << 33.0 << qint64(5);
}

void TestSongPageLogic::scrollingReachesTheDurationInTime()
{
    QFETCH(double, frameMs);
    QFETCH(qint64, handlerMs);

    // The body scrolls past the focus line in the song's 100 seconds, and after any run of
    // frames the position follows the wall-clock time, whatever the frame length and however
    // long the screen takes to show each offset.
    open({songItem(QStringLiteral("Timed"))});
    const PrompterSong& song = m_engine->song();
    // One scroll entry means one speed for the whole body, which the position formula at the end
    // depends on.
    QCOMPARE(song.scrolls.size(), 1);
    const double speed = song.scrolls.first().speed;
    QVERIFY(qFuzzyCompare(speed, (song.height - song.headerHeight) / 100.0));
    act(ActionTypes::play);
    // The start time is taken right after the press, before any frame, so it belongs to the
    // position at the top of the body.
    const qint64 start = m_clock->elapsedMs();
    // Stands for slow painting: each new offset moves the clock on inside the signal. With frames
    // of 16 ms and 1 ms of painting, 17 ms pass per turn although the tick says 16, so adding up
    // tick lengths would fall behind. handlerMs is captured by value because the connection
    // outlives this function's locals.
    QObject::connect(m_engine, &SongPageManager::scrollOffsetChanged, this, [this, handlerMs] { m_clock->advance(handlerMs); });
    // Thirty of the song's 100 seconds: long enough for rounding errors to add up, and far enough
    // from the end that the position is not limited by it.
    while (m_clock->elapsedMs() - start < 30000)
        frame(frameMs);
    // The time spent showing the last offset comes after the last tick.
    const double seconds = double(m_clock->elapsedMs() - handlerMs - start) / 1000.0;
    QVERIFY2(qFuzzyCompare(m_engine->position(), song.headerHeight + speed * seconds),
             qPrintable(QString::number(m_engine->position())));
}

void TestSongPageLogic::remotePlayPause_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<CommandOrigin>("origin");
    QTest::addColumn<ScrollStatus>("status");
    QTest::newRow("remote play keeps playing") << "playing" << CommandOrigin::tlConnectPlay << ScrollStatus::playing;
    QTest::newRow("remote pause pauses") << "playing" << CommandOrigin::tlConnectPause << ScrollStatus::paused;
    // The same button press from a local key is a toggle and pauses; this row keeps the special
    // treatment of the remote commands from spreading to the others.
    QTest::newRow("local play pauses") << "playing" << CommandOrigin::key << ScrollStatus::paused;
    QTest::newRow("remote pause keeps ready") << "ready" << CommandOrigin::tlConnectPause << ScrollStatus::ready;
    QTest::newRow("remote play starts") << "ready" << CommandOrigin::tlConnectPlay << ScrollStatus::playing;
    QTest::newRow("remote pause keeps paused") << "paused" << CommandOrigin::tlConnectPause << ScrollStatus::paused;
    QTest::newRow("remote play resumes") << "paused" << CommandOrigin::tlConnectPlay << ScrollStatus::playing;
}

void TestSongPageLogic::remotePlayPause()
{
    QFETCH(QString, before);
    QFETCH(CommandOrigin, origin);
    QFETCH(ScrollStatus, status);

    open({songItem(QStringLiteral("Timed"))});
    // No press for ready, one for playing and two for paused, since local play toggles.
    if (before != QLatin1String("ready"))
        act(ActionTypes::play);
    if (before == QLatin1String("paused"))
        act(ActionTypes::play);
    // Only this press carries the origin under test; the ones before it use the default origin of
    // act().
    act(ActionTypes::play, origin);
    QCOMPARE(m_engine->status(), status);
    QCOMPARE(m_engine->isPlaying(), status == ScrollStatus::playing);
}

// Universal moves on to the next entry once a song is finished, and does nothing at the end of the
// last one.
void TestSongPageLogic::universalMoves()
{
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain"))});
    act(ActionTypes::play);
    QVERIFY(framesUntil([this] { return m_engine->status() == ScrollStatus::finished; }));
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Plain - Ready"));
    QCOMPARE(m_engine->nextText(), QStringLiteral("--- end of setlist ---"));

    // At the end of the last entry nothing happens.
    act(ActionTypes::play);
    // This song has no scroll information, so play moved it one page only. The condition itself
    // presses down whenever a move has ended, until the song is finished. The returned task is
    // dropped because framesUntil() looks at the engine's state and not at the task.
    QVERIFY(framesUntil([this] {
        if (!m_engine->isManualMove() && m_engine->status() != ScrollStatus::finished)
            (void)m_engine->doAction(ActionTypes::down);
        return m_engine->status() == ScrollStatus::finished;
    }));
    // Counting loads tells "nothing happened" from "the same entry was loaded again", which would
    // look alike in the index.
    const int loads = m_engine->loadsStarted();
    act(ActionTypes::universal);
    act(ActionTypes::next);
    QCOMPARE(m_engine->loadsStarted(), loads);
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);

    act(ActionTypes::previous);
    QCOMPARE(m_engine->entryIndex(), 0);
    act(ActionTypes::previous);
    QCOMPARE(m_engine->entryIndex(), 0);
    // Two presses of previous, but one load: the second is already at the first entry and starts
    // none.
    QCOMPARE(m_engine->loadsStarted(), loads + 1);
}

// Sections and instructions are shown as entries of their own, without a file, a tempo or scroll
// information.
void TestSongPageLogic::nonSongEntries()
{
    open({otherItem(QStringLiteral("Break"), ItemType::section), otherItem(QStringLiteral("Tune down"), ItemType::instruction),
          songItem(QStringLiteral("Timed"))});
    QVERIFY(m_engine->song().isNonSong);
    QCOMPARE(m_engine->song().lines.size(), 5);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Break - Ready"));
    QCOMPARE(m_engine->nextText(), QStringLiteral("- next: Tune down -"));
    // -1 says that there is no tempo at all, which differs from the 0 of a song whose metronome is
    // switched off.
    QCOMPARE(m_engine->metroTempo(), -1);
    // Universal on a ready divider goes on to the next entry.
    act(ActionTypes::universal);
    // Two dividers in a row need two presses, because a move stops at each entry, whatever its
    // type.
    QCOMPARE(m_engine->entryIndex(), 1);
    QVERIFY(m_engine->song().isNonSong);
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 2);
    QVERIFY(!m_engine->song().isNonSong);
    QCOMPARE(m_engine->scrollOffset(), 0.0);
}

// Transposition and capo changes belong to one visit of an entry: a reload keeps them, while next
// and goToSong() put them back to 0 and -1.
void TestSongPageLogic::overridesClearedByMovesKeptByReload()
{
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain"))});
    // The first argument is the added transposition and the second the capo, as the two getters
    // show.
    m_engine->setOverrides(2, 3);
    QCoro::Task<> reload = m_engine->reloadSong();
    QVERIFY(QTest::qWaitFor([&] { return reload.isReady(); }, 5000));
    QCOMPARE(m_engine->getAddTranspose(), 2);
    QCOMPARE(m_engine->getCapoOverride(), 3);
    QCOMPARE(m_engine->entryIndex(), 0);
    act(ActionTypes::next);
    QCOMPARE(m_engine->getAddTranspose(), 0);
    QCOMPARE(m_engine->getCapoOverride(), -1);
    // Set again to values that differ from the defaults, or the check of goToSong() would pass
    // without proving anything.
    m_engine->setOverrides(-1, 2);
    QCoro::Task<> go = m_engine->goToSong(0);
    QVERIFY(QTest::qWaitFor([&] { return go.isReady(); }, 5000));
    QCOMPARE(m_engine->getAddTranspose(), 0);
    QCOMPARE(m_engine->getCapoOverride(), -1);
}

void TestSongPageLogic::clockText_data()
{
    // Minutes counted from 20:00, where the manual clock starts. 65 gives 21:05 and 247, or 4 h 7
    // min, gives 00:07 of the next day. The texts carry no leading zero, and the 12-hour clock
    // shows midnight as 12.
    QTest::addColumn<int>("minutesAfterEight");
    QTest::addColumn<bool>("clock24Hrs");
    QTest::addColumn<QString>("text");
    QTest::newRow("21:05 24 h") << 65 << true << "21:05";
    QTest::newRow("21:05 12 h") << 65 << false << "9:05";
    QTest::newRow("00:07 24 h") << 247 << true << "0:07";
    QTest::newRow("00:07 12 h") << 247 << false << "12:07";
    QTest::newRow("12:30 12 h") << 990 << false << "12:30";
    QTest::newRow("09:30 24 h") << 810 << true << "9:30";
}

void TestSongPageLogic::clockText()
{
    QFETCH(int, minutesAfterEight);
    QFETCH(bool, clock24Hrs);
    QFETCH(QString, text);

    m_globals->profiles().settings.clock24Hrs = clock24Hrs;
    open({songItem(QStringLiteral("Timed"))});
    // The text shown until the clock timer has fired for the first time.
    QCOMPARE(m_engine->clockText(), QStringLiteral("00:00"));
    m_engine->disposeSongPage(); // the clock timer would fire every second on the way
    // Jumps to one second before the wanted minute. For 65 that is 3899000 ms; the second added
    // after reopening fires the timer once, exactly at 21:05:00.
    m_clock->advance(qint64(minutesAfterEight) * 60000 - 1000);
    open({songItem(QStringLiteral("Timed"))});
    m_clock->advance(1000);
    QCOMPARE(m_engine->clockText(), text);
}

// The sums of the frame lengths decide the flash. In the first row they are 250, 500, 501, 999,
// 1000, 1250 and 1750 ms; taken modulo 1000, a rest of up to 500 is on, which gives on, on, off,
// off, on, on, off.
void TestSongPageLogic::metronomePhase_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<int>("tempo");
    QTest::addColumn<QList<int>>("frames");   // elapsed ms of each frame
    QTest::addColumn<QList<bool>>("flashes"); // the indicator after each frame
    // 120 bpm: a beat of 500 ms, on for [0, 500], off for (500, 1000).
    QTest::newRow("120") << "Tempo" << 120 << QList<int>{250, 250, 1, 498, 1, 250, 500}
                         << QList<bool>{true, true, false, false, true, true, false};
    // Doubled: 250 ms beats.
    QTest::newRow("doubled") << "Double" << 240 << QList<int>{250, 1, 249, 1} << QList<bool>{true, false, true, true};
    QTest::newRow("off") << "Quiet" << 0 << QList<int>{250, 500} << QList<bool>{false, false};
    QTest::newRow("no tempo") << "Timed" << -1 << QList<int>{250, 500} << QList<bool>{false, false};
}

void TestSongPageLogic::metronomePhase()
{
    QFETCH(QString, song);
    QFETCH(int, tempo);
    QFETCH(QList<int>, frames);
    QFETCH(QList<bool>, flashes);

    open({songItem(song)});
    QCOMPARE(m_engine->metroTempo(), tempo);
    // A ticker that runs for no beat would only cost power, so it is expected to stand still for 0
    // and -1.
    QCOMPARE(metroTicker()->isActive(), tempo >= 1);
    QList<bool> seen;
    for (const int ms : frames) {
        // The metronome's ticker is ticked directly, without the clock or scrolling: the phase
        // comes from the tick lengths alone.
        metroTicker()->tick(ms);
        seen << m_engine->metroFlash();
    }
    QCOMPARE(seen, flashes);
}

// One run of five actions is seen by two receivers, the MIDI output and a slave, which have
// different rules about what is sent.
void TestSongPageLogic::actionsSendMidiKeysAndCommands()
{
    attachMidi();
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();

    // A reference into the live profile, so the assignments below take effect without being stored
    // back.
    Settings& s = m_globals->profiles().settings;
    s.midi = true;
    s.midiOutKeys = true;
    s.midiOutKeyUp = 0x9040;        // note 64
    s.midiOutKeyDown = 0xB015;      // controller 21
    // Its status byte 80 is a note-off, which is not accepted as an assignment, so restart stays
    // silent on MIDI while the slave still hears "reset".
    s.midiOutKeyReset = 0x8040;     // neither note-on nor controller: nothing
    s.midiOutKeyPausePlay = -1;
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain"))});
    drain(slave, connect);
    m_devices->sent.clear();

    act(ActionTypes::down);
    act(ActionTypes::up);
    act(ActionTypes::restart);
    act(ActionTypes::play);
    act(ActionTypes::play);
    // The slave is told about each of the five actions, even those without a MIDI key, so the two
    // outputs are independent of each other.
    QCOMPARE(receivedUpToMarker(slave, connect),
             QStringLiteral("Command: downCommand: upCommand: resetCommand: playCommand: pauseCommand: marker"));
    QCOMPARE(midiSent(), QStringLiteral("B0 15 7F|90 40 7F|80 40 00"));
}

// Each link is switched on alone and then together with the others. midiOutPC matters only when
// MIDI is on, hence the separate row for it.
void TestSongPageLogic::announcements_data()
{
    QTest::addColumn<bool>("midiOn");
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("cantabileOn");
    QTest::addColumn<bool>("midiOutPC");
    QTest::newRow("all off") << false << false << false << true;
    QTest::newRow("midi") << true << false << false << true;
    QTest::newRow("midi without program changes") << true << false << false << false;
    QTest::newRow("master") << false << true << false << true;
    QTest::newRow("cantabile") << false << false << true << true;
    QTest::newRow("all on") << true << true << true << true;
}

// Opens on a song without a program and makes two moves, one to a song and one to a section, then
// compares what the three links received.
void TestSongPageLogic::announcements()
{
    QFETCH(bool, midiOn);
    QFETCH(bool, master);
    QFETCH(bool, cantabileOn);
    QFETCH(bool, midiOutPC);

    attachMidi();
    QTcpSocket slave;
    // The links are connected in all rows and the flags written afterwards. A row that expects
    // silence thus tests the page's decision and not a missing connection.
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();
    test::CantabileStandIn host;
    linkCantabile(host);

    Settings& s = m_globals->profiles().settings;
    s.midi = midiOn;
    s.midiOutPC = midiOutPC;
    s.midiAlwaysSendBankSelect = true;
    s.tavrineConnect = master;
    s.cantabileNetwork = cantabileOn;
    // "Plain" sends program 3 of bank 1 (value 128 + 3); the divider sends program 9.
    m_globals->library().pcOut.insert(songId(QStringLiteral("Plain")), 131);
    // The key is the divider's displayed text, because an entry without a song id offers nothing
    // else to look up.
    m_globals->library().nonSongOut.insert(QStringLiteral("--- Break ---"), 9);
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), otherItem(QStringLiteral("Break"), ItemType::section)});
    drain(slave, connect);
    m_devices->sent.clear();
    const qsizetype requestsBefore = host.requestsTo(QStringLiteral("loadSongByProgram")).size();

    act(ActionTypes::next);
    act(ActionTypes::next);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Break - Ready"));

    QCOMPARE(receivedUpToMarker(slave, connect),
             master ? QStringLiteral("SongChange: PlainSongChange: BreakCommand: marker") : QStringLiteral("Command: marker"));
    // Each group is bank high byte, bank low byte and program. 131 = 1 x 128 + 3 gives 00, 01 and
    // 03; 9 gives 00, 00 and 09.
    QCOMPARE(midiSent(), midiOn && midiOutPC
                                              ? QStringLiteral("B0 00 00|B0 20 01|C0 03|B0 00 00|B0 20 00|C0 09")
                                              : QString());
    QList<int> programs;
    const auto requests = host.requestsTo(QStringLiteral("loadSongByProgram"));
    // Starts behind the requests made while opening, so only those of the two moves are compared.
    for (qsizetype i = requestsBefore; i < requests.size(); ++i)
        programs << requests.at(i).program;
    const QList<int> expected = cantabileOn ? QList<int>{131, 9} : QList<int>();
    QCOMPARE(programs, expected);
}

// Starts a second load while the first still waits for the host. Only the second may finish, be
// shown and be announced to the slaves.
void TestSongPageLogic::newestLoadWins()
{
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();
    test::CantabileStandIn host;
    linkCantabile(host);

    m_globals->library().pcOut.insert(songId(QStringLiteral("Plain")), 4);
    m_globals->library().pcOut.insert(songId(QStringLiteral("Tempo")), 5);
    // The song opened first has no program, so opening sends no request, and the counts of 1 and 2
    // below belong to the two moves.
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), songItem(QStringLiteral("Tempo"))});
    drain(slave, connect);
    int finished = 0;
    QObject::connect(m_engine, &SongPageManager::songLoadFinished, this, [&finished] { ++finished; });

    // Both loads wait for Cantabile's answers; the first one is overtaken while it waits.
    host.setDefaultReply(test::CantabileStandIn::Reply::late);
    QCoro::Task<> first = m_engine->goToSong(1);
    // The first load has to have reached the host before the second starts, or it would not be
    // overtaken in the middle of its wait.
    QVERIFY(QTest::qWaitFor([&] { return host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 1; }, 5000));
    QCoro::Task<> second = m_engine->goToSong(2);
    QVERIFY(QTest::qWaitFor([&] { return host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 2; }, 5000));
    QVERIFY(!m_engine->songLoaded());
    // Page moves while loading are ignored (nothing is on screen to move), and the slaves
    // are not told to make them.
    act(ActionTypes::down);
    QVERIFY(!m_engine->isManualMove());
    host.sendHeldAnswers();
    // The overtaken task has to end too; a load that gives up must not leave its caller waiting.
    QVERIFY(QTest::qWaitFor([&] { return first.isReady() && second.isReady(); }, 5000));

    // An overtaken load ends without the finished signal, so a listener hears of the song that is
    // really shown and of no other.
    QCOMPARE(finished, 1);
    QCOMPARE(m_engine->song().title, QStringLiteral("Tempo"));
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Ready"));
    QCOMPARE(m_engine->entryIndex(), 2);
    QVERIFY(m_engine->songLoaded());
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    QCOMPARE(m_engine->position(), 0.0);
    QCOMPARE(receivedUpToMarker(slave, connect),
             QStringLiteral("SongChange: TempoCommand: marker"));
}

// Songs are translated on a worker: a move returns to the event loop at once, and moves
// pressed meanwhile queue behind it; the last one is what shows, each one announced.
void TestSongPageLogic::movesInARowWhileTheWorkerTranslates()
{
    if (!BackgroundTranslator::available())
        QSKIP("this platform cannot shape text off the interface thread");
    QTcpSocket slave;
    startMaster(slave);
    TLConnectHelper& connect = tlConnect();
    // The long song is the next entry on purpose: its 3000 lines keep the worker busy while the
    // further moves are pressed.
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Long")), songItem(QStringLiteral("Plain")),
          songItem(QStringLiteral("Stop"))});
    drain(slave, connect);
    int finished = 0;
    QObject::connect(m_engine, &SongPageManager::songLoadFinished, this, [&finished] { ++finished; });
    const int translations = m_engine->translationsRun();

    // No neighbour is made yet (the clock has not moved): the first move translates, and the
    // call returns while the worker does.
    QCoro::Task<> first = m_engine->doAction(ActionTypes::next);
    // The task is still open and the title already names the new song, so the page reacts to the
    // press before the translation exists.
    QVERIFY(!first.isReady());
    QCOMPARE(m_engine->titleText(), QStringLiteral("Long - Loading"));
    // Each next counts from the entry the previous press chose, not from the one still on screen:
    // three presses from index 0 lead to 3.
    QCoro::Task<> second = m_engine->doAction(ActionTypes::next);
    QCoro::Task<> third = m_engine->doAction(ActionTypes::next);
    QVERIFY(QTest::qWaitFor([&] { return first.isReady() && second.isReady() && third.isReady(); }, 5000));

    QCOMPARE(finished, 1);
    QCOMPARE(m_engine->entryIndex(), 3);
    QCOMPARE(m_engine->song().title, QStringLiteral("Stop"));
    QCOMPARE(m_engine->titleText(), QStringLiteral("Stop - Ready"));
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    // Plain was overtaken while it waited for Long's translation, and never translated.
    QCOMPARE(m_engine->translationsRun() - translations, 2);
    QCOMPARE(receivedUpToMarker(slave, connect),
             QStringLiteral("SongChange: LongSongChange: PlainSongChange: StopCommand: marker"));
    // The model came back painting the same pixels as one made here.
    QCOMPARE(picture(m_engine->song().lines), picture(coldModel(m_engine->setlist().items.at(3)).lines));
}

// A load waiting for a song of ordinary length translates it in place: the move has ended
// when its call returns (a long one goes to the worker: movesInARowWhileTheWorkerTranslates).
void TestSongPageLogic::ordinarySongsAreMadeInPlace()
{
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Long")), songItem(QStringLiteral("Plain"))});
    const int translations = m_engine->translationsRun();
    // Jumps past the neighbour, to an entry for which no model can have been prepared, so the song
    // has to be translated now.
    QCoro::Task<> inPlace = m_engine->goToSong(2);
    // Checked before the event loop gets a turn; a translation on the worker could not be finished
    // here.
    QVERIFY(inPlace.isReady());
    QCOMPARE(m_engine->titleText(), QStringLiteral("Plain - Ready"));
    QCOMPARE(m_engine->translationsRun() - translations, 1);
}

// Begins with a normal visit, so that there is an earlier song which could wrongly come back.
void TestSongPageLogic::outOfRangeIndexLoadsNothing()
{
    open({songItem(QStringLiteral("Timed"))}, 0);
    m_engine->disposeSongPage();
    // Index -1 stands for a queue without a current entry. open() cannot be used, because it waits
    // for a loaded song and here none will come.
    m_engine->setQueue({m_globals->library().currentList, -1, false});
    m_engine->initSongPage();
    QCOMPARE(m_engine->titleText(), QStringLiteral("no song"));
    QVERIFY(!m_engine->songLoaded());
    QVERIFY(!m_engine->songReady());
    // -1 marks the absence of a song, in contrast to 0, the offset of a song at its top.
    QCOMPARE(m_engine->scrollOffset(), -1.0);
    // Nothing is on screen to start or to reset: the song of the last visit stays gone.
    m_engine->setViewSize(QSizeF(kViewWidth, kPageViewHeight));
    // The view has its size here, so the actions are turned down for the missing song and not for
    // a missing view.
    for (const ActionTypes action : {ActionTypes::play, ActionTypes::universal, ActionTypes::restart, ActionTypes::down}) {
        act(action);
        QCOMPARE(m_engine->titleText(), QStringLiteral("no song"));
        QVERIFY(!m_engine->isPlaying());
        QVERIFY(!m_engine->isManualMove());
        QCOMPARE(m_engine->scrollOffset(), -1.0);
    }
    // Page moves before the first paint are ignored.
    m_engine->setViewSize(QSizeF(0, 0));
    act(ActionTypes::down);
    QVERIFY(!m_engine->isManualMove());
}

// The rows mix actions that would reset, start or move the old song, since each could leave
// something behind in the new one.
void TestSongPageLogic::actionsDuringALoadAreIgnored_data()
{
    QTest::addColumn<QString>("from");  // the entry on screen when the move starts
    QTest::addColumn<QString>("steps"); // actions pressed while the load waits for Cantabile
    QTest::newRow("restart") << "Timed" << "restart";
    QTest::newRow("restart, play") << "Timed" << "restart play";
    QTest::newRow("play") << "Timed" << "play";
    QTest::newRow("play without scroll information") << "Plain" << "play";
    QTest::newRow("universal") << "Timed" << "universal";
    QTest::newRow("restart, universal on a section") << "Break" << "restart universal";
    QTest::newRow("page moves") << "Timed" << "down up";
}

void TestSongPageLogic::actionsDuringALoadAreIgnored()
{
    QFETCH(QString, from);
    QFETCH(QString, steps);

    QTcpSocket slave;
    startMaster(slave);
    test::CantabileStandIn host;
    linkCantabile(host);
    // The target song gets a program number, so its load has to ask the host and can be held
    // there.
    m_globals->library().pcOut.insert(songId(QStringLiteral("Tempo")), 5);
    open({entry(from), songItem(QStringLiteral("Tempo")), songItem(QStringLiteral("Plain"))});
    drain(slave, tlConnect());

    // Switched over after open(), so that the first load is not held back.
    host.setDefaultReply(test::CantabileStandIn::Reply::late);
    QCoro::Task<> move = m_engine->goToSong(1);
    QVERIFY(QTest::qWaitFor([&] { return host.requestsTo(QStringLiteral("loadSongByProgram")).size() == 1; }, 5000));
    for (const QString& step : steps.split(QLatin1Char(' ')))
        act(*actionNamed(step));
    // Neither the status nor the entry has changed through the presses: the page still says that
    // the new song is loading.
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Loading"));
    host.sendHeldAnswers();
    QVERIFY(QTest::qWaitFor([&] { return move.isReady(); }, 5000));

    // The new song stands ready at its top, and nothing moves it until it is played.
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Ready"));
    QVERIFY(!m_engine->playState());
    QVERIFY(!m_engine->isPlaying());
    QVERIFY(!m_engine->isManualMove());
    QVERIFY(!scrollTicker()->isActive());
    // Ten frames, or 160 ms, would be enough to show a scroll that was started during the load and
    // came through later.
    for (int i = 0; i < 10; ++i)
        frame();
    QCOMPARE(m_engine->position(), 0.0);
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    QCOMPARE(m_engine->status(), ScrollStatus::ready);
    // The slaves heard of the song change only.
    QCOMPARE(receivedUpToMarker(slave, tlConnect()), QStringLiteral("SongChange: TempoCommand: marker"));
}

// Two ways to the same behaviour: a song that carries no scroll information, and one that does
// while the profile turns automatic scrolling off.
void TestSongPageLogic::universalWithoutScrollInfoPagesDown_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<bool>("autoScroll");
    QTest::newRow("no scroll information") << "Plain" << true;
    QTest::newRow("automatic scrolling off") << "Timed" << false;
}

void TestSongPageLogic::universalWithoutScrollInfoPagesDown()
{
    QFETCH(QString, song);
    QFETCH(bool, autoScroll);

    m_globals->profiles().settings.autoScroll = autoScroll;
    open({songItem(song), songItem(QStringLiteral("Tempo"))});
    // Each press moves a full page, as play does, until the song is finished.
    int presses = 0;
    for (; presses < 50 && m_engine->status() != ScrollStatus::finished; ++presses) {
        // A ready song stands at 0, but its first page is counted from the focus line: max(0, 300)
        // + 900 = 1200, then 2100 and so on.
        const double from = std::max(m_engine->position(), m_engine->focusOffset());
        act(ActionTypes::universal);
        QVERIFY(m_engine->isManualMove());
        QVERIFY(!m_engine->isPlaying());
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
        QVERIFY(!m_engine->isPlaying());
        // The last press is cut short at the end of the song, so the full distance holds only for
        // the presses before it.
        if (m_engine->status() != ScrollStatus::finished) {
            QCOMPARE(m_engine->status(), ScrollStatus::paused);
            QCOMPARE(m_engine->position(), from + 0.9 * kPageViewHeight);
        }
    }
    // At least two presses are needed, or the step from one page to the next would not have been
    // tested.
    QVERIFY(presses > 1);
    QCOMPARE(m_engine->status(), ScrollStatus::finished);
    QCOMPARE(m_engine->position(), m_engine->endPosition());
    // Then the next entry, as usual.
    act(ActionTypes::universal);
    QCOMPARE(m_engine->entryIndex(), 1);
    QCOMPARE(m_engine->titleText(), QStringLiteral("Tempo - Ready"));
}

// The expected words name what the slaves should do, not which button was pressed: universal
// appears as play or pause.
void TestSongPageLogic::commandsToSlaves_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<double>("viewHeight");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("commands"); // what the slaves receive, without "Command: "
    QTest::newRow("universal plays, pauses, plays") << "Timed" << kPageViewHeight << "universal universal universal"
                                                    << "play pause play";
    QTest::newRow("universal resumes a page-down") << "Timed" << kPageViewHeight << "down universal" << "down play";
    QTest::newRow("universal without scroll information") << "Plain" << kPageViewHeight << "universal" << "play";
    QTest::newRow("play without scroll information") << "Plain" << kPageViewHeight << "play" << "play";
    QTest::newRow("restart") << "Timed" << kPageViewHeight << "play restart" << "play reset";
    // The tempo nudge is the master's own: its slaves keep their speed.
    QTest::newRow("tempo nudge") << "Timed" << kPageViewHeight << "play faster faster slower" << "play";
    // Before the first paint the master does not move; neither must its slaves.
    QTest::newRow("page moves without a view") << "Timed" << 0.0 << "down up" << "";
    QTest::newRow("play without scroll information or a view") << "Plain" << 0.0 << "play universal" << "";
}

void TestSongPageLogic::commandsToSlaves()
{
    QFETCH(QString, song);
    QFETCH(double, viewHeight);
    QFETCH(QString, steps);
    QFETCH(QString, commands);

    QTcpSocket slave;
    startMaster(slave);
    open({songItem(song), songItem(QStringLiteral("Tempo"))});
    // Replaces the size that open() has set. A height of 0 leaves the song loaded but gives page
    // moves nothing to work with.
    m_engine->setViewSize(QSizeF(kViewWidth, viewHeight));
    drain(slave, tlConnect());
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        // Dereferenced without a check, so this table may hold action names only.
        act(*actionNamed(step));
        // Lets a page move end before the next press, so that "down universal" meets a paused
        // song; it returns at once when nothing moves.
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    }
    // Rebuilds the stream as it arrives: the prefix before each command and no separator after it.
    // No commands at all leave an empty string and the marker alone.
    QString expected;
    for (const QString& command : commands.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected += QStringLiteral("Command: ") + command;
    QCOMPARE(receivedUpToMarker(slave, tlConnect()), expected + QStringLiteral("Command: marker"));
}

// A note is sent as a pair, pressed with 90 and full velocity 7F, then released with 80 and 00, so
// both belong to one action.
void TestSongPageLogic::midiKeyPerAction_data()
{
    QTest::addColumn<ActionTypes>("action");
    QTest::addColumn<QString>("sent");
    // Each action has a note of its own (see the test).
    QTest::newRow("play") << ActionTypes::play << "90 01 7F|80 01 00";
    QTest::newRow("up") << ActionTypes::up << "90 02 7F|80 02 00";
    QTest::newRow("down") << ActionTypes::down << "90 03 7F|80 03 00";
    QTest::newRow("next") << ActionTypes::next << "90 04 7F|80 04 00";
    QTest::newRow("previous") << ActionTypes::previous << "90 05 7F|80 05 00";
    QTest::newRow("restart") << ActionTypes::restart << "90 06 7F|80 06 00";
    QTest::newRow("universal") << ActionTypes::universal << "90 07 7F|80 07 00";
}

void TestSongPageLogic::midiKeyPerAction()
{
    QFETCH(ActionTypes, action);
    QFETCH(QString, sent);

    attachMidi();
    Settings& s = m_globals->profiles().settings;
    s.midi = true;
    s.midiOutKeys = true;
    s.midiOutKeyPausePlay = 0x9001;
    s.midiOutKeyUp = 0x9002;
    s.midiOutKeyDown = 0x9003;
    s.midiOutKeyNextSong = 0x9004;
    s.midiOutKeyPrevSong = 0x9005;
    s.midiOutKeyReset = 0x9006;
    // Universal has a note of its own. Although it pages or plays like another action, the other
    // action's note must not go out with it.
    s.midiOutKeyUniversal = 0x9007;
    // Index 1 of three gives both next and previous a target; at an end of the list one of them
    // would do nothing.
    open({songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), songItem(QStringLiteral("Tempo"))}, 1);
    // Removes what opening may have sent, so the pair of the single action is all that is left.
    m_devices->sent.clear();
    act(action);
    QCOMPARE(midiSent(), sent);
}

// The two lists share no song, so title and next text tell which of them the page really plays.
void TestSongPageLogic::opensTheChosenList_data()
{
    QTest::addColumn<bool>("fromSearch");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("next");
    QTest::newRow("home list") << false << qint64(1) << "Plain - Ready" << "- next: Stop -";
    QTest::newRow("search results") << true << qint64(0) << "Tempo - Ready" << "- next: Double -";
}

void TestSongPageLogic::opensTheChosenList()
{
    QFETCH(bool, fromSearch);
    QFETCH(qint64, index);
    QFETCH(QString, title);
    QFETCH(QString, next);

    Setlist home;
    home.items = {songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Plain")), songItem(QStringLiteral("Stop"))};
    Setlist results;
    results.items = {songItem(QStringLiteral("Tempo")), songItem(QStringLiteral("Double"))};
    m_globals->library().currentList = home;
    // The library's current list is the home list in both rows. For search results the queue
    // carries a different one, and the page has to follow the queue.
    m_engine->setQueue({fromSearch ? results : home, index, fromSearch});
    m_engine->initSongPage();
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
    QCOMPARE(m_engine->entryIndex(), index);
    QCOMPARE(m_engine->titleText(), title);
    QCOMPARE(m_engine->nextText(), next);
    // Sizes 2 and 3 differ too, so a page that mixed title and list from different sources would
    // be caught.
    QCOMPARE(m_engine->setlist().items.size(), fromSearch ? 2 : 3);
    QCOMPARE(m_engine->playsSearchResults(), fromSearch);
}

// Worked in view heights: with 40 %, two downs give 0.3 + 0.8 = 1.1 and one up gives 0.7. With 25
// %, three downs give 1.05 and two ups 0.55. In the last row 0.7 - 0.8 would lie above the body
// and is held at its top.
void TestSongPageLogic::pageUpMovesHalfAPage_data()
{
    QTest::addColumn<qint64>("halfPageAmount");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("ups");
    QTest::addColumn<double>("position"); // in view heights; -1 for the top of the body
    // The first page down moves the focus line's position (0.3) down by the amount.
    QTest::newRow("40 %") << qint64(40) << 2 << 1 << 0.7;
    QTest::newRow("25 %") << qint64(25) << 2 << 1 << 0.55;
    QTest::newRow("25 %, twice") << qint64(25) << 3 << 2 << 0.55;
    QTest::newRow("not above the body") << qint64(40) << 1 << 2 << -1.0;
}

void TestSongPageLogic::pageUpMovesHalfAPage()
{
    QFETCH(qint64, halfPageAmount);
    QFETCH(int, downs);
    QFETCH(int, ups);
    QFETCH(double, position);

    m_globals->profiles().settings.halfPageAmount = halfPageAmount;
    open({songItem(QStringLiteral("Plain"))});
    // Every page down of the table ends before the end of the song.
    QVERIFY(m_engine->endPosition() > 1.2 * kPageViewHeight);
    for (int i = 0; i < downs + ups; ++i) {
        // First all downs and then all ups, each run to its end, so that no move starts from the
        // middle of another.
        act(i < downs ? ActionTypes::down : ActionTypes::up);
        QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    }
    // The top of the body is known only once the song is translated, so the table writes -1 and
    // the real header height is put in here.
    QCOMPARE(m_engine->position(), position < 0 ? m_engine->song().headerHeight : position * kPageViewHeight);
    QCOMPARE(m_engine->status(), ScrollStatus::paused);
}

void TestSongPageLogic::dividerTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("section") << int(ItemType::section) << "--- Break ---";
    QTest::newRow("instruction") << int(ItemType::instruction) << "- Break -";
}

void TestSongPageLogic::dividerTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    // The same title with different types, so the dashes in the result can come from the type
    // only.
    open({otherItem(QStringLiteral("Break"), ItemType(type))});
    const PrompterSong& song = m_engine->song();
    QCOMPARE(song.title, QStringLiteral("Break"));
    // Flattens the lines to plain strings. Blocks are joined with "|", so a line split into
    // several blocks would not pass as a single text.
    QStringList texts;
    for (const PrompterLine& line : song.lines) {
        QStringList blocks;
        for (const PrompterBlock& block : line.blocks)
            blocks << block.text;
        texts << blocks.join(QLatin1Char('|'));
    }
    const QString blank = QStringLiteral(" ");
    // Four blank lines push the text down the screen. They hold a space and not an empty string,
    // and the comparison keeps that difference.
    QCOMPARE(texts, QStringList({blank, blank, blank, blank, text}));
    QVERIFY(song.height > 0);
    QVERIFY(!song.hasScrollInfo);
}

// The metronome factor of the header also applies to tempo marks further down: 60 doubled gives
// 120 in the second row.
void TestSongPageLogic::metronomeFollowsTempoMarks_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("120 then 60") << "TempoChange" << 120 << 60;
    QTest::newRow("doubled") << "DoubleChange" << 240 << 120;
}

void TestSongPageLogic::metronomeFollowsTempoMarks()
{
    QFETCH(QString, song);
    QFETCH(int, first);
    QFETCH(int, second);

    open({songItem(song)});
    // Two tempos are expected, the header's at index 0 and the mark's at index 1, which is read
    // next.
    QCOMPARE(m_engine->song().tempos.size(), 2);
    const double markAt = m_engine->song().tempos.at(1).position;
    QCOMPARE(m_engine->metroTempo(), first);
    // Time passes only through frame() from here on, which gives the clock and the metronome the
    // same amounts, so the clock can serve to compute the phase.
    const qint64 start = m_clock->elapsedMs(); // the metronome ticks only in frames from here
    act(ActionTypes::play);
    QVERIFY(framesUntil([&] { return m_engine->position() >= markAt; }));
    QCOMPARE(m_engine->metroTempo(), second);
    QVERIFY(metroTicker()->isActive());
    // The beat gets longer without the phase starting again at the mark.
    const qint64 beat = 60000 / second;
    for (int i = 0; i < 100; ++i) {
        frame(13);
        // The phase is time since the start modulo two beats, for 60 bpm 2000 ms with the first
        // 1000 on. It uses the new beat for the whole time, so a phase counted from the mark would
        // not agree.
        const qint64 phase = (m_clock->elapsedMs() - start) % (2 * beat);
        QCOMPARE(m_engine->metroFlash(), phase <= beat);
    }
    act(ActionTypes::restart);
    // Restart returns to a place before the mark, so the tempo has to go back with it.
    QCOMPARE(m_engine->metroTempo(), first);
    QVERIFY(metroTicker()->isActive());
}

// The values are chosen so that a phase carried over would give the opposite result. Same tempo:
// 100 ms is on, but 600 + 100 = 700 would be off. Doubled: 200 is on, but 900 % 500 = 400 would be
// off. Last row: 300 is off, but 700 % 500 = 200 would be on.
void TestSongPageLogic::metronomePhaseRestartsWithTheSong_data()
{
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("before"); // ms on the first song ("Tempo", 120)
    QTest::addColumn<int>("after");  // ms on the second song
    QTest::addColumn<bool>("flash");
    QTest::newRow("same tempo") << "Tempo" << 600 << 100 << true;
    QTest::newRow("doubled") << "Double" << 700 << 200 << true;
    QTest::newRow("doubled, off beat") << "Double" << 400 << 300 << false;
}

void TestSongPageLogic::metronomePhaseRestartsWithTheSong()
{
    QFETCH(QString, second);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, flash);

    open({songItem(QStringLiteral("Tempo")), songItem(second)});
    // Ticks without the clock, so no scrolling and no preparation of neighbours interferes with
    // the sum.
    metroTicker()->tick(before);
    act(ActionTypes::next);
    QVERIFY(metroTicker()->isActive());
    metroTicker()->tick(after);
    QCOMPARE(m_engine->metroFlash(), flash);
}

void TestSongPageLogic::pageMoveTakesTheSameTimeAtAnyFrameRate_data()
{
    QTest::addColumn<double>("interval");
    // The late frame brings its full length, so the move should cover three intervals of distance
    // in it.
    QTest::addColumn<int>("droppedFrameAt"); // a frame that comes three intervals late; -1: none
    QTest::newRow("120 Hz") << 1000.0 / 120 << -1;
    QTest::newRow("60 Hz") << 1000.0 / 60 << -1;
    QTest::newRow("30 Hz") << 1000.0 / 30 << -1;
    QTest::newRow("60 Hz, a dropped frame") << 1000.0 / 60 << 3;
}

// scrollSpeed is pixels per 60 Hz frame: a page takes distance / (scrollSpeed x 60) seconds
// whatever the display's rate, and a late frame catches up instead of slowing the move.
void TestSongPageLogic::pageMoveTakesTheSameTimeAtAnyFrameRate()
{
    QFETCH(double, interval);
    QFETCH(int, droppedFrameAt);
    m_globals->profiles().settings.scrollSpeed = 8;
    open({songItem(QStringLiteral("Plain"))});
    act(ActionTypes::down);
    // Read after the press and before the first frame, so it is the point from which the move
    // itself runs.
    const double start = m_engine->position();
    double elapsed = 0;
    for (int i = 0; i < 1000 && m_engine->isManualMove(); ++i) {
        const double ms = i == droppedFrameAt ? 3 * interval : interval;
        frame(ms);
        // Sums the tick lengths and does not read the clock, which loses the fractions of a 16.67
        // ms frame.
        elapsed += ms;
    }
    QVERIFY(!m_engine->isManualMove());
    const double distance = m_engine->position() - start;
    // A move that is too short would satisfy the time limits below without saying anything about
    // speed.
    QVERIFY(distance > 100);
    // Speed 8 means 8 x 60 = 480 pixels per second, so 400 pixels would take about 833 ms. The
    // upper limit allows three more intervals, since the late frame could be the one that ends the
    // move.
    const double expectedMs = distance / (8 * 60.0) * 1000;
    // The move ends on the first frame at or past its target.
    QVERIFY2(elapsed >= expectedMs - 0.01 && elapsed < expectedMs + 3 * interval,
             qPrintable(QStringLiteral("%1 ms for %2 ms").arg(elapsed).arg(expectedMs)));
}

void TestSongPageLogic::pageMoveWhilePlayingKeepsScrolling_data()
{
    QTest::addColumn<ActionTypes>("move");
    QTest::newRow("down") << ActionTypes::down;
    QTest::newRow("up") << ActionTypes::up;
}

// A page move interrupts automatic scrolling but does not end it; afterwards the song goes on at
// its own speed from where the move left it.
void TestSongPageLogic::pageMoveWhilePlayingKeepsScrolling()
{
    QFETCH(ActionTypes, move);

    open({songItem(QStringLiteral("Timed"))});
    const double speed = m_engine->song().scrolls.first().speed;
    act(ActionTypes::play);
    // 200 frames of 16 ms play 3.2 seconds, which takes the song away from its start so that a
    // move up has room.
    for (int i = 0; i < 200; ++i)
        frame();
    act(move);
    QVERIFY(m_engine->isManualMove());
    QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
    QCOMPARE(m_engine->status(), ScrollStatus::playing);
    QVERIFY(m_engine->playState());
    QVERIFY(scrollTicker()->isActive());
    const double movedTo = m_engine->position();
    for (int i = 0; i < 10; ++i)
        frame(100);
    // Ten frames of 100 ms are one second, so the distance has to equal the speed in pixels per
    // second.
    QVERIFY(qFuzzyCompare(m_engine->position(), movedTo + speed));
}

// Both lists hold the repeated songs in a different order, so an index from the wrong list, or
// from the second match, would show.
void TestSongPageLogic::findsTheFirstMatch_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("index");
    // The list: Break (section), Timed, Plain, Timed, Plain; all songs: Plain, Timed, Timed, Plain.
    QTest::newRow("song in the list") << "songInList" << "Plain" << qint64(2);
    QTest::newRow("other song in the list") << "songInList" << "Timed" << qint64(1);
    QTest::newRow("song not in the list") << "songInList" << "Stop" << qint64(-1);
    QTest::newRow("song in all songs") << "songInAll" << "Timed" << qint64(1);
    QTest::newRow("other song in all songs") << "songInAll" << "Plain" << qint64(0);
    QTest::newRow("title") << "title" << "Timed" << qint64(1);
    QTest::newRow("section title") << "title" << "Break" << qint64(0);
    QTest::newRow("unknown title") << "title" << "Nothing" << qint64(-1);
    QTest::newRow("file name in the list") << "fileInList" << "Plain" << qint64(2);
    QTest::newRow("file name not in the list") << "fileInList" << "Stop" << qint64(-1);
    QTest::newRow("file name in all songs") << "fileInAll" << "Timed" << qint64(1);
    QTest::newRow("unknown file name") << "fileInAll" << "Nothing" << qint64(-1);
}

void TestSongPageLogic::findsTheFirstMatch()
{
    QFETCH(QString, find);
    QFETCH(QString, name);
    QFETCH(qint64, index);

    const QString timed = QStringLiteral("Timed");
    const QString plain = QStringLiteral("Plain");
    m_globals->library().allSongs.items = {songItem(plain), songItem(timed), songItem(timed), songItem(plain)};
    open({otherItem(QStringLiteral("Break"), ItemType::section), songItem(timed), songItem(plain), songItem(timed), songItem(plain)});
    // Starts at -2, which no search returns, so that it differs from the -1 for "not found".
    qint64 found = -2;
    if (find == QLatin1String("songInList")) {
        found = m_engine->findSonginSetlist(songId(name));
    } else if (find == QLatin1String("songInAll")) {
        found = m_engine->findSonginAll(songId(name));
    } else if (find == QLatin1String("title")) {
        found = m_engine->findSongTitleInSetlist(name);
    } else {
        // The searches by file name are coroutines and are waited for here; the others answer
        // directly.
        found = QCoro::waitFor(find == QLatin1String("fileInList") ? m_engine->findSongFileNameInSetlist(name)
                                                                   : m_engine->findSongFileNameInAll(name));
    }
    QCOMPARE(found, index);
}

// Each row names a property, the steps that should change it and the value after them. The offset
// row expects 700 - 300 = 400: the position after a page down less the focus line.
void TestSongPageLogic::propertiesForTheScreen_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("steps"); // actions, or "minute" (the clock), "beat" (a metronome frame)
    QTest::addColumn<QVariant>("value");
    // The list is Tempo, Break.
    QTest::newRow("titleText") << "titleText" << "play" << QVariant(QStringLiteral("Tempo - Playing"));
    QTest::newRow("songTitle") << "songTitle" << "next" << QVariant(QStringLiteral("Break"));
    QTest::newRow("statusText") << "statusText" << "play" << QVariant(QStringLiteral("Playing"));
    QTest::newRow("statusColor") << "statusColor" << "play play" << QVariant(QColor::fromRgba(0xFFD32F2Fu));
    QTest::newRow("playState") << "playState" << "play" << QVariant(true);
    QTest::newRow("nextText") << "nextText" << "next" << QVariant(QStringLiteral("--- end of setlist ---"));
    QTest::newRow("clockText") << "clockText" << "minute" << QVariant(QStringLiteral("20:01"));
    QTest::newRow("metroFlash") << "metroFlash" << "beat" << QVariant(true);
    QTest::newRow("metroTempo") << "metroTempo" << "next" << QVariant(-1);
    QTest::newRow("scrollOffset") << "scrollOffset" << "down" << QVariant(0.4 * kPageViewHeight);
    QTest::newRow("songLoaded") << "songLoaded" << "next" << QVariant(true);
    QTest::newRow("songReady") << "songReady" << "next" << QVariant(true);
    QTest::newRow("entryIndex") << "entryIndex" << "next" << QVariant(qint64(1));
}

// Reads the properties by name through the meta-object, the way a declarative screen binds to
// them, so a renamed property or a lost notify signal fails here.
void TestSongPageLogic::propertiesForTheScreen()
{
    QFETCH(QString, property);
    QFETCH(QString, steps);
    QFETCH(QVariant, value);

    open({songItem(QStringLiteral("Tempo")), otherItem(QStringLiteral("Break"), ItemType::section)});
    const QMetaObject* meta = m_engine->metaObject();
    const QMetaProperty metaProperty = meta->property(meta->indexOfProperty(qPrintable(property)));
    // An unknown name gives index -1 and an invalid property, which has to be caught before its
    // signal is used.
    QVERIFY(metaProperty.isValid());
    QVERIFY(metaProperty.hasNotifySignal());
    // Connected after open(), so only notifications caused by the steps count.
    QSignalSpy notified(m_engine, metaProperty.notifySignal());
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        // These two steps are no actions: one fires the clock timer, the other gives the metronome
        // 100 ms of a 500 ms beat, which is in its lit half.
        if (step == QLatin1String("minute")) {
            m_clock->advance(60000);
        } else if (step == QLatin1String("beat")) {
            metroTicker()->tick(100);
        } else {
            act(*actionNamed(step));
            QVERIFY(framesUntil([this] { return !m_engine->isManualMove(); }));
        }
    }
    // The number of notifications is left open, since one action may pass through several states;
    // what matters is that the screen was told at all.
    QVERIFY(notified.count() > 0);
    QCOMPARE(metaProperty.read(m_engine), value);
}

// Checks the sizes the view binds to, and that the signals come once per real change.
void TestSongPageLogic::viewGeometryProperties()
{
    open({songItem(QStringLiteral("Tempo")), otherItem(QStringLiteral("Break"), ItemType::section)});
    QSignalSpy geometry(m_engine, &SongPageManager::songGeometryChanged);
    QSignalSpy view(m_engine, &SongPageManager::viewSizeChanged);
    // The view writes its size; the same size again changes nothing.
    QVERIFY(m_engine->setProperty("viewSize", QSizeF(800, 500)));
    QCOMPARE(m_engine->viewSize(), QSizeF(800, 500));
    m_engine->setViewSize(QSizeF(800, 500));
    // One signal after two writes: the one through setProperty changed the size, the second
    // brought the same value.
    QCOMPARE(view.count(), 1);
    QCOMPARE(geometry.count(), 1);
    const double songHeight = m_engine->property("songHeight").toDouble();
    QCOMPARE(songHeight, m_engine->song().height);
    // The tail below the song is 0.3 of the view height, here 150 pixels, so that the last line
    // can reach the focus line.
    QCOMPARE(m_engine->property("heightWithTail").toDouble(), songHeight + 0.3 * 500);

    act(ActionTypes::next);
    QCOMPARE(geometry.count(), 2);
    QCOMPARE(m_engine->property("songHeight").toDouble(), m_engine->song().height);
    // A divider of a few lines is lower than a song, which shows that the second signal came with
    // a new height.
    QVERIFY(m_engine->song().height < songHeight);
    QCOMPARE(m_engine->property("heightWithTail").toDouble(), m_engine->song().height + 0.3 * 500);
}

// Only songs count: a section beside the entry needs no translation. The entry on screen may
// itself be a section and still have two song neighbours.
void TestSongPageLogic::preparesTheSongsBesideTheEntry_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("prepared");
    QTest::newRow("middle") << QStringList{"Timed", "Plain", "Tempo"} << qint64(1) << 2;
    QTest::newRow("first") << QStringList{"Timed", "Plain", "Tempo"} << qint64(0) << 1;
    QTest::newRow("last") << QStringList{"Timed", "Plain", "Tempo"} << qint64(2) << 1;
    QTest::newRow("section beside") << QStringList{"Break", "Plain", "Tempo"} << qint64(1) << 1;
    QTest::newRow("on a section") << QStringList{"Timed", "Break", "Tempo"} << qint64(1) << 2;
    QTest::newRow("alone") << QStringList{"Timed"} << qint64(0) << 0;
    QTest::newRow("index outside the list") << QStringList{"Timed", "Plain"} << qint64(5) << 0;
}

void TestSongPageLogic::preparesTheSongsBesideTheEntry()
{
    QFETCH(QStringList, list);
    QFETCH(qint64, index);
    QFETCH(int, prepared);

    QList<SetlistItem> items;
    for (const QString& title : list)
        items << entry(title);
    // open() waits until a song is loaded, which does not happen for an index outside the list, so
    // this row sets the page up by hand.
    if (index >= list.size()) {
        // Nothing is loaded, so nothing finishes loading either.
        Setlist setlist;
        setlist.items = items;
        m_globals->library().currentList = setlist;
        m_engine->setQueue({setlist, index, false});
        m_engine->initSongPage();
        m_engine->setViewSize(QSizeF(kViewWidth, kPageViewHeight));
    } else {
        open(items, index);
    }
    // Taken after the load, so the song on screen is already counted and the difference below
    // consists of neighbours only.
    const int translations = m_engine->translationsRun();
    QVERIFY(neighboursPrepared(prepared));
    // One translation per prepared neighbour, and none of the song on screen again.
    QCOMPARE(m_engine->translationsRun() - translations, prepared);
}

void TestSongPageLogic::movesOntoPreparedNeighbours_data()
{
    // Steps separated by spaces: next, previous, or "go" followed by the index to jump to.
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("translations");
    // The list is Timed, Plain, Tempo, Break, Stop; the page opens on Plain.
    QTest::newRow("next") << "next" << "Tempo" << 0;
    QTest::newRow("previous") << "previous" << "Timed" << 0;
    // The song left behind is kept as the neighbour it now is; the song the page opened
    // on was made before the view told its size, and is made again.
    QTest::newRow("next, previous") << "next previous" << "Plain" << 1;
    QTest::newRow("next, previous, next") << "next previous next" << "Tempo" << 1;
    QTest::newRow("previous, next, previous") << "previous next previous" << "Timed" << 1;
    QTest::newRow("next, next onto a section") << "next next" << "Break" << 0;
    // Moves faster than neighbours are made: Tempo was dropped as no neighbour of Timed,
    // and there was no time to make it again.
    QTest::newRow("previous, next, next") << "previous next next" << "Tempo" << 2;
    QTest::newRow("jump beside") << "go2" << "Tempo" << 0;
    QTest::newRow("far jump") << "go4" << "Stop" << 1;
}

void TestSongPageLogic::movesOntoPreparedNeighbours()
{
    QFETCH(QString, moves);
    QFETCH(QString, title);
    QFETCH(int, translations);

    open({entry(QStringLiteral("Timed")), entry(QStringLiteral("Plain")), entry(QStringLiteral("Tempo")),
          entry(QStringLiteral("Break")), entry(QStringLiteral("Stop"))},
         1);
    // From index 1 both sides are songs, so two models exist before the first move, and a move
    // onto either should need no translation.
    QVERIFY(neighboursPrepared(2));
    const int before = m_engine->translationsRun();
    QSignalSpy finished(m_engine, &SongPageManager::songLoadFinished);
    const QStringList steps = moves.split(QLatin1Char(' '));
    for (const QString& step : steps) {
        const int translated = m_engine->translationsRun();
        // "go4" is cut after two characters and gives index 4; any other step has to be an action
        // name.
        QCoro::Task<> move = step.startsWith(QLatin1String("go")) ? m_engine->goToSong(step.mid(2).toLongLong())
                                                                  : m_engine->doAction(*actionNamed(step));
        // No time passes in between: a prepared model is swapped in before the call returns;
        // any other is made on the worker, and only the wait for it lets the clock run.
        if (!move.isReady()) {
            QVERIFY(QTest::qWaitFor([&] { return move.isReady(); }, 5000));
            QCOMPARE(m_engine->translationsRun(), translated + 1);
        }
    }
    QCOMPARE(m_engine->translationsRun() - before, translations);
    // One signal per step: here each move ends before the next begins, so none is overtaken.
    QCOMPARE(finished.count(), steps.size());
    QCOMPARE(m_engine->song().title, title);
    QCOMPARE(m_engine->titleText(), title + QStringLiteral(" - Ready"));
    QCOMPARE(m_engine->status(), ScrollStatus::ready);
    QCOMPARE(m_engine->scrollOffset(), 0.0);
    QVERIFY(m_engine->songReady());
    // A divider has no file to translate, so there is nothing to compare it with.
    if (!m_engine->song().isNonSong) {
        // The model on screen is the one a translation now would make.
        const PrompterSong expected = coldModel(songItem(title));
        QCOMPARE(m_engine->song().lines.size(), expected.lines.size());
        QCOMPARE(m_engine->song().height, expected.height);
        QCOMPARE(m_engine->song().scrolls.size(), expected.scrolls.size());
        // The counts and the height above fail with clearer messages; the pixels then cover what
        // they cannot show, such as fonts and colours.
        QCOMPARE(picture(m_engine->song().lines), picture(expected.lines));
    }
}

// The second column is the number of translations the move needs: 0 if the prepared model still
// fits and was kept, 1 if the change made it worthless.
void TestSongPageLogic::changedConditionsDropNeighbours_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("translations");
    QTest::newRow("nothing") << "nothing" << 0;
    // `next` clears the page overrides: the neighbour was made without them, as it is shown.
    QTest::newRow("overrides") << "overrides" << 0;
    QTest::newRow("theme") << "theme" << 1;
    QTest::newRow("profile") << "profile" << 1;
    QTest::newRow("view size") << "view size" << 1;
    QTest::newRow("pixel ratio") << "pixel ratio" << 1;
    QTest::newRow("file") << "file" << 1;
    QTest::newRow("unreadable file") << "unreadable file" << 1;
}

// Prepares the next song, changes one condition, and then moves there. Whether the old model is
// used or not, the result has to equal a model made now.
void TestSongPageLogic::changedConditionsDropNeighbours()
{
    QFETCH(QString, change);
    QFETCH(int, translations);

    const QList<SetlistItem> items{songItem(QStringLiteral("Timed")), songItem(QStringLiteral("Tempo"))};
    open(items);
    QVERIFY(neighboursPrepared(1));
    // The fixture names each file after its song.
    const QString nextFile = m_globals->library().sourceFolder + QStringLiteral("/Tempo.txt");
    if (change == QLatin1String("overrides")) {
        m_engine->setOverrides(3, 2);
    } else if (change == QLatin1String("theme")) {
        m_globals->windowState().darkMode = !m_globals->windowState().darkMode;
    } else if (change == QLatin1String("profile")) {
        // A larger text changes the layout. The page is opened anew here, which loads the first
        // song again; that load is over before the count of translations is taken.
        m_globals->profiles().settings.textSize += 10;
        m_engine->setQueue({m_globals->library().currentList, 0, false});
        m_engine->initSongPage();
        QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
    } else if (change == QLatin1String("view size")) {
        m_engine->setViewSize(QSizeF(kViewWidth / 2, kPageViewHeight * 2));
    } else if (change == QLatin1String("pixel ratio")) {
        m_engine->setPixelRatio(2);
    } else if (change == QLatin1String("file")) {
        // The file object closes at the end of this block, which writes its contents out before
        // the move reads the file.
        QFile file(nextFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(songFile(QStringLiteral("Tempo"), QStringLiteral("{tempo: 90}\n"), QStringLiteral("[G]Added\n")));
    } else if (change == QLatin1String("unreadable file")) {
        // Without its file the song is still translated, from whatever getSongLines() returns
        // then; coldModel() gets its lines the same way, so the two stay comparable.
        QVERIFY(QFile::remove(nextFile));
    }
    // Taken after the change, so translations caused by the change itself are not blamed on the
    // move.
    const int before = m_engine->translationsRun();
    QCoro::Task<> move = m_engine->doAction(ActionTypes::next);
    // A kept model is swapped in at once; a dropped one is made again on the worker.
    if (translations == 0)
        QVERIFY(move.isReady());
    QVERIFY(QTest::qWaitFor([&] { return move.isReady(); }, 5000));
    QCOMPARE(m_engine->translationsRun() - before, translations);
    QCOMPARE(m_engine->entryIndex(), 1);
    // Made after the change, under the new settings and theme and from the file as it is now.
    const PrompterSong expected = coldModel(items.at(1));
    QCOMPARE(m_engine->song().lines.size(), expected.lines.size());
    QCOMPARE(m_engine->song().height, expected.height);
    QCOMPARE(m_engine->song().tempos.size(), expected.tempos.size());
    QCOMPARE(picture(m_engine->song().lines), picture(expected.lines));
    // Only one row changes the pixel ratio; the tiles painted ahead have to be made for the ratio
    // in force.
    const qreal ratio = change == QLatin1String("pixel ratio") ? 2 : 1;
    // A kept neighbour came with its first screen painted; a load paints nothing ahead.
    if (translations == 0)
        checkPaintedAhead(items.at(1), ratio);
    else
        QVERIFY(!m_engine->song().firstScreen);
    // The neighbour on the other side is made again under the new conditions, and painted
    // for them.
    QVERIFY(neighboursPrepared(1));
    // The way back must be immediate in all rows, which proves that the neighbour was prepared
    // again after the change and that the earlier model was not simply lost.
    QCoro::Task<> back = m_engine->doAction(ActionTypes::previous);
    QVERIFY(back.isReady());
    QCOMPARE(m_engine->entryIndex(), 0);
    checkPaintedAhead(items.at(0), ratio);
}

// The generated meta-object code included below belongs to the class above, which is declared in a
// .cpp file; without it the slots could not be found or run.
TAVRINE_TEST_MAIN(TestSongPageLogic)
#include "tst_song_page_logic.moc"
