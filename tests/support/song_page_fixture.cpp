/*
 * Sets up a song page with a fixed library, manual time and fake devices, and gives tests the
 * steps to drive and check it. setUpPage comes first, then open with a list; frame moves the clock
 * and the frame tickers together, while act sends a command and waits for it. The qWaitFor calls
 * give up after five seconds. QVERIFY and QCOMPARE inside a helper record a failure and return
 * from that helper only, so the calling test goes on unless it checks.
 */
#include "support/song_page_fixture.h"

#include "core/app/service_registry.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_helper.h"
#include "core/song/translator.h"
#include "core/state/global_data_manager.h"
#include "support/library_fixture.h"

#include <QCoroTask>
#include <QHash>
#include <QPainter>
#include <QTest>

using namespace std::chrono_literals;

namespace tavrine::test {

namespace {


struct SongDef {
    qint64 id;
    const char* title;
    const char* header;
    const char* marks;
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

} // namespace

QByteArray songFile(const QString& title, const QString& header, const QString& marks, int lines)
{
    QString text = QStringLiteral("{title:%1}\n").arg(title) + header;
    for (int i = 1; i <= lines; ++i) {
        text += QStringLiteral("[C]Line number %1 of the song\n").arg(i);
        // Counted from 1, so the marks of PauseFive stand between "Line number 5" and "Line number
        // 6". A song of fewer than five lines never gets its marks.
        if (i == 5)
            text += marks;
    }
    return text.toUtf8();
}

qint64 songId(const QString& title)
{
    for (const SongDef& def : kSongs) {
        if (title == QLatin1String(def.title))
            return def.id;
    }
    // A title outside the table gives -1, which songItem passes on as the songID.
    return -1;
}

SetlistItem songItem(const QString& title)
{
    SetlistItem item;
    item.title = title;
    item.type = ItemType::song;
    item.songID = songId(title);
    return item;
}

SetlistItem otherItem(const QString& title, ItemType type)
{
    SetlistItem item;
    item.title = title;
    item.type = type;
    return item;
}

SetlistItem entry(const QString& title)
{
    return title == QLatin1String("Break") ? otherItem(title, ItemType::section) : songItem(title);
}

std::optional<ActionTypes> actionNamed(const QString& name)
{
    static const QHash<QString, ActionTypes> kActions{
        {QStringLiteral("play"), ActionTypes::play},       {QStringLiteral("up"), ActionTypes::up},
        {QStringLiteral("down"), ActionTypes::down},       {QStringLiteral("next"), ActionTypes::next},
        {QStringLiteral("previous"), ActionTypes::previous}, {QStringLiteral("restart"), ActionTypes::restart},
        {QStringLiteral("universal"), ActionTypes::universal}, {QStringLiteral("faster"), ActionTypes::faster},
        {QStringLiteral("slower"), ActionTypes::slower},
    };
    const auto found = kActions.constFind(name);
    return found == kActions.constEnd() ? std::nullopt : std::optional<ActionTypes>(*found);
}

QString readUntil(QTcpSocket& socket, const QString& marker)
{
    QString received;
    (void)QTest::qWaitFor(
        [&] {
            // The marker has to end what has arrived so far; text behind it would keep the wait
            // going. On timeout whatever came is returned, so a missing marker shows only in the
            // returned text.
            received += QString::fromUtf8(socket.readAll());
            return received.endsWith(marker);
        },
        5000);
    return received;
}

void drain(QTcpSocket& socket, TLConnectHelper& connect)
{
    // Anything sent earlier arrives before this command on the same connection, so reading up to
    // it clears old traffic from the socket.
    connect.sendCommand(QStringLiteral("sync"));
    (void)readUntil(socket, QStringLiteral("Command: sync"));
}

QString receivedUpToMarker(QTcpSocket& socket, TLConnectHelper& connect)
{
    connect.sendCommand(QStringLiteral("marker"));
    return readUntil(socket, QStringLiteral("Command: marker"));
}

void SongPageFixture::setUpPage()
{
    m_platform = std::make_unique<FakePlatform>();
    m_devices = &registerFakeLinkServices(*m_platform);

    LibraryFixture library(*m_platform);
    for (const SongDef& def : kSongs) {
        const QString title = QString::fromLatin1(def.title);
        library.addSong({title, songFile(title, QString::fromLatin1(def.header), QString::fromLatin1(def.marks), def.lines)});
    }
    auto clock = std::make_unique<ManualClock>();
    // Ownership passes to the registry in start; the plain pointer remains for moving time.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    QCOMPARE(m_globals->library().sourceFolder, library.contentFolder());
    m_engine = &m_services->get<SongPageManager>();
    // With manual tickers, frames come only when frame() ticks them.
    m_engine->setFrameTickerFactory([] { return std::make_unique<ManualFrameTicker>(); });
}

void SongPageFixture::tearDownPage()
{
    // The page is disposed of while its services still exist, and the services go before the
    // platform whose registry they were built on. A second call finds m_engine null and skips this
    // step.
    if (m_engine)
        m_engine->disposeSongPage();
    m_engine = nullptr;
    m_services.reset();
    m_platform.reset();
}

void SongPageFixture::open(const QList<SetlistItem>& items, qint64 index)
{
    Setlist list;
    list.name = QStringLiteral("Gig");
    list.items = items;
    m_globals->library().currentList = list;
    m_engine->setQueue({list, index, false});
    m_engine->initSongPage();
    m_engine->setViewSize(QSizeF(kViewWidth, kPageViewHeight));
    QVERIFY(QTest::qWaitFor([this] { return m_engine->songLoaded(); }, 5000));
}

void SongPageFixture::frame(double ms)
{
    // The clock takes whole milliseconds: frame(16.7) moves it by 16 while the tickers are told
    // 16.7. Timers due in that time fire first, and the tickers are fetched afterwards, as a
    // handler may have changed them.
    m_clock->advance(qint64(ms));
    if (scrollTicker())
        scrollTicker()->tick(ms);
    if (metroTicker())
        metroTicker()->tick(ms);
}

bool SongPageFixture::framesUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit; ++i) {
        // Checked before each frame, so a condition that already holds costs no time; limit 3
        // means at most three frames and a fourth check at the end.
        if (done())
            return true;
        frame();
    }
    return done();
}

void SongPageFixture::act(ActionTypes action, CommandOrigin origin)
{
    QCoro::Task<> task = m_engine->doAction(Command{action, origin});
    // doAction is a coroutine that may still be suspended when it returns, so the event loop runs
    // until it is finished.
    QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
}

bool SongPageFixture::neighboursPrepared(int count)
{
    const auto later = [this] {
        // Manual time does not pass while qWaitFor waits, so each poll moves it by 50 ms to let
        // timers fall due.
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
    // Three more turns, 150 ms of manual time, must neither translate again nor change the count,
    // which catches neighbours being prepared over and over.
    for (int i = 0; i < 3; ++i)
        later();
    return m_engine->translationsRun() == translations && m_engine->preparedNeighbours() == count;
}

PrompterSong SongPageFixture::coldModel(const SetlistItem& item) const
{
    // Translates the song from scratch under the page's settings and dark mode, to give a
    // reference for models prepared earlier.
    PrompterTranslator translator(m_engine->settings());
    translator.setDarkMode(m_globals->windowState().darkMode);
    return QCoro::waitFor(translator.stringToPrompter(m_globals->getSongLines(item.songID), item.title));
}

QImage SongPageFixture::picture(const QList<PrompterLine>& lines) const
{
    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    PrompterPainter(&lines, 0, true, m_engine->settings()).paint(painter, QSizeF(image.size()));
    return image;
}

void SongPageFixture::checkPaintedAhead(const SetlistItem& item, qreal ratio) const
{
    const PaintedScreen* screen = m_engine->song().firstScreen.get();
    QVERIFY(screen);
    const TileConditions now{m_engine->viewSize(), ratio, m_globals->windowState().darkMode, m_engine->settings()};
    // Tiles painted for another size, ratio, mode or settings could rightly differ, so the
    // conditions are compared first.
    QVERIFY(screen->conditions == now);
    const std::shared_ptr<const PaintedScreen> expected = paintFirstScreen(coldModel(item), now);
    // Without this, two empty lists would pass as equal.
    QVERIFY(!expected->tiles.empty());
    QCOMPARE(screen->tiles.size(), expected->tiles.size());
    for (size_t i = 0; i < expected->tiles.size(); ++i) {
        QCOMPARE(screen->tiles[i].top, expected->tiles[i].top);
        QCOMPARE(screen->tiles[i].packed, expected->tiles[i].packed);
        QCOMPARE(QList<QRect>(screen->tiles[i].ink.begin(), screen->tiles[i].ink.end()),
                 QList<QRect>(expected->tiles[i].ink.begin(), expected->tiles[i].ink.end()));
    }
}

void SongPageFixture::startMaster(QTcpSocket& slave)
{
    TLConnectHelper& connect = tlConnect();
    // Port 0 lets the system choose a free port, so listeningPort is read only after the server
    // has started.
    connect.setServerPort(0);
    connect.startServer(QStringLiteral("Tavrine"));
    slave.connectToHost(QHostAddress::LocalHost, quint16(connect.listeningPort()));
    QVERIFY(QTest::qWaitFor([&] { return connect.clientCount() == 1; }, 5000));
    m_globals->profiles().settings.tavrineConnect = true;
    m_globals->profiles().settings.connectRole = QStringLiteral("master");
}

void SongPageFixture::linkCantabile(CantabileStandIn& host)
{
    CantabileHelper& cantabile = m_services->get<CantabileHelper>();
    cantabile.setPingInterval(0ms);
    cantabile.setURL(host.hostAndPort());
    QCoro::Task<> linked = cantabile.connect();
    QVERIFY(QTest::qWaitFor([&] { return linked.isReady(); }, 5000));
    // isReady says only that the attempt has ended, so the outcome is checked separately.
    QCOMPARE(cantabile.linkStatus(), ConnectionStatus::connected);
    m_globals->profiles().settings.cantabileNetwork = true;
    m_globals->profiles().settings.cantabileSendPC = true;
}

void SongPageFixture::attachMidi()
{
    // The device is plugged in first, so that it is there when connectMidi asks for it by name.
    m_devices->plug(QStringLiteral("Synth"));
    MidiHelper& midi = m_services->get<MidiHelper>();
    midi.connectMidi(QStringLiteral("Synth"));
    QVERIFY(QTest::qWaitFor([&] { return midi.isAttached(); }, 5000));
}

QString SongPageFixture::midiSent() const
{
    // Messages B0 40 7F and then C0 05 give "B0 40 7F|C0 05"; with nothing sent the result is
    // empty.
    QStringList sent;
    for (const QByteArray& bytes : std::as_const(m_devices->sent))
        sent << hexBytes(bytes);
    return sent.join(QLatin1Char('|'));
}

} // namespace tavrine::test
