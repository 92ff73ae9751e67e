/*
 * Drives the settings screens through SettingsPageManager and its entry models, with fakes in
 * place of the platform, the MIDI devices and the clock. An edit made with setValue() or choose()
 * first lands in the profile's settingsCache; leave() carries it into the running Settings and
 * writes the profile file and the preferences. The tests therefore read the cache for a fresh
 * edit, and the settings or the file once leave() has run. Tests that need services call start()
 * first, optionally with a change to the profile; the validator and table tests work on static
 * data alone.
 */
#include "core/app/service_registry.h"
#include "core/links/midi_helper.h"
#include "core/profile/settings.h"
#include "core/screens/settings_entries.h"
#include "core/screens/settings_page_logic.h"
#include "core/state/global_data_manager.h"
#include "support/fake_link_services.h"
#include "support/fake_midi_devices.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QSet>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace tavrine;

// Qt Test runs init() and cleanup() around each test function, and around each row of a
// data-driven one, so no row sees the services of the row before. A slot ending in _data fills the
// table for the slot of the same name.
class TestSettingsPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void validateMidiCommand_data();
    void validateMidiCommand();
    void validatePort_data();
    void validatePort();
    void tableHoldsEveryKeyOnce();
    void mainScreenOrder();
    void colorCorrection_data();
    void colorCorrection();
    void sliderStaysInRange_data();
    void sliderStaysInRange();
    void midiCommandRefusedIsNotStored();
    void cantabileAddressWithoutScheme_data();
    void cantabileAddressWithoutScheme();
    void duplicateBindingsShownBesideBoth();
    void leavingSavesProfileAndPreferences();
    void failedSaveIsReportedAndFileKept();
    void switchingProfileSavesThenLoads();
    void midiDevicesAfterFirstFrame();
    void learnKey();
    void learnTimesOutAndCancels();
    void learnMidiFromInterface();

private:
    // adjust changes the profile before the services start, so a test can begin with values that
    // are already stored rather than edited.
    void start(const std::function<void(Settings&)>& adjust = {});
    SettingsEntryModel& screen(const char* id);
    int row(const char* screenId, const char* key);

    // Declared before m_services, so that it is destroyed after the services even without
    // cleanup().
    std::unique_ptr<test::FakePlatform> m_platform;
    test::FakeMidiDevices* m_midiDevices = nullptr;
    std::unique_ptr<ServiceRegistry> m_services;
    // The raw pointers to the clock, the globals and the settings manager own nothing. They are
    // set by start() and valid until cleanup() drops the services.
    test::ManualClock* m_clock = nullptr;
    GlobalDataManager* m_globals = nullptr;
    SettingsPageManager* m_settings = nullptr;
    // Each text passed to the alert callback, in order, so tests can check both the wording and
    // the number of alerts.
    QStringList m_alerts;
};

void TestSettingsPageLogic::init()
{
    m_platform = std::make_unique<test::FakePlatform>();
    m_midiDevices = &test::registerFakeLinkServices(*m_platform);
    // The test object lives for the whole run, so alerts of an earlier test would otherwise still
    // be counted.
    m_alerts.clear();
}

void TestSettingsPageLogic::cleanup()
{
    // The services run on the platform, so they have to be gone before it is.
    m_services.reset();
    m_platform.reset();
}

// Builds the library, starts the services on it and opens the settings. The fixture is a local
// that ends with this method; only the services and the platform remain for the test.
void TestSettingsPageLogic::start(const std::function<void(Settings&)>& adjust)
{
    test::LibraryFixture library(*m_platform);
    library.addSong({QStringLiteral("Alpha"), QByteArray("{title: Alpha}\n")});
    // This setlist is the one mainScreenOrder() expects among the initial views.
    library.addSetlist(QStringLiteral("Gig"), {});
    // The default argument is an empty std::function, which tests as false.
    if (adjust)
        adjust(library.profile);
    auto clock = std::make_unique<test::ManualClock>();
    // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
    m_clock = clock.get();
    m_services = library.start(std::move(clock));
    m_globals = &m_services->get<GlobalDataManager>();
    m_settings = &m_services->get<SettingsPageManager>();
    // Set before open(), so that an alert raised while opening is collected too.
    m_settings->setAlert([this](const QString& text) { m_alerts << text; });
    m_settings->open();
}

SettingsEntryModel& TestSettingsPageLogic::screen(const char* id)
{
    SettingsEntryModel* model = m_settings->screen(QString::fromLatin1(id));
    // An unknown screen id stops a debug build here, before the null pointer is dereferenced.
    Q_ASSERT(model);
    return *model;
}

// Tests find rows by key, so moving an entry within a screen does not break them; the order of the
// main screen is checked by mainScreenOrder() alone.
int TestSettingsPageLogic::row(const char* screenId, const char* key)
{
    return screen(screenId).rowOfKey(QString::fromLatin1(key));
}

void TestSettingsPageLogic::validateMidiCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Letters may be in either case and the space is optional. Notes run from C-1 to G9: with C4
    // as 60, C-1 is 60 - 5 * 12 = 0 and G9 is 60 + 5 * 12 + 7 = 127.
    const char* const accepted[] = {"", "n c#4", "N60", "cc 7", "CC127", "N G9", "N C-1", "n 0", "N A#3"};
    // Just past the limits, G#9 would be 128 and A9 129. E and B take no sharp, H is no note name,
    // and a space is accepted only as a single one after the N or CC.
    const char* const refused[] = {"N 128", "CC 128", "N C#10", "N E#4", "N G#9", "N C -1", "NOTE 5", "N A9",
                                   "N B#2", "x", "N", "CC", " N60", "N  60", "N H4", "CC -1"};
    // The text itself names the row; the empty text gets a readable name instead.
    for (const char* text : accepted)
        QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text) << true;
    for (const char* text : refused)
        QTest::newRow(text) << QString::fromLatin1(text) << false;
}

void TestSettingsPageLogic::validateMidiCommand()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // A validator returns the message to show, and an empty string means accepted. setValue(),
    // choose() and leave() report in the same way.
    QCOMPARE(SettingsPageManager::validateMidiCommand(text),
             accepted ? QString() : QStringLiteral("Not a valid MIDI command"));
}

void TestSettingsPageLogic::validatePort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Both ends of the range, 0 and 65535, are accepted. Unlike a MIDI command, a port may not be
    // empty.
    QTest::newRow("0") << "0" << true;
    QTest::newRow("3000") << "3000" << true;
    QTest::newRow("65535") << "65535" << true;
    QTest::newRow("abc") << "abc" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("above a port") << "70000" << false;
}

void TestSettingsPageLogic::validatePort()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(SettingsPageManager::validatePort(text),
             accepted ? QString() : QStringLiteral("you need to enter a valid port number"));
}

void TestSettingsPageLogic::tableHoldsEveryKeyOnce()
{
    // Every bound key is a profile key or one of the screen's own; only the one switch that
    // stands on three sub-screens appears more than once.
    const QStringList profileKeys = settingsKeys();
    // Keys that leave() writes to the preferences rather than the profile. The name can differ
    // there: promptforProfile is stored as selectProfileOnStart.
    const QSet<QString> ownKeys{"promptforProfile", "autoCloseSync", "startupSyncBehavior", "selectedProfile"};
    QHash<QString, int> seen;
    for (const SettingsScreen& screen : settingsScreens()) {
        for (const SettingsEntry& entry : screen.entries) {
            // Entries without a key bind to no setting; counted, they would all fall under the one
            // empty key.
            if (entry.key.isEmpty())
                continue;
            QVERIFY2(profileKeys.contains(entry.key) || ownKeys.contains(entry.key), qPrintable(entry.key));
            ++seen[entry.key];
        }
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QCOMPARE(it.value(), it.key() == QLatin1String("midiChangeToAllOnPC") ? 3 : 1);
    // Every link to a sub-screen leads to one that exists.
    for (const SettingsEntry& entry : settingsScreens().front().entries) {
        // The main screen comes first in the table. The targets "profiles" and "sources" are
        // exempt from the lookup among the settings screens.
        if (entry.kind == EntryKind::link && entry.target != QLatin1String("profiles")
            && entry.target != QLatin1String("sources"))
            QVERIFY2(findSettingsScreen(entry.target), qPrintable(entry.target));
    }
    // Fixed totals: adding or removing a key binding or a palette colour means changing these
    // numbers too.
    QCOMPARE(keyBindingValues().size(), 37);
    QCOMPARE(colorPalette().size(), 20);
}

void TestSettingsPageLogic::mainScreenOrder()
{
    start();
    SettingsEntryModel& main = screen("main");
    QStringList labels;
    for (int i = 0; i < main.rowCount(); ++i)
        labels << main.data(main.index(i), SettingsEntryModel::LabelRole).toString();
    // Section headings are rows of the model like the settings, so they stand in this list. A new,
    // moved or renamed main screen entry has to be changed here as well.
    QCOMPARE(labels, (QStringList{"Profiles", "Selected Profile", "Select Profile on Startup", "Manage Profiles", "Display",
                                  "List Display", "Song Display", "Colors (dark mode)", "Colors (light mode)",
                                  "Desktop Display", "control", "Keyboard", "TL Connect", "Cantabile Connection", "MIDI",
                                  "Song Files", "Source Path", "Manage Sources", "Sync on Startup",
                                  "Automatically close successful Sync"}));
    QCOMPARE(main.title(), QStringLiteral("Tavrine settings"));
    QCOMPARE(screen("keyboard").title(), QStringLiteral("Keyboard settings"));
    // The source list shows the profile's source by name; views list the setlist.
    const QModelIndex source = main.index(row("main", "source"));
    QCOMPARE(main.data(source, SettingsEntryModel::ValueTextRole).toString(), QStringLiteral("Band"));
    const QVariantList views = screen("listDisplay").data(screen("listDisplay").index(row("listDisplay", "initialView")),
                                                          SettingsEntryModel::ChoicesRole).toList();
    // The library has one setlist, which comes second of the two choices. Its value carries the
    // prefix "setlist:", while the label shows a symbol before the name.
    QCOMPARE(views.size(), 2);
    QCOMPARE(views[1].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("setlist:Gig"));
    QCOMPARE(views[1].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("\u2630 Gig"));
}

void TestSettingsPageLogic::colorCorrection_data()
{
    QTest::addColumn<QString>("screenId");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("picked");
    // An empty text here means the pick is refused and the cache keeps its earlier value.
    QTest::addColumn<QString>("stored");
    // Dark grey becomes pure black only as the background of the dark colours, and the next row's
    // light grey becomes white only as that of the light ones. The two rows after them check that
    // text and the opposite background stay as picked.
    QTest::newRow("dark grey background") << "colorsDark" << "backgroundColor" << "#ff212121" << "#ff000000";
    QTest::newRow("light grey background") << "colorsLight" << "dmBackgroundColor" << "#FFFAFAFA" << "#ffffffff";
    QTest::newRow("dark grey text stays") << "colorsDark" << "textColor" << "#ff212121" << "#ff212121";
    QTest::newRow("light grey on dark stays") << "colorsDark" << "backgroundColor" << "#fffafafa" << "#fffafafa";
    // Six digits get an opaque alpha in front and the result is lower case: #2196F3 is stored as
    // #ff2196f3.
    QTest::newRow("six digits") << "colorsLight" << "dmCcColor3" << "#2196F3" << "#ff2196f3";
    QTest::newRow("not a colour") << "colorsDark" << "chordColor" << "#12" << "";
}

void TestSettingsPageLogic::colorCorrection()
{
    QFETCH(QString, screenId);
    QFETCH(QString, key);
    QFETCH(QString, picked);
    QFETCH(QString, stored);
    start();
    SettingsEntryModel& model = screen(qPrintable(screenId));
    const int at = model.rowOfKey(key);
    QVERIFY(at >= 0);
    // Read before the edit, since a refused colour must leave exactly this value.
    const QString before = m_globals->profiles().settingsCache.getValue(key, QString()).toString();
    const QString message = model.setValue(at, picked);
    // The message must be empty exactly when a colour is expected to be stored.
    QCOMPARE(message.isEmpty(), !stored.isEmpty());
    QCOMPARE(m_globals->profiles().settingsCache.getValue(key, QString()).toString(), stored.isEmpty() ? before : stored);
}

void TestSettingsPageLogic::sliderStaysInRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("stored"); // -1: refused
    QTest::newRow("lowest") << 10.0 << 10.0;
    QTest::newRow("highest") << 50.0 << 50.0;
    // A value inside the range but off the steps is moved to a step and accepted; only values
    // outside 10 to 50 are refused.
    QTest::newRow("between steps") << 22.4 << 20.0;
    QTest::newRow("below") << 5.0 << -1.0;
    QTest::newRow("above") << 55.0 << -1.0;
}

void TestSettingsPageLogic::sliderStaysInRange()
{
    QFETCH(double, value);
    QFETCH(double, stored);
    start();
    const int at = row("songDisplay", "scrollSpeed");
    const QString message = screen("songDisplay").setValue(at, value);
    QCOMPARE(message.isEmpty(), stored >= 0);
    // 20 is the speed held before the edit, so it must still be there after a refusal.
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("scrollSpeed"), 0.0).toDouble(), stored >= 0 ? stored : 20.0);
}

void TestSettingsPageLogic::midiCommandRefusedIsNotStored()
{
    // Settings holds a command as a number: 0x9000 plus the note, or 0xB000 plus the controller.
    // The cache holds text, so this one reads as "N C4" below.
    start([](Settings& s) { s.midiInKeyUp = 0x9000 + 60; });
    const int at = row("midi", "midiInKeyUp");
    QCOMPARE(screen("midi").setValue(at, QStringLiteral("N E#4")), QStringLiteral("Not a valid MIDI command"));
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("midiInKeyUp"), QString()).toString(), QStringLiteral("N C4"));
    QCOMPARE(screen("midi").setValue(at, QStringLiteral("cc 7")), QString());
    // Only leave() turns the cached text into the number: "cc 7" becomes 0xB000 + 7.
    QVERIFY(m_settings->leave().isEmpty());
    QCOMPARE(m_globals->profiles().settings.midiInKeyUp, 0xB000 + 7);
}

// The label says "(no http:)": the link builds "ws://" + address + "/api/socket" itself.
void TestSettingsPageLogic::cantabileAddressWithoutScheme_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("host and port") << "localhost:35007" << true;
    QTest::newRow("address") << "192.168.1.20" << true;
    // Empty is accepted, so the address can be cleared.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("http") << "http://localhost:35007" << false;
    QTest::newRow("HTTPS") << "HTTPS://studio.local" << false;
    QTest::newRow("ws") << "ws://localhost:35007" << false;
    QTest::newRow("scheme-relative") << "//localhost" << false;
    QTest::newRow("path") << "localhost:35007/api/socket" << false;
    QTest::newRow("space") << "local host" << false;
}

void TestSettingsPageLogic::cantabileAddressWithoutScheme()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Starting with an address makes a refused edit, which keeps "before:1", distinct from one
    // that cleared the field.
    start([](Settings& s) { s.cantabileHost = QStringLiteral("before:1"); });
    const int at = row("cantabile", "cantabileHost");
    QVERIFY(at >= 0);
    const QString message = screen("cantabile").setValue(at, text);
    QCOMPARE(message.isEmpty(), accepted);
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("cantabileHost"), QString()).toString(),
             accepted ? text : QStringLiteral("before:1"));
}

// One key or MIDI command for two actions: only the first would act. Both entries say so,
// and the warning goes once the binding differs.
void TestSettingsPageLogic::duplicateBindingsShownBesideBoth()
{
    // Next Song and Down share a key, while the two MIDI entries differ, so the keyboard starts
    // with a conflict and the MIDI screen without one.
    start([](Settings& s) {
        s.keyNextSong = QStringLiteral("{PGDN}");
        s.keyDown = QStringLiteral("{PGDN}");
        s.keyUp = QStringLiteral("{PGUP}");
        s.midiInKeyPausePlay = 0x9000 + 60;
        s.midiInKeyReset = 0xB000 + 7;
    });
    // Asks the model anew on each call, because an edit to one entry changes the warning on
    // others.
    const auto warning = [this](const char* screenId, const char* key) {
        SettingsEntryModel& model = screen(screenId);
        return model.data(model.index(row(screenId, key)), SettingsEntryModel::WarningRole).toString();
    };
    QCOMPARE(warning("keyboard", "keyNextSong"), QStringLiteral("Also bound to Down"));
    QCOMPARE(warning("keyboard", "keyDown"), QStringLiteral("Also bound to Next Song"));
    QCOMPARE(warning("keyboard", "keyUp"), QString());
    QCOMPARE(warning("keyboard", "keyReset"), QString()); // "- none -" twice is no conflict
    QCOMPARE(warning("midi", "midiInKeyPausePlay"), QString());

    // The same note written another way, and a third entry on the same key.
    SettingsEntryModel& midi = screen("midi");
    // The profile set note 60 as a number and this edit writes it as "N C4"; they conflict because
    // the command is compared, not the spelling.
    QCOMPARE(midi.setValue(row("midi", "midiInKeyUniversal"), QStringLiteral("N C4")), QString());
    QCOMPARE(warning("midi", "midiInKeyPausePlay"), QStringLiteral("Also bound to Universal"));
    QCOMPARE(warning("midi", "midiInKeyUniversal"), QStringLiteral("Also bound to Play/Pause"));
    // With three entries on one note, each warning names the other two. Up is listed before
    // Universal although it was bound later.
    QCOMPARE(midi.setValue(row("midi", "midiInKeyUp"), QStringLiteral("N 60")), QString());
    QCOMPARE(warning("midi", "midiInKeyPausePlay"), QStringLiteral("Also bound to Up, Universal"));
    // Output commands are what Tavrine sends: the same one twice conflicts with nothing.
    QCOMPARE(midi.setValue(row("midi", "midiOutKeyUp"), QStringLiteral("N 60")), QString());
    QCOMPARE(warning("midi", "midiOutKeyUp"), QString());

    SettingsEntryModel& keyboard = screen("keyboard");
    const int down = row("keyboard", "keyDown");
    // choose() takes a position in the list of choices, so the key's place in keyBindingValues()
    // is looked up rather than written as a number.
    QVERIFY(keyboard.choose(down, int(keyBindingValues().indexOf(QStringLiteral("{DOWN}")))).isEmpty());
    QCOMPARE(warning("keyboard", "keyNextSong"), QString());
    QCOMPARE(warning("keyboard", "keyDown"), QString());
}

void TestSettingsPageLogic::leavingSavesProfileAndPreferences()
{
    start();
    // One edit of each kind: a switch and a choice that go to the preferences, then the source and
    // a slider that go to the profile.
    screen("main").setValue(row("main", "promptforProfile"), true);
    screen("main").choose(row("main", "startupSyncBehavior"), 2);
    screen("main").choose(row("main", "source"), 0); // "- none -"
    screen("songDisplay").setValue(row("songDisplay", "textSize"), 30.0);
    QVERIFY(m_settings->leave().isEmpty());

    // Copied after leave(), then the edited fields are set by hand. If leave() had missed one, the
    // copy would still differ from the file or from the edit.
    Settings expected = m_globals->profiles().settings;
    expected.textSize = 30;
    expected.source.reset();
    const QString path = m_platform->profilesDirectory() + QStringLiteral("/Default.json");
    // Compares the whole file, so a change to any field that was not edited fails here too.
    QCOMPARE(test::readFile(path), expected.toJson());
    // With no source chosen, the library's source id is -1.
    QCOMPARE(m_globals->library().sourceId, qint64(-1));
    const QVariantMap& prefs = m_platform->preferences->values;
    QCOMPARE(prefs.value(QStringLiteral("selectedProfile")).toString(), QStringLiteral("Default"));
    QCOMPARE(prefs.value(QStringLiteral("selectProfileOnStart")).toBool(), true);
    // The third choice, at position 2, is stored as the number 2.
    QCOMPARE(prefs.value(QStringLiteral("startupSyncBehavior")).toLongLong(), qint64(2));
    QCOMPARE(prefs.value(QStringLiteral("syncOnStartup")).toBool(), false);
    QCOMPARE(prefs.value(QStringLiteral("autoCloseSync")).toBool(), false);
}

void TestSettingsPageLogic::failedSaveIsReportedAndFileKept()
{
    start();
    const QString path = m_platform->profilesDirectory() + QStringLiteral("/Default.json");
    // Read before the edit, to prove afterwards that the failed save left the file byte for byte
    // as it was.
    const QByteArray before = test::readFile(path);
    QVERIFY(!before.isEmpty());
    screen("songDisplay").setValue(row("songDisplay", "textSize"), 40.0);

    // A disk that takes no more than a few bytes per file (a file-size limit binds even root).
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the save can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    tiny.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const QString message = m_settings->leave();
    // Limit and handler are restored before the checks below: a failing check returns at once and
    // would leave the limit on for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!message.isEmpty());
    // The message is both returned by leave() and shown, and shown only once.
    QCOMPARE(m_alerts, QStringList{message});
    QCOMPARE(test::readFile(path), before);
    // The edit is kept in the running profile: the next save tries again.
    QCOMPARE(m_globals->profiles().settings.textSize, qint64(40));
}

void TestSettingsPageLogic::switchingProfileSavesThenLoads()
{
    start();
    Settings other = m_globals->createInitializedProfile();
    other.profileName = QStringLiteral("Other");
    other.textSize = 50;
    other.keyUp = QStringLiteral("K");
    QVERIFY(m_globals->createProfile(other).ok());
    // Opened again after createProfile(), so that the screen opens with both profiles in place.
    m_settings->open();
    SettingsEntryModel& main = screen("main");
    const int selected = row("main", "selectedProfile");
    QCOMPARE(main.data(main.index(selected), SettingsEntryModel::ValueTextRole).toString(), QStringLiteral("Default"));

    // Left unsaved on purpose: no leave() follows, so choosing the other profile has to save it.
    screen("songDisplay").setValue(row("songDisplay", "textSize"), 33.0);
    QVERIFY(main.choose(selected, 1).isEmpty());
    QCOMPARE(main.data(main.index(selected), SettingsEntryModel::ValueTextRole).toString(), QStringLiteral("Other"));
    QCOMPARE(m_globals->profiles().settings.profileName, QStringLiteral("Other"));
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("textSize"), 0.0).toDouble(), 50.0);
    QCOMPARE(screen("keyboard").data(screen("keyboard").index(row("keyboard", "keyUp")), SettingsEntryModel::ValueRole)
                 .toString(),
             QStringLiteral("K"));
    // The edit of the profile left behind was saved with it.
    const Result<Settings> saved = m_globals->getProfile(QStringLiteral("Default"));
    QVERIFY(saved.ok());
    QCOMPARE(saved.value().textSize, qint64(33));

    // Position 5 is past the two profiles; it is refused with a message.
    QVERIFY(main.choose(selected, 5).startsWith(QLatin1String("Not one")));
}

void TestSettingsPageLogic::midiDevicesAfterFirstFrame()
{
    // Plugged in before the start and in reverse alphabetical order, to show that the list neither
    // fills early nor keeps the order of plugging.
    m_midiDevices->plug(QStringLiteral("Zeta"));
    m_midiDevices->plug(QStringLiteral("Alpha Pad"));
    start([](Settings& s) { s.midiInPort = QStringLiteral("Gone"); });
    const auto labels = [this] {
        QStringList all;
        for (const auto& choice : m_settings->midiInterfaces())
            all << choice.second;
        return all;
    };
    // Devices are not listed until the first frame has been shown, even if they are already there.
    QCOMPARE(labels(), QStringList{"- none -"});
    m_settings->firstFrameShown();
    // The list fills some time after the call, hence the polling check. The stored port stays as a
    // marked choice although no such device exists, and the others follow by name.
    QTRY_COMPARE(labels(), (QStringList{"- none -", "Gone <disconnected>", "Alpha Pad", "Zeta"}));
}

void TestSettingsPageLogic::learnKey()
{
    start();
    QVERIFY(!m_settings->keyPressed(Qt::Key_A)); // not learning: the key is not taken
    m_settings->learnKey(QStringLiteral("keyNextSong"));
    QCOMPARE(m_settings->learningKey(), QStringLiteral("keyNextSong"));
    // While learning, even an unusable key is taken. It sets a message and learning goes on, so
    // the user can press another.
    QVERIFY(m_settings->keyPressed(Qt::Key_F5));
    QVERIFY(m_settings->learnMessage().startsWith(QLatin1String("This key cannot be used")));
    QCOMPARE(m_settings->learningKey(), QStringLiteral("keyNextSong"));
    // A usable key ends learning and is stored in the notation of the key list: Page Down becomes
    // {PGDN}.
    QVERIFY(m_settings->keyPressed(Qt::Key_PageDown));
    QCOMPARE(m_settings->learningKey(), QString());
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("keyNextSong"), QString()).toString(), QStringLiteral("{PGDN}"));
    QVERIFY(m_settings->leave().isEmpty());
    QCOMPARE(m_globals->profiles().settings.keyNextSong, QStringLiteral("{PGDN}"));
}

void TestSettingsPageLogic::learnTimesOutAndCancels()
{
    start();
    m_settings->learnKey(QStringLiteral("keyUp"));
    // Stops one millisecond short, so the two steps pin the exact moment at which learning ends.
    m_clock->advance(SettingsPageManager::kLearnTimeoutMs - 1);
    QCOMPARE(m_settings->learningKey(), QStringLiteral("keyUp"));
    m_clock->advance(1);
    QCOMPARE(m_settings->learningKey(), QString());
    QCOMPARE(m_alerts, QStringList{"Nothing was received in 8 seconds"});
    // After the timeout a key press is no longer taken, and the binding below is unchanged.
    QVERIFY(!m_settings->keyPressed(Qt::Key_B));
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("keyUp"), QString()).toString(), QStringLiteral("- none -"));

    m_settings->learnKey(QStringLiteral("keyUp"));
    m_settings->cancelLearning();
    QVERIFY(!m_settings->keyPressed(Qt::Key_B));
    // Cancelling must stop the timer too, or it would later report a timeout for learning already
    // given up. The alert count below stays at the one from the first attempt.
    QCOMPARE(m_clock->activeTimerCount(), 0);
    QCOMPARE(m_alerts.size(), 1);
}

void TestSettingsPageLogic::learnMidiFromInterface()
{
    start();
    // No input device is chosen yet, so learning does not begin and the user is told why.
    m_settings->learnMidi(QStringLiteral("midiInKeyDown"));
    QCOMPARE(m_alerts, QStringList{"Choose a MIDI device first"});
    QCOMPARE(m_settings->learningKey(), QString());

    m_midiDevices->plug(QStringLiteral("Pedal"));
    m_settings->firstFrameShown();
    // The device list fills after firstFrameShown() returns, so the test waits for the second
    // entry before choosing position 1, the pedal.
    QTRY_COMPARE(m_settings->midiInterfaces().size(), 2);
    QVERIFY(screen("midi").choose(row("midi", "midiInPort"), 1).isEmpty());
    screen("midi").choose(row("midi", "midiInChannel"), 3); // channel 3
    m_settings->learnMidi(QStringLiteral("midiInKeyDown"));
    QCOMPARE(m_settings->learningKey(), QStringLiteral("midiInKeyDown"));
    MidiHelper& midi = m_services->get<MidiHelper>();
    QVERIFY(midi.interfaceConnected());
    // The low half of the first byte is the channel counted from 0: 0x91 is a note on channel 2,
    // while the next message, 0xB2, is a controller on channel 3. Its number 0x40 is 64, hence "CC
    // 64" below.
    m_midiDevices->receive(QByteArray::fromHex("913C64")); // another channel: not taken
    m_midiDevices->receive(QByteArray::fromHex("B24040"));
    // The message is handled some time after receive(), so the end of learning is polled for.
    QTRY_COMPARE(m_settings->learningKey(), QString());
    QCOMPARE(m_globals->profiles().settingsCache.getValue(QStringLiteral("midiInKeyDown"), QString()).toString(), QStringLiteral("CC 64"));
    // Learning opened the interface, and it is closed again once the command has been received.
    QVERIFY(!midi.interfaceConnected());
}

// Q_OBJECT is used in a .cpp file, so the generated .moc file has to be included here, after the
// class.
TAVRINE_TEST_GUILESS_MAIN(TestSettingsPageLogic)
#include "tst_settings_page_logic.moc"
