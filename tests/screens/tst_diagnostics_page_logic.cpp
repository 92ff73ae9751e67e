// The diagnostics reports and the screen's tab logic on a small library, with the MIDI link on
// an in-memory MIDI system and time driven by hand.
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/links/midi_helper.h"
#include "core/platform/platform_registry.h"
#include "core/screens/diagnostics_page_controls.h"
#include "core/screens/diagnostics_page_logic.h"
#include "core/state/global_data_manager.h"
#include "support/fake_link_services.h"
#include "support/fake_midi_devices.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/setlist_entry.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace tavrine;
using test::entry;

namespace {

// Builds a minimal song text: a title directive and one line with a chord. The first piece is
// wrapped in a QByteArray because two plain string literals cannot be joined with +.
QByteArray song(const char* title) { return QByteArray("{title: ") + title + "}\n[C]la la\n"; }

// Collects the lines a report writes.
StatusWriter collectInto(QStringList& lines)
{
    // The list is captured by reference and must outlive the writer. The coroutine does not wait
    // for anything, so a report using it is not slowed down by its output.
    return [&lines](QString line) -> QCoro::Task<> {
        lines << line;
        co_return;
    };
}

// A MIDI system that cannot be reached, and says why.
class MissingMidiSystem final : public MidiDeviceService {
public:
    // No value means that the MIDI system cannot be reached, which differs from an empty list,
    // where it works but has no devices.
    std::optional<QList<MidiDevice>> devices() override { return std::nullopt; }
    QCoro::Task<bool> connectDevice(const MidiDevice&) override { co_return false; }
    void disconnectDevice(const MidiDevice&) override {}
    void send(const QByteArray&) override {}
    QString ownDeviceName() const override { return QStringLiteral("Tavrine"); }
    QString unavailableReason() const override
    {
        // The text is expected word for word in the report after "MIDI is not available: ".
        return QStringLiteral("no ALSA sequencer (/dev/snd/seq); no JACK server running");
    }
};

} // namespace

// init() sets up the fake platform, start() then fills a library and brings up the services, and
// the tests work on the manager or the page controls. Reports called directly on the manager go
// through run(). Whatever goes through the controls is spread over time and needs drive(), because
// the manual clock stands still until a test moves it. Tests that need a different platform,
// device or number of songs arrange this before start().
class TestDiagnosticsPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void profileReport_data();
    void profileReport();
    void profileWithoutSource();
    void filesReportListsFoldersBeforeTheirFiles();
    void formatDateTime_data();
    void formatDateTime();
    void comparePaths_data();
    void comparePaths();
    void midiConfiguration_data();
    void midiConfiguration();
    void midiConfigurationSaysWhyThereIsNoMidi();
    void songCheck();
    void cantabileConfiguration_data();
    void cantabileConfiguration();
    void connectConfiguration();
    void screenStartsWithItsTextsAndTitle();
    void tabChangePrintsConfigurationOnceAndReprintAgain();
    void listeningTestLogsMessagesAndStopsWhenTheTabIsLeft();
    void listeningTestGivesUpAfterTenSeconds();
    void copyPutsTheTabTextOnTheClipboard();
    void leavingStopsEveryRunningTest();
    void longReportIsWrittenOncePerFrame();
    void leavingDoesNotWaitForAReport();

private:
    // The callback changes the profile before the services start. Without one the fixture's own
    // profile is used.
    void start(const std::function<void(Settings&)>& adjust = {});
    // Advances the manual clock in small steps until `done` holds (or a bound is reached).
    bool drive(const std::function<bool()>& done, int maxSteps = 20000);
    // Takes a pointer to a member function so that one helper serves all the reports that have a
    // StatusWriter as their sole parameter.
    QStringList run(QCoro::Task<> (DiagnosticsPageManager::*report)(StatusWriter));

    // Songs the library has beyond the three of every test ("Song 0000", ...).
    int m_extraSongs = 0;
    // Declared before m_services because the registry is built on this platform: members are
    // destroyed in reverse order, so the services go first even without cleanup().
    std::unique_ptr<test::FakePlatform> m_platform;
    // Borrowed from the fake platform and set by init(). A test that registers another MIDI
    // service has to clear it.
    test::FakeMidiDevices* m_midiDevices = nullptr;
    std::unique_ptr<ServiceRegistry> m_services;
    // Points into the clock that was handed over to the services, so it is valid just as long as
    // they are. It stays null in a test that builds its services without start().
    test::ManualClock* m_clock = nullptr;
    GlobalDataManager* m_globals = nullptr;
    DiagnosticsPageManager* m_manager = nullptr;
    DiagnosticsPageControls* m_controls = nullptr;
};

// Runs before each test and each data row, so plugged devices and files do not carry over from one
// to the next.
void TestDiagnosticsPageLogic::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    m_midiDevices = &test::registerFakeLinkServices(*m_platform);
}

void TestDiagnosticsPageLogic::cleanup()
{
    // What a test left running (status writers, link tests) waits on the manual clock: run
    // it out, so that no coroutine is still suspended when the services go.
    if (m_services && m_clock)
        drive([this] { return m_clock->activeTimerCount() == 0; }, 10000);
    // Cleared before the services are reset, because they own the clock. The platform goes last,
    // since the services were built on its registry. The song count returns to 0 so that a long
    // library does not leak into the next test.
    m_clock = nullptr;
    m_extraSongs = 0;
    m_services.reset();
    m_platform.reset();
}

// The library is the same for each test apart from the extra songs: three songs and two setlists.
void TestDiagnosticsPageLogic::start(const std::function<void(Settings&)>& adjust)
{
    test::LibraryFixture library(*m_platform);
    // Alpha and Charlie carry a fourth value that Bravo lacks. songCheck() depends on this: Bravo
    // is the one song it expects in the list without MidiReceive.txt information.
    library.addSong({QStringLiteral("Alpha"), song("Alpha"), {}, 3})
        .addSong({QStringLiteral("Bravo"), song("Bravo")})
        .addSong({QStringLiteral("Charlie"), song("Charlie"), {}, 5})
        .addSetlist(QStringLiteral("Gig"), {entry("Alpha"), entry("Bravo")})
        .addSetlist(QStringLiteral("Rehearsal"), {entry("Charlie")});
    // Titles are padded to four digits, so 7 becomes "Song 0007" and the order by name equals the
    // order by number. The extra songs have no MIDI values and therefore turn up in both lists of
    // the song check.
    for (int i = 0; i < m_extraSongs; ++i) {
        const QByteArray title = QStringLiteral("Song %1").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
        library.addSong({QString::fromUtf8(title), song(title.constData())});
    }
    // Has to happen before library.start(), so that the services come up with the changed profile.
    if (adjust)
        adjust(library.profile);
    auto clock = std::make_unique<test::ManualClock>(QDateTime(QDate(2026, 1, 1), QTime(20, 0)));
    // The plain pointer is taken before the move; afterwards the local unique_ptr is empty.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    m_manager = &m_services->get<DiagnosticsPageManager>();
    m_controls = &m_services->get<DiagnosticsPageControls>();
}

// One step is 5 ms of manual time followed by a round of the event loop, so the default bound of
// 20000 steps covers 100 seconds without real waiting. The condition is tested before each step
// and once more at the end, so it must have no side effects. Passing a condition that stays false
// simply lets time pass: 50 steps are 250 ms.
bool TestDiagnosticsPageLogic::drive(const std::function<bool()>& done, int maxSteps)
{
    for (int step = 0; step < maxSteps && !done(); ++step) {
        m_clock->advance(5);
        QCoreApplication::processEvents();
    }
    return done();
}

// One display frame, the most often a text may be laid out again.
constexpr qint64 kFrameMs = 16;

// Waits for the report to finish and returns its lines. Nothing moves the manual clock here, so a
// report run this way must not wait on it. The writer is a temporary, but it lives until the end
// of the whole expression and so outlasts the wait.
QStringList TestDiagnosticsPageLogic::run(QCoro::Task<> (DiagnosticsPageManager::*report)(StatusWriter))
{
    QStringList lines;
    QCoro::waitFor((m_manager->*report)(collectInto(lines)));
    return lines;
}

// Just the end of the report depends on the links, so the rows hold that part alone. An inactive
// link is a single line, and an active one adds its details below.
void TestDiagnosticsPageLogic::profileReport_data()
{
    QTest::addColumn<bool>("midi");
    QTest::addColumn<bool>("cantabile");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("no links") << false << false << false
                              << test::strings({"\nNo MIDI connection", "Cantabile Connection not active",
                                                "TL Connect not active"});
    QTest::newRow("every link")
        << true << true << true
        << test::strings({"\nMIDI connection active", " • MIDI device: Pedal Board", "Cantabile Connection active",
                          " • Cantabile host address: 10.0.0.5:35007", "TL Connect active", " • Connect role: master",
                          " • Master name: Stage", " • Server Port: 3100"});
    QTest::newRow("only TL Connect") << false << false << true
                                     << test::strings({"\nNo MIDI connection", "Cantabile Connection not active",
                                                       "TL Connect active", " • Connect role: master",
                                                       " • Master name: Stage", " • Server Port: 3100"});
}

void TestDiagnosticsPageLogic::profileReport()
{
    QFETCH(bool, midi);
    QFETCH(bool, cantabile);
    QFETCH(bool, connect);
    QFETCH(QStringList, tail);
    // The link details are filled in for all rows, even with the link off. That shows that the
    // report goes by the switches and not by whether an address or name is present.
    start([&](Settings& profile) {
        profile.midi = midi;
        profile.midiInPort = QStringLiteral("Pedal Board");
        profile.cantabileNetwork = cantabile;
        profile.cantabileHost = QStringLiteral("10.0.0.5:35007");
        profile.tavrineConnect = connect;
        profile.connectRole = QStringLiteral("master");
        profile.connectServerName = QStringLiteral("Stage");
        profile.connectServerPort = 3100;
    });
    // A line break inside an entry belongs to the line itself and makes a blank line on the
    // screen. The counts come from the library that start() builds.
    const QStringList head = test::strings({"Profile name: Default\n", "Connected Source: Band\n", "3 Songs",
                                            "\n2 Setlists", " • Gig", " • Rehearsal", "\n0 Books"});
    QCOMPARE(run(&DiagnosticsPageManager::doProfileDiagnostics), head + tail);
}

void TestDiagnosticsPageLogic::profileWithoutSource()
{
    // A first start: the "Default" profile has no content source.
    m_services = std::make_unique<ServiceRegistry>(m_platform->registry, std::make_unique<test::ManualClock>());
    // Takes the place of the library fixture, so the startup code has to make the first profile by
    // itself.
    prepareStartup(*m_services);
    m_manager = &m_services->get<DiagnosticsPageManager>();
    const QStringList lines = run(&DiagnosticsPageManager::doProfileDiagnostics);
    // Ends the test with the collected lines as its message when the report is too short; the at()
    // calls below would go out of range otherwise.
    QVERIFY2(lines.size() > 3, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.at(1), QStringLiteral("Connected Source: - none -\n"));
    QCOMPARE(lines.at(2), QStringLiteral("0 Songs"));
}

// Builds a small tree with a file at the top, a nested folder and an empty one, and checks the
// headings and the order of the files report.
void TestDiagnosticsPageLogic::filesReportListsFoldersBeforeTheirFiles()
{
    start();
    const QString home = m_platform->homeDirectory();
    test::writeFile(home + QStringLiteral("/Profiles/Shared/Band.txt"), "{}");
    test::writeFile(home + QStringLiteral("/notes.txt"), "x");
    // A fixed time makes the expected lines literal. The files would otherwise carry the moment of
    // the test run.
    const QDateTime stamp(QDate(2024, 3, 7), QTime(9, 5));
    for (const char* name : {"/Profiles/Default.json", "/Profiles/Shared/Band.txt", "/notes.txt"}) {
        QFile file(home + QString::fromLatin1(name));
        // setFileTime() works only on an open file, and ReadWrite opens it without emptying it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // A folder without files still gets its heading.
    QDir(home).mkpath(QStringLiteral("Empty"));

    const QStringList lines = run(&DiagnosticsPageManager::doFilesDiagnostics);
    QCOMPARE(lines.mid(0, 2), QStringList({QStringLiteral("Tavrine application documents directory:"),
                                          home + QStringLiteral("\n")}));
    // The home folder's own files first, then each folder with its files before its sub-folders.
    QCOMPARE(lines.at(2), QStringLiteral(" • notes.txt (2024-03-07, 09:05)"));
    // indexOf() compares whole lines, so "\nProfiles" does not match the heading of its
    // sub-folder.
    const qsizetype database = lines.indexOf(QStringLiteral("\nDatabase"));
    const qsizetype empty = lines.indexOf(QStringLiteral("\nEmpty"));
    const qsizetype profiles = lines.indexOf(QStringLiteral("\nProfiles"));
    const qsizetype shared = lines.indexOf(QStringLiteral("\nProfiles/Shared"));
    // This has to come before the slices below. indexOf() gives -1 for a missing heading, and the
    // chain of comparisons rules that out for all four.
    QVERIFY(database > 2 && empty > database && profiles > empty && shared > profiles);
    // Takes what lies between two headings: with Database at 3 and Empty at 7 that is 3 lines,
    // from index 4 to 6.
    const QStringList databaseFiles = lines.mid(database + 1, empty - database - 1);
    // This file keeps its real time of writing, so the expected text is made with the same
    // formatting function.
    QVERIFY(databaseFiles.contains(QStringLiteral(" • songs.json (")
                                   + DiagnosticsPageManager::formatDateTime(
                                       QFileInfo(home + QStringLiteral("/Database/songs.json")).lastModified())
                                   + QStringLiteral(")")));
    QStringList sorted = databaseFiles;
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(databaseFiles, sorted);
    QCOMPARE(lines.at(profiles + 1), QStringLiteral(" • Default.json (2024-03-07, 09:05)"));
    QCOMPARE(lines.at(shared + 1), QStringLiteral(" • Band.txt (2024-03-07, 09:05)"));
    // Band.txt is the last line of the report; nothing may follow the last folder.
    QCOMPARE(lines.size(), shared + 2);
}

// Month, day, hour and minute are padded to two digits, but the year is not, so 999 stays three
// digits long. Seconds are cut off and not rounded: 23:59:59 gives 23:59.
void TestDiagnosticsPageLogic::formatDateTime_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QDateTime(QDate(2024, 3, 7), QTime(9, 5)) << QStringLiteral("2024-03-07, 09:05");
    QTest::newRow("24-hour clock") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                   << QStringLiteral("2023-12-31, 23:59");
    QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << QStringLiteral("2025-01-01, 00:00");
    QTest::newRow("short year") << QDateTime(QDate(999, 1, 2), QTime(3, 4)) << QStringLiteral("999-01-02, 03:04");
}

void TestDiagnosticsPageLogic::formatDateTime()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(DiagnosticsPageManager::formatDateTime(time), text);
}

// The sign says which entry comes first. A folder precedes its own content, and files precede the
// sub-folders beside them. Names compare by code unit, so Z (0x5A) comes before a (0x61). The last
// row is the second one with its sides swapped and must flip the sign.
void TestDiagnosticsPageLogic::comparePaths_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("folder before its files") << "Profiles" << "Profiles/Default.json" << -1;
    QTest::newRow("files before sub-folders") << "Profiles/Default.json" << "Profiles/Shared" << -1;
    QTest::newRow("files by name") << "Database/books.json" << "Database/songs.json" << -1;
    QTest::newRow("code units: upper case first") << "Database/Zeta.json" << "Database/alpha.json" << -1;
    QTest::newRow("same entry") << "Profiles" << "Profiles" << 0;
    QTest::newRow("sub-folder after the parent's files") << "Profiles/Shared" << "Profiles/Default.json" << 1;
}

void TestDiagnosticsPageLogic::comparePaths()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    QTemporaryDir dir;
    // The entries are created on disk because a QFileInfo can tell a folder from a file only when
    // the entry exists. Making Profiles/Shared also makes Profiles.
    for (const char* folder : {"Profiles/Shared", "Database"})
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    for (const char* file : {"Profiles/Default.json", "Database/books.json", "Database/songs.json",
                             "Database/Zeta.json", "Database/alpha.json"})
        test::writeFile(dir.filePath(QString::fromLatin1(file)), "x");
    const int result = DiagnosticsPageManager::comparePaths(QFileInfo(dir.filePath(a)), QFileInfo(dir.filePath(b)));
    // Reduces the result to -1, 0 or 1, as its size carries no meaning.
    QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, sign);
}

// Channels are stored from 0 and shown from 1, so 15 prints as 16 and 0 as 1, while -1 stands for
// omni. A channel line appears only when its direction is switched on: the last row sets channels
// 4 and 2 and expects neither.
void TestDiagnosticsPageLogic::midiConfiguration_data()
{
    QTest::addColumn<qint64>("inChannel");
    QTest::addColumn<qint64>("outChannel");
    QTest::addColumn<bool>("send");
    QTest::addColumn<bool>("receive");
    QTest::addColumn<QStringList>("tail");
    QTest::newRow("omni") << qint64(-1) << qint64(15) << true << true
                          << test::strings({"Send Midi data (keys or song change): yes", "Send Channel: 16",
                                            "Receive Midi data (alerts, keys, song change): yes",
                                            "Receive Channel: omni"});
    QTest::newRow("channel 1") << qint64(0) << qint64(0) << false << true
                               << test::strings({"Send Midi data (keys or song change): no",
                                                 "Receive Midi data (alerts, keys, song change): yes",
                                                 "Receive Channel: 1"});
    QTest::newRow("nothing") << qint64(4) << qint64(2) << false << false
                             << test::strings({"Send Midi data (keys or song change): no",
                                               "Receive Midi data (alerts, keys, song change): no"});
}

void TestDiagnosticsPageLogic::midiConfiguration()
{
    QFETCH(qint64, inChannel);
    QFETCH(qint64, outChannel);
    QFETCH(bool, send);
    QFETCH(bool, receive);
    QFETCH(QStringList, tail);
    // One input and two outputs, so that a mix-up of the two counts would show in the "(1 In, 2
    // Out)" text.
    m_midiDevices->plug(QStringLiteral("Pedal Board"), 1, 2);
    start([&](Settings& profile) {
        profile.midi = true;
        profile.midiInPort = QStringLiteral("Pedal Board");
        profile.midiInChannel = inChannel;
        profile.midiOutChannel = outChannel;
        profile.midiOutPC = send;
        profile.midiInAlerts = receive;
    });
    const QStringList head = test::strings({"MIDI function activated", "Available MIDI interfaces:",
                                            " • Pedal Board (1 In, 2 Out)", "\n",
                                            "Selected MIDI interface: \n • Pedal Board"});
    QCOMPARE(run(&DiagnosticsPageManager::checkMidiConfig), head + tail);
}

void TestDiagnosticsPageLogic::midiConfigurationSaysWhyThereIsNoMidi()
{
    // Registering under the same name replaces the fake from init(). The pointer to that fake is
    // cleared below, because the fake may be gone.
    m_platform->registry.registerService(QString::fromLatin1(platform_names::kMidiDevices),
                                         std::make_unique<MissingMidiSystem>());
    m_midiDevices = nullptr;
    start();
    const QStringList lines = run(&DiagnosticsPageManager::checkMidiConfig);
    // Compares the first five lines alone, since the rest is the configuration that
    // midiConfiguration() covers. The reason comes after the "none installed" line.
    QCOMPARE(lines.mid(0, 5),
             test::strings({"MIDI function not active", "Available MIDI interfaces:", " - none installed -",
                            "MIDI is not available: no ALSA sequencer (/dev/snd/seq); no JACK server running",
                            "\n"}));
}

// None of the three songs has anything to send, so the first list names them all. The wording
// stays "1 songs" for a single one.
void TestDiagnosticsPageLogic::songCheck()
{
    start();
    QCOMPARE(run(&DiagnosticsPageManager::midiCheckSongs),
             test::strings({"\n3 songs without MidiSend.txt information", " • Alpha", " • Bravo", " • Charlie",
                            "\n1 songs without MidiReceive.txt information", " • Bravo"}));
}

// The port to watch is listed only when something is received from Cantabile. The address and the
// sending line are printed even with the connection off.
void TestDiagnosticsPageLogic::cantabileConfiguration_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("showChanges");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("receiving") << true << true
                               << test::strings({"Cantabile Connection is activated",
                                                 "Cantabile Network Address: \n • 127.0.0.1:35007",
                                                 "Send song changes: yes", "Receive commands / info from Cantabile: yes",
                                                 "Cantabile port to watch: Pedals"});
    QTest::newRow("off") << false << false
                         << test::strings({"Cantabile Connection function not active",
                                           "Cantabile Network Address: \n • 127.0.0.1:35007", "Send song changes: yes",
                                           "Receive commands / info from Cantabile: no"});
}

void TestDiagnosticsPageLogic::cantabileConfiguration()
{
    QFETCH(bool, on);
    QFETCH(bool, showChanges);
    QFETCH(QStringList, lines);
    start([&](Settings& profile) {
        profile.cantabileNetwork = on;
        profile.cantabileHost = QStringLiteral("127.0.0.1:35007");
        profile.cantabileSendPC = true;
        profile.cantabileShowChanges = showChanges;
        // Kept off so that showChanges alone decides whether the report says that commands are
        // received.
        profile.cantabileChangeSongs = false;
        profile.cantabileMidiPort = QStringLiteral("Pedals");
    });
    QCOMPARE(run(&DiagnosticsPageManager::cantabilePrintConfiguration), lines);
}

// Here the role, name and port are listed although the link is off, unlike in the profile report,
// which then stops at its "not active" line.
void TestDiagnosticsPageLogic::connectConfiguration()
{
    start([](Settings& profile) {
        profile.tavrineConnect = false;
        profile.connectRole = QStringLiteral("slave");
        profile.connectServerName = QStringLiteral("Stage");
        profile.connectServerPort = 3000;
    });
    QCOMPARE(run(&DiagnosticsPageManager::tlListConfiguration),
             test::strings({"TL Connect function not active", "Role of this device: slave", "Master network name: Stage",
                            "Master network port: 3000"}));
}

// Opening shows the hint texts; the profile report waits for firstFrameShown(). The MIDI tab
// starts empty because its configuration is printed when the tab is first selected.
void TestDiagnosticsPageLogic::screenStartsWithItsTextsAndTitle()
{
    start();
    m_controls->open();
    QCOMPARE(m_controls->tab(), 0);
    QCOMPARE(m_controls->title(), QStringLiteral("Diagnostics - Profile"));
    QCOMPARE(m_controls->text(), QStringLiteral("press Start Diagnostics button...\n"));
    QCOMPARE(m_controls->textOf(DiagnosticsPageControls::filesTab), QStringLiteral("press List Files button to start...\n"));
    QCOMPARE(m_controls->textOf(DiagnosticsPageControls::midiTab), QString());
    QCOMPARE(m_controls->textOf(7), QString());

    // After the first frame the profile text is replaced by the report, line by line.
    m_controls->firstFrameShown();
    // The screen adds a line break after each line, so "Profile name: Default\n" from the report
    // is followed by a blank line in the text.
    QVERIFY(drive([this] { return m_controls->text().endsWith(QStringLiteral("TL Connect not active\n")); }));
    QVERIFY(m_controls->text().startsWith(QStringLiteral("Profile name: Default\n\nConnected Source: Band\n\n3 Songs\n")));

    // An invalid tab changes nothing.
    m_controls->selectTab(9);
    m_controls->selectTab(-1);
    QCOMPARE(m_controls->tab(), 0);
}

// The MIDI configuration is written on the first visit to the tab and kept afterwards. reprint()
// starts the text over, whereas the song check appends to it.
void TestDiagnosticsPageLogic::tabChangePrintsConfigurationOnceAndReprintAgain()
{
    start();
    m_controls->open();
    // Created after open(), so that it counts just the requests that the tab change causes.
    QSignalSpy top(m_controls, &DiagnosticsPageControls::scrollToTopRequested);
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    QCOMPARE(m_controls->title(), QStringLiteral("Diagnostics - MIDI"));
    QVERIFY(top.count() >= 1);
    QVERIFY(drive([this] { return m_controls->text().contains(QStringLiteral("Receive Midi data")); }));
    const QString printed = m_controls->text();
    QCOMPARE(printed.count(QStringLiteral("MIDI function not active")), 1);

    m_controls->selectTab(DiagnosticsPageControls::filesTab);
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    // Lets 250 ms pass so that an unwanted second printing would have time to appear before the
    // comparison.
    drive([] { return false; }, 50);
    QCOMPARE(m_controls->text(), printed);

    m_controls->reprint();
    drive([] { return false; }, 50);
    // An equal text shows that reprint() cleared the old one first; appending would have doubled
    // it.
    QCOMPARE(m_controls->text(), printed);
    QCOMPARE(m_controls->text().count(QStringLiteral("MIDI function not active")), 1);

    // "Check Song PCs" adds to the text.
    m_controls->checkSongPCs();
    QVERIFY(drive([this] { return m_controls->text().endsWith(QStringLiteral(" • Bravo\n")); }));
    QVERIFY(m_controls->text().startsWith(printed));
}

// Follows one listening test from connecting through receiving to leaving the tab. The profile has
// the MIDI link switched off, so the test itself has to bring up the connection and take it down
// again.
void TestDiagnosticsPageLogic::listeningTestLogsMessagesAndStopsWhenTheTabIsLeft()
{
    m_midiDevices->plug(QStringLiteral("Pedal Board"));
    start([](Settings& profile) {
        profile.midiInPort = QStringLiteral("Pedal Board");
        // Omni, so that the messages are accepted whatever channel they come on.
        profile.midiInChannel = -1;
    });
    m_controls->open();
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    QVERIFY(drive([this] { return m_controls->text().contains(QStringLiteral("Receive Midi data")); }));

    m_controls->startTest();
    // The flags are set as soon as startTest() returns, before the clock has moved. The texts
    // follow later.
    QVERIFY(m_controls->midiListening());
    QVERIFY(m_controls->testRunning());
    QVERIFY(drive([this] { return m_controls->text().endsWith(QStringLiteral("waiting for MIDI messages\n")); }));
    QVERIFY(m_controls->text().contains(
        QStringLiteral("\nStarting MIDI listening\nPlease wait while I try to connect to the interface...\n")));
    QVERIFY(m_controls->text().contains(QStringLiteral(" • Midi Interface Pedal Board connected!\n")));
    QVERIFY(m_controls->text().contains(QStringLiteral("--- connected successfully\n")));

    // What arrives is written as the link logs it.
    m_midiDevices->receive(test::bytesFromHex(QStringLiteral("C0 04")));
    // C0 04 is a program change with number 4, logged as 5 because programs are shown counted from
    // 1. B0 40 7F is controller 0x40, which is logged unchanged as 64. Waiting for the second
    // message makes it certain that the first one is written as well.
    m_midiDevices->receive(test::bytesFromHex(QStringLiteral("B0 40 7F")));
    QVERIFY(drive([this] { return m_controls->text().contains(QStringLiteral(" • CC 64 received\n")); }));
    QVERIFY(m_controls->text().contains(QStringLiteral(" • Program Change 5 received\n")));
    // Starting again does nothing while it runs.
    const QString before = m_controls->text();
    m_controls->startTest();
    drive([] { return false; }, 20);
    QCOMPARE(m_controls->text(), before);

    m_controls->selectTab(DiagnosticsPageControls::cantabileTab);
    // The change of tab may take some time to complete, so the test waits for it before it looks
    // at the listening flag.
    QVERIFY(drive([this] { return m_controls->tab() == DiagnosticsPageControls::cantabileTab; }));
    QVERIFY(!m_controls->midiListening());
    // The link's own last word follows.
    QVERIFY(drive([this] {
        // The closing lines belong to the MIDI tab even though another tab is now current, hence
        // textOf() instead of text().
        return m_controls->textOf(DiagnosticsPageControls::midiTab)
            .endsWith(QStringLiteral("\nStopping MIDI listening\n • MIDI disconnected\n"));
    }));
    // The list holds one name, so the device was released exactly once.
    QCOMPARE(m_midiDevices->disconnects, QStringList{QStringLiteral("Pedal Board")});
    const MidiHelper& midi = m_services->get<MidiHelper>();
    QVERIFY(!midi.isAttached());
}

void TestDiagnosticsPageLogic::listeningTestGivesUpAfterTenSeconds()
{
    // No device of this name is plugged in, so the connection cannot come about.
    start([](Settings& profile) { profile.midiInPort = QStringLiteral("Not Plugged"); });
    m_controls->open();
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    m_controls->startTest();
    QVERIFY(m_controls->midiListening());
    const qint64 started = m_clock->elapsedMs();
    // 5000 steps are 25 seconds of manual time, well above the limit of 10 seconds. The next line
    // makes sure that the test did not give up early.
    QVERIFY(drive([this] { return !m_controls->midiListening(); }, 5000));
    QVERIFY(m_clock->elapsedMs() - started >= 10000);
    // The text ends with the stopping line and has no "MIDI disconnected" after it, as there was
    // no connection to close.
    QVERIFY(drive([this] { return m_controls->text().endsWith(QStringLiteral("\nStopping MIDI listening\n")); }));
    QVERIFY(m_controls->text().contains(QStringLiteral("--- failed to connect within 10 seconds\n")));
}

// copy() takes the text of the current tab as it stands, first the hint and then the report that
// replaced it.
void TestDiagnosticsPageLogic::copyPutsTheTabTextOnTheClipboard()
{
    start();
    m_controls->open();
    m_controls->selectTab(DiagnosticsPageControls::filesTab);
    QVERIFY(drive([this] { return m_controls->tab() == DiagnosticsPageControls::filesTab; }));
    QVERIFY(m_controls->copy());
    QCOMPARE(m_platform->clipboard->contents, QStringLiteral("press List Files button to start...\n"));
    m_controls->listFiles();
    QVERIFY(drive([this] { return m_controls->text().contains(QStringLiteral(" • Default.json (")); }));
    // The file name turns up before the report is complete; the extra 250 ms let the remaining
    // lines arrive.
    drive([] { return false; }, 50);
    QVERIFY(m_controls->copy());
    QCOMPARE(m_platform->clipboard->contents, m_controls->text());
    QVERIFY(m_platform->clipboard->contents.startsWith(QStringLiteral("Tavrine application documents directory:\n")));

    // Without a clipboard service nothing is copied, and nothing breaks.
    m_platform->registry.registerService(QString::fromLatin1(platform_names::kClipboard), nullptr);
    // The null service is registered after the page was opened, so this also shows that copy()
    // looks the clipboard up when it is called.
    QVERIFY(!m_controls->copy());
}

// Leaving the page has to end the listening test just as a change of tab does, and the closing
// lines must still reach the text.
void TestDiagnosticsPageLogic::leavingStopsEveryRunningTest()
{
    m_midiDevices->plug(QStringLiteral("Pedal Board"));
    start([](Settings& profile) { profile.midiInPort = QStringLiteral("Pedal Board"); });
    m_controls->open();
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    m_controls->startTest();
    QVERIFY(drive([this] { return m_controls->text().endsWith(QStringLiteral("waiting for MIDI messages\n")); }));
    // The test pressed while the configuration was still being written starts after it.
    QVERIFY2(m_controls->text().startsWith(QStringLiteral(
                 "MIDI function not active\nAvailable MIDI interfaces:\n • Pedal Board (1 In, 1 Out)\n\n\n")),
             qPrintable(m_controls->text()));
    // Set up before leave(), so that the signal is caught even if it is sent during the call.
    QSignalSpy closed(m_controls, &DiagnosticsPageControls::closed);
    m_controls->leave();
    // The page closes first. The disconnect line may come later, which is why the text is waited
    // for separately below.
    QVERIFY(drive([&closed] { return closed.count() == 1; }));
    QVERIFY(!m_controls->midiListening());
    QVERIFY2(drive([this] { return m_controls->text().endsWith(QStringLiteral("\nStopping MIDI listening\n • MIDI disconnected\n")); }), qPrintable(m_controls->text()));
    QVERIFY(!m_services->get<MidiHelper>().isAttached());
}

// With 600 extra songs the check writes two headings, 603 songs without send information and 601
// without receive information, 1206 lines in all. One text change per line would far exceed the
// allowed number of frames.
void TestDiagnosticsPageLogic::longReportIsWrittenOncePerFrame()
{
    m_extraSongs = 600;
    start();
    m_controls->open();
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    QVERIFY(drive([this] { return m_controls->text().contains(QStringLiteral("Receive Midi data")); }));
    // Gives the configuration 100 ms to settle, so that its last text changes are not counted by
    // the spy.
    drive([] { return false; }, 20);
    QSignalSpy changes(m_controls, &DiagnosticsPageControls::textChanged);
    const qint64 started = m_clock->elapsedMs();
    m_controls->checkSongPCs();
    QVERIFY(drive([this] { return m_controls->text().endsWith(QStringLiteral(" • Song 0599\n")); }));
    // Each of the 600 extra songs is listed twice, once per list. The pattern leaves out the three
    // songs of the basic library.
    QCOMPARE(m_controls->text().count(QStringLiteral(" • Song 0")), 1200); // no send, no receive
    // The text is laid out again at most once per frame, not once per line.
    const qint64 frames = (m_clock->elapsedMs() - started) / kFrameMs + 1;
    // The frame count rounds up: 100 ms are 100 / 16 = 6 whole frames, plus 1 for the one begun,
    // so 7 changes would be allowed.
    QVERIFY2(changes.count() <= frames, qPrintable(QStringLiteral("%1 changes in %2 frames").arg(changes.count()).arg(frames)));
}

// Uses the same long report, but leaves while it is still being written. What remains of it is run
// out by cleanup().
void TestDiagnosticsPageLogic::leavingDoesNotWaitForAReport()
{
    m_extraSongs = 600;
    start();
    m_controls->open();
    m_controls->selectTab(DiagnosticsPageControls::midiTab);
    QVERIFY(drive([this] { return m_controls->text().contains(QStringLiteral("Receive Midi data")); }));
    m_controls->checkSongPCs();
    // Two steps are 10 ms, less than one frame, so the report has been started but is far from its
    // end.
    drive([] { return false; }, 2);
    QSignalSpy closed(m_controls, &DiagnosticsPageControls::closed);
    // Time is measured from the call of leave(). The page has three frames, 48 ms, to close, while
    // the 200 steps below are merely the point at which waiting stops.
    const qint64 left = m_clock->elapsedMs();
    m_controls->leave();
    QVERIFY(drive([&closed] { return closed.count() == 1; }, 200));
    // Closed within a few frames, not after the report's 1,200 lines.
    QVERIFY2(m_clock->elapsedMs() - left <= 3 * kFrameMs,
             qPrintable(QString::number(m_clock->elapsedMs() - left)));
}

// As the class with Q_OBJECT is declared in this source file, its generated code is included here,
// after the declaration it refers to.
TAVRINE_TEST_GUILESS_MAIN(TestDiagnosticsPageLogic)
#include "tst_diagnostics_page_logic.moc"
