/*
 * Runs the global data manager on a fake platform with a small song library, and checks both what
 * its methods return and the state they leave behind. Before each test, init fills the platform
 * through the library fixture, starts the services and keeps a pointer to the manager; cleanup
 * then tears both down. Several tests write files below the content folder or change the manager's
 * settings in place before they call it. Song IDs follow the order in which init adds the songs: 1
 * is Hello, 2 is Gone and 3 is Café.
 */
#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/profile/profile_directory.h"
#include "core/state/global_data_manager.h"
#include "core/state/preferences_manager.h"
#include "core/util/file_io.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/test_main.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

using namespace tavrine;

// Qt Test runs these slots in the order declared, with init and cleanup around each one, and
// around each row where a slot has a partner ending in _data that supplies rows.
class TestGlobalData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void textLines_data();
    void textLines();
    void songLinesAndMissingFile();
    void decomposedFileNames();
    void searchNeedsTwoCharacters_data();
    void searchNeedsTwoCharacters();
    void renameAndDeleteProfiles();
    void pictureScaling_data();
    void pictureScaling();
    void fullScreenRestoresGeometry();
    void profilesInContentFolders();
    void settingsCacheRoundTrip();
    void findSongByFileName();

private:
    std::unique_ptr<test::FakePlatform> m_platform;
    std::unique_ptr<ServiceRegistry> m_services;
    // Borrowed from m_services, so it may be used only between init and the end of the same test;
    // the next init points it at a new manager.
    GlobalDataManager* m_globals = nullptr;
    QString m_content;
};

void TestGlobalData::init()
{
    // The platform must exist first: the fixture writes into it, and the services started from the
    // fixture run on it.
    m_platform = std::make_unique<test::FakePlatform>();
    test::LibraryFixture library(*m_platform);
    m_content = library.contentFolder();
    QDir().mkpath(m_content + QStringLiteral("/Pictures"));
    // Only Hello is given text. Gone stays without a file, which songLinesAndMissingFile relies
    // on, and Café has a letter that Unicode can write in two ways, which decomposedFileNames
    // relies on.
    library.addSong({QStringLiteral("Hello"), QByteArray("{title: Hello}\r\n[C]Hello\n"), QStringLiteral("Ann")})
        .addSong({QStringLiteral("Gone")})
        .addSong({QStringLiteral("Café")});
    // This has to be set before start, since the profile that start loads supplies the 50% on
    // which the picture tests count.
    library.profile.pictureSize = 50;
    m_services = library.start();
    m_globals = &m_services->get<GlobalDataManager>();
    QCOMPARE(m_globals->library().sourceFolder, m_content);
}

void TestGlobalData::cleanup()
{
    // The services go first because they still use the platform while they shut down.
    m_services.reset();
    m_platform.reset();
}

void TestGlobalData::textLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all three terminators") << QByteArray("a\nb\r\nc\rd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("final terminator adds nothing") << QByteArray("a\r\n") << QStringList{"a"};
    // The first LF ends "a", the second ends an empty line, and the CR ends another. LF followed
    // by CR is two terminators; only CR followed by LF counts as one.
    QTest::newRow("empty lines kept") << QByteArray("a\n\n\rb\n") << QStringList{"a", "", "", "b"};
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF{title: x}") << QStringList{"{title: x}"};
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // "b" would otherwise become part of the escape.
    QTest::newRow("malformed UTF-8 replaced") << QByteArray("a\xFF" "b") << QStringList{QStringLiteral("a\uFFFDb")};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestGlobalData::textLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(splitTextLines(bytes), lines);
}

void TestGlobalData::songLinesAndMissingFile()
{
    QCOMPARE(m_globals->getSongLines(1), (QStringList{"{title: Hello}", "[C]Hello"}));
    // A song whose file is missing still yields lines, so the reason appears where the song text
    // would be: a heading, the file name with its extension, and the folder searched.
    QCOMPARE(m_globals->getSongLines(2), (QStringList{"Error reading file!", "Filename: Gone.txt", "path: " + m_content}));
    // An empty file now exists, yet the result still begins with the error heading: a file without
    // text counts as unreadable.
    test::writeFile(m_content + QStringLiteral("/Gone.txt"), "");
    QCOMPARE(m_globals->getSongLines(2).first(), QStringLiteral("Error reading file!"));
    // An ID that belongs to no song gives an empty list rather than the error lines.
    QVERIFY(m_globals->getSongLines(99).isEmpty());
}

void TestGlobalData::decomposedFileNames()
{
    // Stored composed; found whether the disk keeps the name decomposed or composed.
    const QString composed = m_content + QStringLiteral("/Café.txt");
    // Form D writes the last letter as "e" plus a combining accent, so this name differs in its
    // bytes from the composed one that the library stores.
    test::writeFile(composed.normalized(QString::NormalizationForm_D), "decomposed");
    QCOMPARE(m_globals->getSongLines(3), QStringList{QStringLiteral("decomposed")});
    // The first file has to go, or the second lookup could find it again and prove nothing about
    // the composed name.
    QFile::remove(composed.normalized(QString::NormalizationForm_D));
    test::writeFile(composed, "composed");
    QCOMPARE(m_globals->getSongLines(3), QStringList{QStringLiteral("composed")});
}

void TestGlobalData::searchNeedsTwoCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    QTest::newRow("one character") << "h" << 0;
    QTest::newRow("two characters") << "he" << 1;
    // The string holds two QChars but one visible character. A limit that counted size() would let
    // it through and start a search.
    QTest::newRow("one accented letter, two code units") << QStringLiteral("e\u0301") << 0;
    QTest::newRow("artist") << "an" << 1;
}

void TestGlobalData::searchNeedsTwoCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, found);
    m_globals->updateSearchlist(text);
    QCOMPARE(m_globals->library().searchList.items.size(), qsizetype(found));
}

void TestGlobalData::renameAndDeleteProfiles()
{
    QCOMPARE(m_globals->profiles().currentProfileName, QStringLiteral("Default"));
    // Renaming a profile to the name it already has succeeds and is not refused as a duplicate.
    QVERIFY(m_globals->renameProfile(QStringLiteral("Default"), QStringLiteral("Default")).ok());
    QVERIFY(m_globals->renameProfile(QStringLiteral("Default"), QStringLiteral("Stage")).ok());
    QCOMPARE(m_globals->profiles().currentProfileName, QStringLiteral("Stage"));
    QCOMPARE(m_globals->profiles().settings.profileName, QStringLiteral("Stage"));
    QCOMPARE(m_globals->profiles().profileNames, QStringList{QStringLiteral("Stage")});

    m_globals->deleteProfile(QStringLiteral("Stage")); // the active profile stays
    QCOMPARE(m_globals->profiles().profileNames, QStringList{QStringLiteral("Stage")});
    Settings other;
    other.profileName = QStringLiteral("Other");
    QVERIFY(m_globals->createProfile(other).ok());
    // Other can be deleted because creating a profile does not make it the active one; Stage is
    // still active.
    m_globals->deleteProfile(QStringLiteral("Other"));
    QCOMPARE(m_globals->profiles().profileNames, QStringList{QStringLiteral("Stage")});
}

void TestGlobalData::pictureScaling_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("scaledWidth");
    QTest::newRow("half of 1000") << 1000 << 100.0 << 500;   // profile pictureSize is 50
    // 3 x 50% is 1.5 pixels, and the width is cut down to 1, not rounded up.
    QTest::newRow("3 pixels at 50%") << 3 << 100.0 << 1;
    // The two percentages are combined and rounded before the width is scaled: 3% of 50% is 1.5%,
    // which becomes 2%, and 2% of 100 pixels is 2. Without that rounding the width would be 1.5,
    // cut to 1.
    QTest::newRow("rounded percent") << 100 << 3.0 << 2;     // 1.5 rounds to 2
}

void TestGlobalData::pictureScaling()
{
    QFETCH(int, width);
    QFETCH(double, percent);
    QFETCH(int, scaledWidth);
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Saved without an extension that tells the format: it is recognised from its content.
    QVERIFY(image.save(m_content + QStringLiteral("/Pictures/photo.img"), "JPEG"));
    // getPicture is a coroutine; waitFor runs an event loop until it has finished, so the test can
    // use the result directly.
    const QImage scaled = QCoro::waitFor(m_globals->getPicture(QStringLiteral("photo.img"), percent));
    QCOMPARE(scaled.width(), scaledWidth);

    // The name promises a picture but the content is none. Both this and a missing file give a
    // null image instead of an error.
    test::writeFile(m_content + QStringLiteral("/Pictures/notes.png"), "not an image");
    QVERIFY(QCoro::waitFor(m_globals->getPicture(QStringLiteral("notes.png"), 100)).isNull());
    QVERIFY(QCoro::waitFor(m_globals->getPicture(QStringLiteral("missing.png"), 100)).isNull());
}

void TestGlobalData::fullScreenRestoresGeometry()
{
    test::FakeWindowManager& window = *m_platform->window;
    window.pos = QPoint(50, 60);
    window.sz = QSize(700, 900);
    m_globals->profiles().settings.fullScreen = true;
    m_globals->profiles().settings.alwaysOnTop = true;
    // Going to full screen has to remember the geometry set above. It also holds back
    // always-on-top, though the profile asks for it, until the window is normal again.
    m_globals->refreshScreenSettings();
    QVERIFY(window.fullScreen);
    QVERIFY(!window.alwaysOnTop);

    // Imitates what the screen does to a full-screen window. Without the change, the checks below
    // would pass even if nothing were restored.
    window.pos = QPoint(0, 0);
    window.sz = QSize(1920, 1080);
    m_globals->profiles().settings.fullScreen = false;
    m_globals->refreshScreenSettings();
    QVERIFY(!window.fullScreen);
    QCOMPARE(window.pos, QPoint(50, 60));
    QCOMPARE(window.sz, QSize(700, 900));
    QVERIFY(window.alwaysOnTop);
}

void TestGlobalData::profilesInContentFolders()
{
    test::writeFile(m_content + QStringLiteral("/Profiles/b shared.TXT"), "{}");
    // Written after "b shared" but expected first, so the result is sorted and not in order of
    // creation. The extension matches in either case, and a .json file is passed over.
    test::writeFile(m_content + QStringLiteral("/Profiles/a shared.txt"), "{}");
    test::writeFile(m_content + QStringLiteral("/Profiles/ignored.json"), "{}");
    const auto found = m_globals->getProfilesInDropbox();
    QCOMPARE(found.size(), qsizetype(2));
    QCOMPARE(found.first().first, QStringLiteral("Band | a shared"));
    QCOMPARE(found.first().second, m_content + QStringLiteral("/Profiles/a shared.txt"));
}

void TestGlobalData::settingsCacheRoundTrip()
{
    m_globals->startup().selectProfileOnStart = true;
    m_globals->startup().startupSyncBehavior = 2;
    // Copies profile settings and startup options into one cache of named values, where
    // selectProfileOnStart goes by the key promptforProfile.
    m_globals->updateSettingsCache();
    SettingsCache& cache = m_globals->profiles().settingsCache;
    QVERIFY(cache.getBool(QStringLiteral("promptforProfile")));
    // The type of the default decides which stored types are accepted. textSize is held as a real,
    // so asking with an integer default returns that default, 1, while asking with 0.0 returns 18.
    QCOMPARE(cache.getValue(QStringLiteral("textSize"), qint64(1)), QVariant(qint64(1))); // a real is not an integer
    QCOMPARE(cache.getValue(QStringLiteral("textSize"), 0.0).toDouble(), 18.0);
    // setBool takes any variant, not just truth values. The real 40.0 becomes the integer 40 when
    // the settings are rebuilt.
    cache.setBool(QStringLiteral("textSize"), 40.0);
    cache.setBool(QStringLiteral("autoCloseSync"), true);
    QVERIFY(m_globals->updateSettingsFromCache().ok());
    QCOMPARE(m_globals->profiles().settings.textSize, qint64(40));
    QVERIFY(m_globals->startup().autoCloseSync);
    QCOMPARE(m_globals->startup().startupSyncBehavior, qint64(2));

    // Text where a number is expected makes the whole rebuild fail.
    cache.setBool(QStringLiteral("startupSyncBehavior"), QStringLiteral("2"));
    QVERIFY(!m_globals->updateSettingsFromCache().ok());
    QCOMPARE(m_globals->profiles().settings.textSize, qint64(40)); // unchanged by the refused rebuild

    cache.removeAll();
    QVERIFY(!cache.getBool(QStringLiteral("autoCloseSync")));
    cache.setBool(QStringLiteral("x"), 1);
    // Storing an invalid variant removes the key, so containsKey is false afterwards.
    cache.setBool(QStringLiteral("x"), QVariant());
    QVERIFY(!cache.containsKey(QStringLiteral("x")));
}

void TestGlobalData::findSongByFileName()
{
    // The result is a position counted from 0 in the sorted list, not a song ID: Hello has ID 1
    // but stands third. A name that is not found gives -1.
    QCOMPARE(m_globals->findSongFileNameInAll(QStringLiteral("Hello")), qint64(2)); // Café, Gone, Hello
    QCOMPARE(m_globals->findSongFileNameInSetlist(QStringLiteral("Nope")), qint64(-1));
    QCOMPARE(m_globals->getSongFileNameForID(1), QStringLiteral("Hello"));
    QCOMPARE(m_globals->getSongFileNameForID(42), QString());
}

TAVRINE_TEST_MAIN(TestGlobalData)
#include "tst_global_data.moc"
