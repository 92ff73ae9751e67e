// The profiles screen's logic: copying a profile to the clipboard says so only when the
// clipboard then holds it.
#include "core/app/service_registry.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_host.h"
#include "core/screens/profiles_page_logic.h"
#include "core/state/global_data_manager.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/manual_clock.h"
#include "support/test_main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace tavrine;

// Copies a profile by name through the profiles manager and checks both the clipboard and the
// banner that reports the result. Three names are tried: a good profile, one whose file isn't
// valid JSON and one that doesn't exist. Failure must leave the old clipboard text in place and
// say so.
class TestProfilesPageLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyToClipboard_data();
    void copyToClipboard();
};

void TestProfilesPageLogic::copyToClipboard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copied");
    QTest::newRow("readable profile") << "Default" << true;
    QTest::newRow("unreadable profile file") << "Broken" << false;
    QTest::newRow("no such profile") << "Nobody" << false;
}

void TestProfilesPageLogic::copyToClipboard()
{
    QFETCH(QString, name);
    QFETCH(bool, copied);
    test::FakePlatform platform;
    test::LibraryFixture library(platform);
    // Written before the services start, next to the fixture's own profile.
    test::writeFile(platform.profilesDirectory() + QStringLiteral("/Broken.json"), QByteArray("{ not json"));
    std::unique_ptr<ServiceRegistry> services = library.start(std::make_unique<test::ManualClock>());
    GlobalDataManager& globals = services->get<GlobalDataManager>();
    // Makes sure that copying "Broken" fails because its file can't be read and not because the
    // profile is unknown; the row "Nobody" covers that case.
    QVERIFY(globals.profileExists(QStringLiteral("Broken")));
    test::ManualClock clock;
    PopupHost popups(clock, nullptr);
    ProfilePageManager& profiles = services->get<ProfilePageManager>();
    profiles.setPopups(&popups);
    // The clipboard outlives a data row, so a known text replaces what the row before left there
    // and shows whether a failed copy touched it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    profiles.copy(name);

    const QString clipboard = QGuiApplication::clipboard()->text();
    QCOMPARE(clipboard.contains(QStringLiteral("\"profileName\"")), copied);
    if (!copied)
        QCOMPARE(clipboard, QStringLiteral("before"));
    // Exactly one banner, for success and failure alike.
    QCOMPARE(popups.banners()->rowCount(), 1);
    const QString shown = popups.banners()->index(0).data(BannerModel::TextRole).toString();
    QCOMPARE(shown, copied ? QStringLiteral("Profile \"") + name + QStringLiteral("\" copied to clipboard.")
                           : QStringLiteral("Profile \"") + name + QStringLiteral("\" could not be copied to the clipboard."));
}

// QGuiApplication owns the clipboard, so this test needs a main with a GUI application.
TAVRINE_TEST_MAIN(TestProfilesPageLogic)
#include "tst_profiles_page_logic.moc"
