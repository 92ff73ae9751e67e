// Details of the screens as the musician meets them, with the whole program in-process: the
// drawer header's double tap, the welcome page's help link, how list rows set their titles
// and second lines, the profile under the sources screen's title, banners leaving, and the
// edge of the MIDI alerts.
#include "core/app/service_registry.h"
#include "core/links/midi_alert.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"
#include "core/screens/about_page_logic.h"
#include "core/screens/home_page_logic.h"
#include "core/state/global_data_manager.h"
#include "core/state/theme_provider.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"
#include "ui/screens/screen_bridge.h"
#include "ui/shell/navigation_stack.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QFile>
#include <QFont>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr int kTimeoutMs = 15000;

// Alpha by Ann and Bravo without an artist.
void fillLibrary(AppFixture& app)
{
    app.library.addSong({QStringLiteral("Alpha"), songText("Alpha", 20), QStringLiteral("Ann")})
        .addSong({QStringLiteral("Bravo"), songText("Bravo", 20)});
}

// The visible item named `objectName` inside the row of `list` whose accessible name is `row`.
QQuickItem* inRow(QQuickItem* list, const QString& row, const QString& objectName)
{
    for (QQuickItem* candidate : AppFixture::itemsNamed(list, QStringLiteral("listRow"))) {
        if (candidate->isVisible() && AppFixture::accessibleName(candidate) == row) {
            const QList<QQuickItem*> found = AppFixture::itemsNamed(candidate, objectName);
            return found.value(0);
        }
    }
    return nullptr;
}

QPointF scenePosition(QQuickItem* item) { return item->mapToScene(QPointF(0, 0)); }

// An energy indicator of 50 × 50 pixels at the top left of a window of `background`.
struct EnergyWindow {
    QTemporaryDir folder;
    QQuickView window;
    static constexpr QRgb background = 0xFF123456;

    EnergyWindow(int level, bool dark)
    {
        QFile file(folder.filePath(QStringLiteral("Energy.qml")));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("import QtQuick\nimport Tavrine\n"
                                  "Rectangle { width: 60; height: 60; color: '#123456'\n"
                                  "  EnergyIndicator { width: 50; height: 50; level: %1; dark: %2 }\n}\n")
                       .arg(level)
                       .arg(dark ? QStringLiteral("true") : QStringLiteral("false"))
                       .toUtf8());
        file.close();
        window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.setSource(QUrl::fromLocalFile(file.fileName()));
        window.show();
    }
};

// The same colour but for the rounding of the renderer's blending (one step in a channel).
bool nearColour(const QColor& shown, const QColor& expected)
{
    return std::abs(shown.red() - expected.red()) <= 1 && std::abs(shown.green() - expected.green()) <= 1
           && std::abs(shown.blue() - expected.blue()) <= 1;
}

// The colour that a letter of the expected drawing stands for: n the normal lit colour, a the
// accent, r the red of the top bar, u unlit.
QRgb barColour(QChar letter, bool dark)
{
    switch (letter.toLatin1()) {
    case 'n': return dark ? 0xFFBBBBBB : 0xFF444444;
    case 'a': return dark ? 0xFFDA8D1B : 0xFFC4613D;
    case 'r': return 0xFFF44336;
    default: return dark ? 0xFF444444 : 0xFFCCCCCC;
    }
}

} // namespace

class TestScreenDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void drawerHeaderSelectsProfile_data();
    void drawerHeaderSelectsProfile();
    void welcomeHelpLink_data();
    void welcomeHelpLink();
    void rowTitlesAndSecondLines_data();
    void rowTitlesAndSecondLines();
    void sourcesScreenNamesTheProfileUnderItsTitle();
    void dismissedBannerEasesOutToItsEdge_data();
    void dismissedBannerEasesOutToItsEdge();
    void midiAlertSetUpKeepsTheEdgeUnlessGiven();
    void energyIndicatorDrawsFiveRisingBars_data();
    void energyIndicatorDrawsFiveRisingBars();
    void dialogsTakeTheThemeOnScreen_data();
    void dialogsTakeTheThemeOnScreen();

private:
    bool startOnList();
    HomePageManager& home() { return m_app->app().services().get<HomePageManager>(); }

    std::unique_ptr<AppFixture> m_app;
};

void TestScreenDetails::initTestCase()
{
    // The windows of this test draw offscreen, without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void TestScreenDetails::cleanup() { m_app.reset(); }

bool TestScreenDetails::startOnList()
{
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    return m_app->startOnManualClock()
           && QTest::qWaitFor([this] { return m_app->text(QStringLiteral("screenTitle")) == QLatin1String("All Songs"); },
                              kTimeoutMs);
}

void TestScreenDetails::drawerHeaderSelectsProfile_data()
{
    QTest::addColumn<bool>("byMouse"); // a double click, else a screen reader's press
    QTest::newRow("double click") << true;
    QTest::newRow("screen reader") << false;
}

void TestScreenDetails::drawerHeaderSelectsProfile()
{
    QFETCH(bool, byMouse);
    QVERIFY(startOnList());
    QObject* drawer = m_app->object(QStringLiteral("homeDrawer"));
    QVERIFY(drawer);
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("menuButton"))));
    QTRY_COMPARE_WITH_TIMEOUT(drawer->property("position").toDouble(), 1.0, kTimeoutMs);
    QQuickItem* header = m_app->item(QStringLiteral("drawerHeader"));
    QVERIFY(header && header->isVisible());
    QCOMPARE(AppFixture::accessibleName(header), QStringLiteral("Profile Default"));
    const QPoint centre = header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint();

    if (byMouse) {
        // One click on the header does nothing; the second makes it a double click.
        QTest::mouseClick(&m_app->window(), Qt::LeftButton, {}, centre);
        QCoreApplication::processEvents();
        QVERIFY(!home().profileSelectMode());
        QTest::mouseDClick(&m_app->window(), Qt::LeftButton, {}, centre);
    } else {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(header);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QTRY_VERIFY_WITH_TIMEOUT(home().profileSelectMode(), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->item(QStringLiteral("profileSelector"))
                                 && m_app->item(QStringLiteral("profileSelector"))->isVisible(),
                             kTimeoutMs);
    QCOMPARE(m_app->text(QStringLiteral("screenTitle")), QStringLiteral("Tavrine - Select Profile"));
    QTRY_COMPARE_WITH_TIMEOUT(drawer->property("position").toDouble(), 0.0, kTimeoutMs);
}

void TestScreenDetails::welcomeHelpLink_data()
{
    QTest::addColumn<bool>("hasBrowser");
    QTest::addColumn<QString>("error");
    const QString address = QString::fromLatin1(AboutPageManager::kHelpAddress);
    QTest::newRow("opens") << true << QString();
    QTest::newRow("no browser") << false << QStringLiteral("Could not launch ") + address;
}

void TestScreenDetails::welcomeHelpLink()
{
    QFETCH(bool, hasBrowser);
    QFETCH(QString, error);
    m_app = std::make_unique<AppFixture>();
    m_app->showWelcome = true;
    m_app->platform.urlLauncher->hasBrowser = hasBrowser;
    QVERIFY(m_app->startOnManualClock());
    QQuickItem* link = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((link = m_app->item(QStringLiteral("welcomeHelpLink"))) && link->isVisible(), kTimeoutMs);
    QCOMPARE(AppFixture::accessibleName(link), QStringLiteral("Tavrine Help Page"));
    QVERIFY(!m_app->item(QStringLiteral("welcomeLinkError"))->isVisible());

    QVERIFY(AppFixture::click(link));
    const QList<QUrl> launched = hasBrowser ? QList<QUrl>{QUrl(QString::fromLatin1(AboutPageManager::kHelpAddress))}
                                            : QList<QUrl>{};
    QCOMPARE(m_app->platform.urlLauncher->launched, launched);
    QCOMPARE(m_app->accessibleNames(QStringLiteral("welcomeLinkError")), error.isEmpty() ? QStringList() : QStringList{error});
    // The page stays as it was.
    QVERIFY(link->isVisible());
    QVERIFY(home().welcomeMode());
}

void TestScreenDetails::rowTitlesAndSecondLines_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("search");
    QTest::addColumn<int>("weight");
    QTest::newRow("home, dark") << true << false << int(QFont::Bold);
    QTest::newRow("home, light") << false << false << int(QFont::Bold);
    QTest::newRow("search, dark") << true << true << int(QFont::DemiBold);
    QTest::newRow("search, light") << false << true << int(QFont::DemiBold);
}

void TestScreenDetails::rowTitlesAndSecondLines()
{
    QFETCH(bool, dark);
    QFETCH(bool, search);
    QFETCH(int, weight);
    QVERIFY(startOnList());
    m_app->app().theme().toggleTheme(dark);
    QQuickItem* list = m_app->item(QStringLiteral("currentList"));
    if (search) {
        QVERIFY(AppFixture::click(m_app->item(QStringLiteral("searchButton"))));
        QQuickItem* field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((field = m_app->item(QStringLiteral("searchField"))) && field->hasActiveFocus(),
                                 kTimeoutMs);
        QTest::keyClick(&m_app->window(), Qt::Key_A);
        QTest::keyClick(&m_app->window(), Qt::Key_L);
        list = m_app->item(QStringLiteral("searchResults"));
    }
    QVERIFY(list);
    QQuickItem* title = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((title = inRow(list, QStringLiteral("Alpha, Ann"), QStringLiteral("rowTitle"))),
                             kTimeoutMs);
    QQuickItem* subtitle = inRow(list, QStringLiteral("Alpha, Ann"), QStringLiteral("rowSubtitle"));
    QVERIFY(subtitle && subtitle->isVisible());
    QCOMPARE(title->property("font").value<QFont>().weight(), QFont::Weight(weight));
    QCOMPARE(subtitle->property("font").value<QFont>().weight(), QFont::Normal);
    // Title and second line in the theme's body colour, once the theme has blended in.
    const QColor body = m_app->app().theme().colors().onBackground;
    QVERIFY(body != m_app->app().theme().colors().outline);
    QTRY_COMPARE_WITH_TIMEOUT(title->property("color").value<QColor>(), body, kTimeoutMs);
    QCOMPARE(subtitle->property("color").value<QColor>(), body);
}

void TestScreenDetails::sourcesScreenNamesTheProfileUnderItsTitle()
{
    QVERIFY(startOnList());
    m_app->app().services().get<GlobalDataManager>().updateSettingsCache();
    m_app->app().navigation().push(QStringLiteral("SourcesPage.qml"));
    QQuickItem* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = m_app->item(QStringLiteral("sourcesPage"))) && page->isVisible(), kTimeoutMs);
    QQuickItem* title = AppFixture::itemsNamed(page, QStringLiteral("screenTitle")).value(0);
    QQuickItem* subtitle = AppFixture::itemsNamed(page, QStringLiteral("screenSubtitle")).value(0);
    QVERIFY(title && subtitle);
    QCOMPARE(title->property("text").toString(), QStringLiteral("Manage Song File Sources"));
    QTRY_VERIFY_WITH_TIMEOUT(subtitle->isVisible(), kTimeoutMs);
    QCOMPARE(subtitle->property("text").toString(), QStringLiteral("Default"));
    QCOMPARE(AppFixture::accessibleName(subtitle), QStringLiteral("Profile Default"));
    // Under the title, where it starts, at 0.7 of its size.
    const QFont titleFont = title->property("font").value<QFont>();
    QCOMPARE(subtitle->property("font").value<QFont>().pixelSize(), qRound(titleFont.pixelSize() * 0.7));
    QTRY_VERIFY_WITH_TIMEOUT(scenePosition(subtitle).y() >= scenePosition(title).y() + title->height() - 1, kTimeoutMs);
    QCOMPARE(scenePosition(subtitle).x(), scenePosition(title).x());
}

void TestScreenDetails::dismissedBannerEasesOutToItsEdge_data()
{
    QTest::addColumn<bool>("top");
    QTest::newRow("Cantabile banner, top") << true;
    QTest::newRow("information, bottom") << false;
}

void TestScreenDetails::dismissedBannerEasesOutToItsEdge()
{
    QFETCH(bool, top);
    QVERIFY(startOnList());
    PopupHost& popups = m_app->app().popups();
    const QString text = QStringLiteral("Song 4: Delta");
    if (top)
        showCantabileAlert(text, popups, 56, 24);
    else
        showSnackInform(text, popups);
    QTRY_COMPARE_WITH_TIMEOUT(m_app->banners(), QStringList{text}, kTimeoutMs);
    QPointer<QQuickItem> card = m_app->item(QStringLiteral("banner"));
    QVERIFY(card);
    // In place once it has slid in.
    QTRY_COMPARE_WITH_TIMEOUT(card->property("slide").toDouble(), 0.0, kTimeoutMs);
    const double settled = scenePosition(card).y();

    // Its time is up: it is no longer one of the messages, but it is still on its way out.
    popups.banners()->dismissAll();
    QCOMPARE(m_app->banners(), QStringList());
    QVERIFY(card);
    QVERIFY(card->isVisible());
    QCOMPARE(card->objectName(), QStringLiteral("leavingBanner"));
    // It moves back towards its edge, then goes.
    QTRY_VERIFY_WITH_TIMEOUT(card && (top ? scenePosition(card).y() < settled - 10 : scenePosition(card).y() > settled + 10),
                             kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_app->items(QStringLiteral("leavingBanner")).isEmpty(), kTimeoutMs);

    // The next banner at that edge shows as the first did.
    showSnackInform(QStringLiteral("Again"), popups);
    QCOMPARE(m_app->banners(), QStringList{QStringLiteral("Again")});
}

void TestScreenDetails::midiAlertSetUpKeepsTheEdgeUnlessGiven()
{
    QVERIFY(startOnList()); // no link in the profile: nothing has set the alerts up yet
    MidiAlert& alerts = m_app->app().services().get<MidiAlert>();
    ScreenBridge& screens = *m_app->app().screensObject();
    QCOMPARE(alerts.alertPosition, MidiAlertPosition::bottom);
    // As the song page sets them up: offset and size, the edge as it was.
    screens.setupMidiAlerts(72, 30, std::nullopt);
    QCOMPARE(alerts.alertPosition, MidiAlertPosition::bottom);
    QCOMPARE(alerts.edgeOffset, 72.0);
    QCOMPARE(alerts.alertTextSize, 30.0);
    // As the home screen does: at the top; the song page then leaves them there.
    screens.setupMidiAlerts(56, 16, MidiAlertPosition::top);
    QCOMPARE(alerts.alertPosition, MidiAlertPosition::top);
    screens.setupMidiAlerts(48, 18, std::nullopt);
    QCOMPARE(alerts.alertPosition, MidiAlertPosition::top);
    QCOMPARE(alerts.edgeOffset, 48.0);
}

// Five bars, 50 pixels wide in all: bar i (0 to 4) covers x from round(10.4 i) for 8 pixels,
// with gaps between, and rises to 10 (i + 1) pixels. Bar i + 1 is lit from level 2 (i + 1);
// at the odd level below, only its left half is lit.
void TestScreenDetails::energyIndicatorDrawsFiveRisingBars_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("leftHalves");
    QTest::addColumn<QString>("rightHalves");
    QTest::newRow("0, dark") << 0 << true << "uuuuu" << "uuuuu";
    QTest::newRow("1, light") << 1 << false << "nuuuu" << "uuuuu";
    QTest::newRow("2, dark") << 2 << true << "nuuuu" << "nuuuu";
    QTest::newRow("7, dark") << 7 << true << "nnnau" << "nnnuu";
    QTest::newRow("8, light") << 8 << false << "nnnau" << "nnnau";
    QTest::newRow("9, light") << 9 << false << "nnnar" << "nnnau";
    QTest::newRow("10, dark") << 10 << true << "nnnar" << "nnnar";
}

void TestScreenDetails::energyIndicatorDrawsFiveRisingBars()
{
    QFETCH(int, level);
    QFETCH(bool, dark);
    QFETCH(QString, leftHalves);
    QFETCH(QString, rightHalves);
    EnergyWindow shown(level, dark);
    QVERIFY2(shown.window.status() == QQuickView::Ready, qPrintable(shown.window.errors().value(0).toString()));
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    const QImage shot = shown.window.grabWindow();
    const int left[] = {0, 10, 21, 31, 42};
    for (int bar = 0; bar < 5; ++bar) {
        const QByteArray where = "bar " + QByteArray::number(bar + 1);
        QCOMPARE_EQ(shot.pixel(left[bar] + 2, 48), barColour(leftHalves.at(bar), dark));
        QCOMPARE_EQ(shot.pixel(left[bar] + 6, 48), barColour(rightHalves.at(bar), dark));
        // Its top edge, and the gap after it.
        const int top = 50 - 10 * (bar + 1);
        QVERIFY2(shot.pixel(left[bar] + 6, top) != EnergyWindow::background, where.constData());
        QVERIFY2(top == 0 || shot.pixel(left[bar] + 6, top - 1) == EnergyWindow::background, where.constData());
        QVERIFY2(bar == 4 || shot.pixel(left[bar] + 9, 48) == EnergyWindow::background, where.constData());
    }
}

void TestScreenDetails::dialogsTakeTheThemeOnScreen_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << true;
    QTest::newRow("light") << false;
}

// A dialog lives in the window's overlay, outside the screens, yet shows the screens' theme:
// the theme's surface colour, a dim that darkens the screen behind it, and its button labels
// as written.
void TestScreenDetails::dialogsTakeTheThemeOnScreen()
{
    QFETCH(bool, dark);
    QVERIFY(startOnList());
    m_app->app().theme().toggleTheme(dark);
    const ThemeColors& colors = m_app->app().theme().colors();
    QQuickItem* list = m_app->item(QStringLiteral("currentList"));
    QVERIFY(list);
    const QPoint behind = list->mapToScene(QPointF(list->width() - 4, list->height() - 4)).toPoint();
    QTRY_COMPARE_WITH_TIMEOUT(m_app->window().grabWindow().pixelColor(behind), colors.screenBackground, kTimeoutMs);

    QCoro::Task<int> asked = getTwoOptionsDialog(QStringLiteral("Leave"), QStringLiteral("Leave the list?"),
                                                 QStringLiteral("Stay here"), QStringLiteral("Leave now"),
                                                 m_app->app().popups());
    QObject* dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = m_app->object(QStringLiteral("messageDialog")))
                                 && dialog->property("opened").toBool(),
                             kTimeoutMs);
    auto* surface = dialog->property("background").value<QQuickItem*>();
    QVERIFY(surface);
    const QPoint inside = surface->mapToScene(QPointF(6, surface->height() / 2)).toPoint();
    QTRY_VERIFY2_WITH_TIMEOUT(nearColour(m_app->window().grabWindow().pixelColor(inside), colors.surface),
                              qPrintable(m_app->window().grabWindow().pixelColor(inside).name()), kTimeoutMs);
    const QColor dimmed = m_app->window().grabWindow().pixelColor(behind);
    QVERIFY2(dimmed.lightness() < colors.screenBackground.lightness(), qPrintable(dimmed.name()));

    QQuickItem* first = m_app->item(QStringLiteral("firstButton"));
    QVERIFY(first);
    QCOMPARE(first->property("text").toString(), QStringLiteral("Stay here"));
    QCOMPARE(first->property("font").value<QFont>().capitalization(), QFont::MixedCase);
    QVERIFY(AppFixture::click(first));
    QTRY_VERIFY_WITH_TIMEOUT(asked.isReady(), kTimeoutMs);
}

TAVRINE_TEST_MAIN(TestScreenDetails)
#include "tst_screen_details.moc"
