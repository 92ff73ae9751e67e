/*
 * Starts the services on a fake platform and checks the state, files and window that result. A
 * test usually puts preferences, profiles or library files in place, builds a ServiceRegistry over
 * the platform's registry, calls prepareStartup, and then reads the outcome from the
 * GlobalDataManager, the disk or the fake window. The stored data must be there before
 * prepareStartup runs, since that call acts on it. Each test makes its own platform and declares
 * it before the registry, so that the platform outlives the services. The one piece of state
 * outside the tests is g_logged, which a single test lends to the message handler.
 */
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/platform/platform_services.h"
#include "core/perform/song_page_logic.h"
#include "core/profile/profile_directory.h"
#include "core/state/global_data_manager.h"
#include "core/state/preferences_manager.h"
#include "core/state/theme_provider.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace tavrine;

namespace {

// Messages that reach the log, as a plain run shows them.
QStringList* g_logged = nullptr;
// A Qt message handler is a plain function with no room for a context pointer, so the list is
// reached through g_logged. While that is null, messages are dropped.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_logged)
        *g_logged << text;
}

// Saves a profile as an earlier run would have left it; without a source the profile names no
// library. A failed QVERIFY here marks the running test as failed but returns only from this
// helper.
void writeProfile(const test::FakePlatform& platform, const QString& name, std::optional<qint64> source = {})
{
    Settings profile;
    profile.profileName = name;
    profile.source = source;
    QVERIFY(ProfileDirectory(platform.profilesDirectory()).saveToFile(profile).ok());
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStart();
    void largeScreenDefaultProfile_data();
    void largeScreenDefaultProfile();
    void startupSyncBehavior_data();
    void startupSyncBehavior();
    void selectedProfileFallback_data();
    void selectedProfileFallback();
    void unreadableProfileIsReportedAndKept();
    void deletedSourceIsClearedFromProfile();
    void damagedLibraryLeavesProfileAlone_data();
    void damagedLibraryLeavesProfileAlone();
    void storedGeometryAndAlwaysOnTop();
    void registryCreatesEachServiceOnce();
    void themeToggleMirrorsDarkMode();
    void plainStartLogsNothing();
};

void TestStartup::firstStart()
{
    // Nothing is stored on this platform: no preferences, no profiles and no library. Startup has
    // to create everything the checks below look at.
    test::FakePlatform platform;
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    const GlobalDataManager& globals = services.get<GlobalDataManager>();

    QCOMPARE(globals.profiles().profileNames, QStringList{QStringLiteral("Default")});
    QCOMPARE(globals.profiles().currentProfileName, QStringLiteral("Default"));
    // The diagonal is 1000 pixels, and 1000 / 160 = 6.25 stays below the limit of 7 from which the
    // larger defaults apply.
    QCOMPARE(globals.profiles().settings.textSize, qint64(18)); // 600 x 800 is a small screen
    QCOMPARE(globals.profiles().settings.pictureSize, qint64(50));
    // Missing files are normal on a first start and are not reported as problems.
    QVERIFY(globals.startup().startupProblems.isEmpty());
    QVERIFY(globals.startup().showWelcome);
    QCOMPARE(globals.startup().startupSyncBehavior, qint64(0));
    QCOMPARE(globals.startup().versionText, QStringLiteral("3.0 b12"));
    QVERIFY(globals.windowState().darkMode);

    // The file on disk must match a freshly made default profile byte for byte, so the settings in
    // memory and those saved cannot drift apart.
    Settings expected = globals.createInitializedProfile();
    QCOMPARE(test::readFile(platform.profilesDirectory() + QStringLiteral("/Default.json")), expected.toJson());
    // The empty lists are written out at once, so the next start finds valid files.
    QCOMPARE(test::readFile(platform.storeDirectory() + QStringLiteral("/sources.json")), QByteArray("[]"));
    QCOMPARE(test::readFile(platform.storeDirectory() + QStringLiteral("/books.json")), QByteArray("[]"));

    QVERIFY(platform.window->initialized);
    QCOMPARE(platform.window->pos, QPoint(10, 10));
    QCOMPARE(platform.window->sz, QSize(600, 800));
    QCOMPARE(platform.window->minimum, QSize(400, 600));
    // Startup gave the window a minimum of 400 x 600. Asking for a width of 100 therefore yields
    // 400, while the height of 900 is above the limit and stays.
    platform.window->setSize(QSize(100, 900));
    QCOMPARE(platform.window->sz, QSize(400, 900));
    QVERIFY(!platform.window->alwaysOnTop);
}

// The rows sit on both sides of the limit, a diagonal of 7 units of 160 logical pixels, at which a
// new profile gets larger text, pictures and bars.
void TestStartup::largeScreenDefaultProfile_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<qint64>("textSize");
    QTest::addColumn<qint64>("pictureSize");
    QTest::addColumn<qint64>("barSize");
    // 672 x 896 logical pixels is a diagonal of exactly 1120 = 7 x 160.
    QTest::newRow("exactly 7") << QSize(672, 896) << 1.0 << qint64(28) << qint64(100) << qint64(2);
    // One pixel narrower gives a diagonal of about 1119.4, or 6.996 units, so the comparison must
    // not round.
    QTest::newRow("just under 7") << QSize(671, 896) << 1.0 << qint64(18) << qint64(50) << qint64(1);
    // Divided by the ratio of 2 this is 672 x 896 again, exactly 7 units. Taken as raw pixels it
    // would come to 14.
    QTest::newRow("device pixels count at their ratio") << QSize(1344, 1792) << 2.0 << qint64(28) << qint64(100) << qint64(2);
}

void TestStartup::largeScreenDefaultProfile()
{
    QFETCH(QSize, pixels);
    QFETCH(double, ratio);
    QFETCH(qint64, textSize);
    QFETCH(qint64, pictureSize);
    QFETCH(qint64, barSize);
    test::FakePlatform platform;
    // The screen has to be set before prepareStartup, which picks the sizes while it creates the
    // default profile.
    platform.screen->size = pixels;
    platform.screen->ratio = ratio;
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    const Settings& s = services.get<GlobalDataManager>().profiles().settings;
    QCOMPARE(s.textSize, textSize);
    QCOMPARE(s.pictureSize, pictureSize);
    QCOMPARE(s.headerSize, barSize);
    QCOMPARE(s.footerSize, barSize);
}

// Covers the move from the older true/false preference to the newer number. An invalid QVariant
// stands for a key that is not stored.
void TestStartup::startupSyncBehavior_data()
{
    QTest::addColumn<QVariant>("older");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("behavior");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::newRow("older true converts to 1") << QVariant(true) << QVariant() << qint64(1) << QVariant(qint64(1));
    QTest::newRow("older false converts to 0") << QVariant(false) << QVariant() << qint64(0) << QVariant(qint64(0));
    // Settings kept in an INI file come back as text, so the word "true" has to convert just as
    // the boolean does.
    QTest::newRow("older as INI text") << QVariant(QStringLiteral("true")) << QVariant() << qint64(1) << QVariant(qint64(1));
    // The stored 2 stays as it was, an int, whereas a converted value is written as a qint64. The
    // older true would have given 1.
    QTest::newRow("both: the newer wins") << QVariant(true) << QVariant(2) << qint64(2) << QVariant(2);
    // With nothing to convert, 0 is used but not written back, so the preference stays absent.
    QTest::newRow("neither") << QVariant() << QVariant() << qint64(0) << QVariant();
}

void TestStartup::startupSyncBehavior()
{
    QFETCH(QVariant, older);
    QFETCH(QVariant, stored);
    QFETCH(qint64, behavior);
    QFETCH(QVariant, storedAfter);
    test::FakePlatform platform;
    // Inserting an invalid value would still create the key, and the test could no longer tell a
    // missing preference from an empty one.
    if (older.isValid())
        platform.preferences->values.insert(QStringLiteral("syncOnStartup"), older);
    if (stored.isValid())
        platform.preferences->values.insert(QStringLiteral("startupSyncBehavior"), stored);
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    QCOMPARE(services.get<GlobalDataManager>().startup().startupSyncBehavior, behavior);
    // The converted number is stored under the new key, so a later start finds it there and the
    // older preference no longer decides.
    QCOMPARE(platform.preferences->values.value(QStringLiteral("startupSyncBehavior")), storedAfter);
    QCOMPARE(platform.preferences->values.value(QStringLiteral("syncOnStartup")), older); // left in place
}

void TestStartup::selectedProfileFallback_data()
{
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("stored one exists") << QStringList{"Band", "Default", "Solo"} << "Solo" << "Solo";
    QTest::newRow("gone: Default") << QStringList{"Band", "Default", "Solo"} << "Live" << "Default";
    // Band is expected though Solo is written first: without a Default, the first name in sorted
    // order is taken.
    QTest::newRow("gone, no Default: first") << QStringList{"Solo", "Band"} << "Live" << "Band";
    // A null string means that the preference is left out altogether, and the same fallback
    // applies.
    QTest::newRow("none stored") << QStringList{"Solo", "Band"} << QString() << "Band";
}

void TestStartup::selectedProfileFallback()
{
    QFETCH(QStringList, profiles);
    QFETCH(QString, selected);
    QFETCH(QString, loaded);
    test::FakePlatform platform;
    for (const QString& name : profiles)
        writeProfile(platform, name);
    if (!selected.isNull())
        platform.preferences->values.insert(QStringLiteral("selectedProfile"), selected);
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    const GlobalDataManager& globals = services.get<GlobalDataManager>();
    QCOMPARE(globals.profiles().currentProfileName, loaded);
    QCOMPARE(globals.profiles().settings.profileName, loaded);
    // Default is created only when there is no profile at all; a fallback to an existing one
    // leaves the set as it was.
    QCOMPARE(globals.profiles().profileNames.size(), profiles.size()); // no "Default" added
}

void TestStartup::unreadableProfileIsReportedAndKept()
{
    test::FakePlatform platform;
    // A readable profile has to exist as well, so that startup has something to fall back to.
    writeProfile(platform, QStringLiteral("Band"));
    const QString broken = platform.profilesDirectory() + QStringLiteral("/Live.json");
    // This is valid JSON, but textSize holds text where a number belongs, so the profile is
    // refused by its content and not by its syntax.
    test::writeFile(broken, "{\"textSize\": \"big\"}");
    platform.preferences->values.insert(QStringLiteral("selectedProfile"), QStringLiteral("Live"));

    // A terminal or a diagnostics report shows it, as it shows a damaged library file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(broken)));
    // The expected warning is registered before this start because the message appears during it;
    // if it did not appear, the test would fail. The path is escaped there so that its dots match
    // literally.
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    GlobalDataManager& globals = services.get<GlobalDataManager>();
    QCOMPARE(globals.profiles().currentProfileName, QStringLiteral("Band"));
    // The same problem is kept for the user as well as logged, and it names the file so that the
    // user can find it.
    QCOMPARE(globals.startup().startupProblems.size(), qsizetype(1));
    QVERIFY(globals.startup().startupProblems.first().contains(broken));

    // The broken file still holds the name Live. Creating a profile of that name has to fail, or
    // the user's settings would be overwritten before they could be mended.
    Settings overwrite;
    overwrite.profileName = QStringLiteral("Live");
    QVERIFY(!globals.createProfile(overwrite).ok());
    QCOMPARE(test::readFile(broken), QByteArray("{\"textSize\": \"big\"}"));
}

void TestStartup::deletedSourceIsClearedFromProfile()
{
    test::FakePlatform platform;
    test::writeFile(platform.storeDirectory() + QStringLiteral("/sources.json"),
                    R"([{"id":1,"name":"Band","localFolder":"Band","dropboxFolder":"/music/band"}])");
    test::writeFile(platform.storeDirectory() + QStringLiteral("/songs.json"),
                    R"([{"id":1,"sourceID":1,"title":"Song","fileName":"Song.txt"}])");
    // Source 7 is not in sources.json, which lists only source 1. Default therefore points at a
    // source that is gone, while Good points at one that exists.
    writeProfile(platform, QStringLiteral("Default"), 7);
    writeProfile(platform, QStringLiteral("Good"), 1);

    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    GlobalDataManager& globals = services.get<GlobalDataManager>();
    // -1 means that no source is chosen, so the song list is empty even though the library itself
    // holds a song.
    QCOMPARE(globals.library().sourceId, qint64(-1));
    QVERIFY(globals.library().currentList.items.isEmpty());
    // Read afresh from disk: the source must be gone from the saved file, not just from the
    // settings in memory.
    const Result<Settings> saved = ProfileDirectory(platform.profilesDirectory()).fromFile(QStringLiteral("Default"));
    QVERIFY(saved.ok());
    QVERIFY(!saved->source.has_value());

    QVERIFY(globals.loadProfileWithSource(QStringLiteral("Good")).ok());
    // Loading the profile selects its source; this call then brings the name, folder and song list
    // into line with it.
    globals.updateContent(true);
    QCOMPARE(globals.library().sourceName, QStringLiteral("Band"));
    // The folder comes from dropboxFolder in the source record, not from localFolder, which is
    // just "Band".
    QCOMPARE(globals.library().sourceFolder, QStringLiteral("/music/band"));
    QCOMPARE(globals.library().currentList.items.size(), qsizetype(1));
}

// A library that cannot be read says nothing about the sources: the profile keeps its own, so
// that the library is back once the user has mended the file.
void TestStartup::damagedLibraryLeavesProfileAlone_data()
{
    // Each row damages the library in a different way, but the test expects the same of all four:
    // one reported problem, an empty list and an untouched profile.
    QTest::addColumn<QString>("damage");
    QTest::newRow("songs.json not JSON") << "songs";
    QTest::newRow("sources.json truncated") << "sources";
    QTest::newRow("sources.json a folder") << "folder";
    QTest::newRow("sources.json a link loop") << "loop";
}

void TestStartup::damagedLibraryLeavesProfileAlone()
{
    QFETCH(QString, damage);
    test::FakePlatform platform;
    const QString sourcesPath = platform.storeDirectory() + QStringLiteral("/sources.json");
    const QString songsPath = platform.storeDirectory() + QStringLiteral("/songs.json");
    const QByteArray sources = R"([{"id":1,"name":"Band","localFolder":"Band","dropboxFolder":"/music/band"}])";
    const QByteArray songs = R"([{"id":1,"sourceID":1,"title":"Song","fileName":"Song.txt"}])";
    test::writeFile(sourcesPath, sources);
    test::writeFile(songsPath, songs);
    writeProfile(platform, QStringLiteral("Default"), 1);
    const QString profilePath = platform.profilesDirectory() + QStringLiteral("/Default.json");
    // Kept so that the check after the damaged start can show that the profile was not rewritten
    // at all, not even with equal settings.
    const QByteArray profileBytes = test::readFile(profilePath);

    if (damage == QLatin1String("songs")) {
        // The first 20 bytes end right after the key "sourceID" and its colon, so the JSON breaks
        // off before the value.
        test::writeFile(songsPath, songs.left(20));
    } else if (damage == QLatin1String("sources")) {
        // Here the cut falls inside the name, after "Ban", which leaves a string that is never
        // closed.
        test::writeFile(sourcesPath, sources.left(20));
    } else {
        // The path has to be free first: neither a folder nor a link can be created where a file
        // still stands. The link made for the last case points to itself, so opening it can never
        // reach a file.
        QFile::remove(sourcesPath);
        if (damage == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(sourcesPath));
        else
            QVERIFY(QFile::link(sourcesPath, sourcesPath));
    }
    {
        // The inner block ends the first set of services before the file is mended and a second
        // set starts on the same platform.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The library cannot be loaded")));
        ServiceRegistry services(platform.registry);
        prepareStartup(services);
        GlobalDataManager& globals = services.get<GlobalDataManager>();
        QCOMPARE(globals.startup().startupProblems.size(), qsizetype(1));
        QVERIFY(globals.library().currentList.items.isEmpty());
        // The source must survive. Clearing it, as is done for a source known to be deleted, would
        // cut the profile off from a library that is only unreadable for now.
        QCOMPARE(globals.profiles().settings.source, std::optional<qint64>(1));
        QCOMPARE(test::readFile(profilePath), profileBytes);
    }

    // The user mends the file as the banner says; the next start finds the library again.
    QFile::remove(sourcesPath);
    // QFile::remove takes away a file or a link but not a folder, so the folder case needs this
    // second call. In the other cases there is no folder left and it does nothing.
    QDir(sourcesPath).removeRecursively();
    test::writeFile(sourcesPath, sources);
    test::writeFile(songsPath, songs);
    // A new registry on the same platform stands for the next start of the program, with the same
    // profile still on disk.
    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    GlobalDataManager& globals = services.get<GlobalDataManager>();
    QVERIFY(globals.startup().startupProblems.isEmpty());
    QCOMPARE(globals.library().sourceName, QStringLiteral("Band"));
    QCOMPARE(globals.library().currentList.items.size(), qsizetype(1));
}

void TestStartup::storedGeometryAndAlwaysOnTop()
{
    test::FakePlatform platform;
    // Numbers are stored here both as text and as reals, and startup has to accept either form for
    // the geometry.
    platform.preferences->values.insert(QStringLiteral("windowX"), QStringLiteral("120.0"));
    platform.preferences->values.insert(QStringLiteral("windowY"), 40.0);
    platform.preferences->values.insert(QStringLiteral("windowWidth"), 1000.0);
    platform.preferences->values.insert(QStringLiteral("windowHeight"), 300.0);
    Settings profile;
    profile.alwaysOnTop = true;
    QVERIFY(ProfileDirectory(platform.profilesDirectory()).saveToFile(profile).ok());

    ServiceRegistry services(platform.registry);
    prepareStartup(services);
    QCOMPARE(platform.window->pos, QPoint(120, 40));
    // The stored height of 300 is raised to the minimum of 600, while the width of 1000 is kept.
    QCOMPARE(platform.window->sz, QSize(1000, 600)); // never below the minimum height
    QVERIFY(platform.window->alwaysOnTop);

    // Closing stores the geometry, unless the window is maximised.
    platform.window->pos = QPoint(5, 6);
    // The profile was not changed, only the window was moved, so this shows that the position is
    // taken from the window itself.
    services.get<GlobalDataManager>().storeScreenToPrefs();
    QCOMPARE(platform.preferences->values.value(QStringLiteral("windowX")).toDouble(), 5.0);
    // A maximised window sits at 0, 0, which is no place to restore it to. The second call must
    // therefore leave the 5 stored before.
    platform.window->maximized = true;
    platform.window->pos = QPoint(0, 0);
    services.get<GlobalDataManager>().storeScreenToPrefs();
    QCOMPARE(platform.preferences->values.value(QStringLiteral("windowX")).toDouble(), 5.0);
}

void TestStartup::registryCreatesEachServiceOnce()
{
    test::FakePlatform platform;
    // Building the registry registers the services without creating one. This list has to match in
    // content and in order, so it needs an entry whenever a service is added.
    ServiceRegistry services(platform.registry);
    // Each screen's logic object joins this list with its screen.
    QCOMPARE(services.registeredNames(),
             (QStringList{"SongPageManager", "GlobalDataManager", "HomePageManager", "ProfilePageManager", "SourcePageManager", "PreferencesManager", "SyncPageManager",
                          "CantabileHelper", "TLConnectHelper", "MidiHelper", "MidiAlert", "LinkConnections",
                          "SongPageControls", "InputRouter", "SettingsPageManager", "DiagnosticsPageManager",
                          "DiagnosticsPageControls", "SearchPageManager", "AboutPageManager"}));
    QVERIFY(services.createdNames().isEmpty());
    // The first request creates the service; the second has to return the same object, which is
    // why addresses are compared.
    GlobalDataManager* first = &services.get<GlobalDataManager>();
    QCOMPARE(&services.get<GlobalDataManager>(), first);
    // The global data manager's factory asks for the preferences it needs first.
    QCOMPARE(services.createdNames(), (QStringList{"PreferencesManager", "GlobalDataManager"}));
    // Asking for one service creates that service and what it depends on, and leaves the others
    // alone.
    QVERIFY(!services.isCreated<SongPageManager>());
}

void TestStartup::themeToggleMirrorsDarkMode()
{
    test::FakePlatform platform;
    ServiceRegistry services(platform.registry);
    // prepareStartup is not called here, so the dark theme seen first comes from the initial
    // window state.
    GlobalDataManager& globals = services.get<GlobalDataManager>();
    ThemeProvider theme(globals);
    QCOMPARE(theme.themeMode(), ThemeMode::dark);
    int changes = 0;
    connect(&theme, &ThemeProvider::themeChanged, this, [&changes] { ++changes; });
    // Despite its name, toggleTheme does not flip the theme: false selects light and true selects
    // dark. The provider writes the choice to the window state, which has to follow each time.
    theme.toggleTheme(false);
    QCOMPARE(theme.themeMode(), ThemeMode::light);
    QVERIFY(!globals.windowState().darkMode);
    // The colour is written as alpha, red, green and blue, and the leading FF makes it opaque.
    QCOMPARE(theme.colors().primary, QColor::fromRgba(0xFF0061A4));
    theme.toggleTheme(true);
    QVERIFY(globals.windowState().darkMode);
    QCOMPARE(theme.colors().titleBarBackground, QColor::fromRgba(0xFF1565C0));
    // One signal is expected for each of the two changes, so that views repaint exactly once per
    // change.
    QCOMPARE(changes, 2);
}

// The class above declares plainStartLogsNothing as a slot, so its body may follow the main
// function.
TAVRINE_TEST_GUILESS_MAIN(TestStartup)
void TestStartup::plainStartLogsNothing()
{
    // The library version of the legacy reader is for those who ask for debug lines.
    struct Sqlite final : SqliteProvider {
        QString libraryVersion() const override { return QStringLiteral("3.40.1"); }
    };
    test::FakePlatform platform;
    // The provider has to be in the platform's registry before the services start, so that startup
    // has a library version it could log.
    platform.registry.registerService(QString::fromLatin1(platform_names::kSqlite), std::make_unique<Sqlite>());
    ServiceRegistry services(platform.registry);
    QStringList logged;
    // The list is a local variable, so g_logged may point to it only for the length of this start.
    g_logged = &logged;
    // The handler is swapped just around prepareStartup, so that messages from the test's own
    // set-up are not counted.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    prepareStartup(services);
    // Qt Test's handler is put back before the checks, because a failing check leaves the function
    // at once and would otherwise leave keepMessage installed for whatever follows.
    qInstallMessageHandler(previous);
    g_logged = nullptr;
    QVERIFY(services.get<GlobalDataManager>().startup().startupProblems.isEmpty());
    // Comparing with an empty list, rather than testing isEmpty, makes a failure show what
    // differs.
    QCOMPARE(logged, QStringList());
}

#include "tst_startup.moc"
