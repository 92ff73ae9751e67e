// Stage input with the whole program in-process: real key events through the window after
// the things that used to steal the keys (the transpose dialog, a clicked title-bar button,
// a banner), the home list played hands-free, and the accessible press action of the
// controls a screen reader or a switch device presses.
#include "core/screens/home_page_logic.h"
#include "support/ui/app_fixture.h"
#include "ui/app_entry.h"
#include "ui/dialogs/transpose_dialog.h"
#include "ui/screens/screen_bridge.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

constexpr int kTimeoutMs = 15000;

// "Gig": Alpha, Bravo, the section "Break", Charlie. Page Down and Page Up move through the
// list, Space plays, as a page-turner pedal and a foot switch send them.
void fillLibrary(AppFixture& app)
{
    app.library.addSong({QStringLiteral("Alpha"), songText("Alpha", 60)})
        .addSong({QStringLiteral("Bravo"), songText("Bravo", 60)})
        .addSong({QStringLiteral("Charlie"), songText("Charlie", 60)})
        .addSetlist(QStringLiteral("Gig"),
                    {setlistEntry("Alpha"), setlistEntry("Bravo"), setlistEntry("Break", ItemType::section),
                     setlistEntry("Charlie")});
    Settings& profile = app.library.profile;
    profile.initialView = QStringLiteral("setlist:Gig");
    profile.keyNextSong = QStringLiteral("{PGDN}");
    profile.keyPrevSong = QStringLiteral("{PGUP}");
    profile.keyPausePlay = QStringLiteral("{SPACE}");
}

// Presses `item`'s accessible press action, as a screen reader does; false when it has none.
bool pressAccessibly(QQuickItem* item)
{
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace

class TestStageInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void keysAfterTheTransposeDialog_data();
    void keysAfterTheTransposeDialog();
    void keysAfterATitleBarButton_data();
    void keysAfterATitleBarButton();
    void keysAfterABanner();
    void escapeLeavesTheSongPage();
    void homeListHandsFree();
    void accessiblePressActsAsAClick();

private:
    bool startOnGig(const std::function<void(Settings&)>& configure = {});
    bool openSong(int row, const QString& title);
    // A real mouse click in the middle of `item`: it moves the focus as a user's click does.
    void tap(QQuickItem* item);
    void key(Qt::Key key) { QTest::keyClick(&m_app->window(), key); }
    QString titleLine() const { return m_app->text(QStringLiteral("titleText")); }
    bool titleBecomes(const QString& text)
    {
        const bool ok = QTest::qWaitFor([&] { return titleLine() == text; }, kTimeoutMs);
        if (!ok)
            qWarning() << "the title line shows" << titleLine();
        return ok;
    }
    qint64 selectedRow() const { return m_app->app().homeObject()->selectedRow(); }

    std::unique_ptr<AppFixture> m_app;
};

void TestStageInput::cleanup() { m_app.reset(); }

bool TestStageInput::startOnGig(const std::function<void(Settings&)>& configure)
{
    m_app = std::make_unique<AppFixture>();
    fillLibrary(*m_app);
    if (configure)
        configure(m_app->library.profile);
    if (!m_app->startOnManualClock())
        return false;
    return QTest::qWaitFor([this] { return m_app->items(QStringLiteral("listRow")).size() > 3; }, kTimeoutMs) &&
           QTest::qWaitFor([this] { return m_app->text(QStringLiteral("screenTitle")) == QLatin1String("Gig"); },
                           kTimeoutMs);
}

bool TestStageInput::openSong(int row, const QString& title)
{
    for (QQuickItem* candidate : m_app->items(QStringLiteral("listRow"))) {
        if (candidate->property("index").toInt() == row) {
            tap(candidate);
            return titleBecomes(title + QStringLiteral(" - Ready"));
        }
    }
    return false;
}

void TestStageInput::tap(QQuickItem* item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&m_app->window(), Qt::LeftButton, {}, centre.toPoint());
}

void TestStageInput::keysAfterTheTransposeDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel") << "cancelButton";
    QTest::newRow("OK") << "okButton";
}

void TestStageInput::keysAfterTheTransposeDialog()
{
    QFETCH(QString, answer);
    QVERIFY(startOnGig());
    QVERIFY(openSong(0, QStringLiteral("Alpha")));
    // The gear sits at the right of the title bar, beyond the offscreen window's width
    // once the page filled the "screen": pressed through its signal, as a tap does.
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("transposeButton"))));
    QVERIFY(QTest::qWaitFor([this] { return m_app->app().transposeObject()->isOpen(); }, kTimeoutMs));
    QQuickItem* button = m_app->item(answer);
    QVERIFY(QTest::qWaitFor([button] { return button->isVisible() && button->width() > 0; }, kTimeoutMs));
    tap(button);
    QVERIFY(QTest::qWaitFor([this] { return !m_app->app().transposeObject()->isOpen(); }, kTimeoutMs));
    key(Qt::Key_Space);
    QVERIFY(titleBecomes(QStringLiteral("Alpha - Playing")));
    key(Qt::Key_PageDown);
    QVERIFY(titleBecomes(QStringLiteral("Bravo - Ready")));
}

void TestStageInput::keysAfterATitleBarButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("MIDI") << "midiButton";
    QTest::newRow("TL Connect") << "connectButton";
    QTest::newRow("Cantabile") << "cantabileButton";
}

void TestStageInput::keysAfterATitleBarButton()
{
    QFETCH(QString, button);
    QVERIFY(startOnGig([](Settings& profile) {
        profile.midi = true;
        profile.tavrineConnect = true;
        profile.cantabileNetwork = true;
        profile.cantabileHost = QStringLiteral("127.0.0.1:9");
    }));
    QVERIFY(openSong(0, QStringLiteral("Alpha")));
    QQuickItem* pressed = m_app->item(button);
    QVERIFY(pressed && pressed->isVisible());
    tap(pressed);
    QVERIFY(!pressed->hasActiveFocus());
    // Space is the pedal's play, not a second press of the button.
    key(Qt::Key_Space);
    QVERIFY(titleBecomes(QStringLiteral("Alpha - Playing")));
    key(Qt::Key_Space);
    QVERIFY(titleBecomes(QStringLiteral("Alpha - Paused")));
}

void TestStageInput::keysAfterABanner()
{
    QVERIFY(startOnGig());
    QVERIFY(openSong(0, QStringLiteral("Alpha")));
    m_app->app().screensObject()->showInform(QStringLiteral("MIDI device connected"));
    QVERIFY(QTest::qWaitFor([this] { return !m_app->banners().isEmpty(); }, kTimeoutMs));
    key(Qt::Key_PageDown);
    QVERIFY(titleBecomes(QStringLiteral("Bravo - Ready")));
}

void TestStageInput::escapeLeavesTheSongPage()
{
    QVERIFY(startOnGig());
    QVERIFY(openSong(1, QStringLiteral("Bravo")));
    // The gear sits at the right of the title bar, beyond the offscreen window's width
    // once the page filled the "screen": pressed through its signal, as a tap does.
    QVERIFY(AppFixture::click(m_app->item(QStringLiteral("transposeButton"))));
    QVERIFY(QTest::qWaitFor([this] { return m_app->app().transposeObject()->isOpen(); }, kTimeoutMs));
    // The open dialog takes Escape as Cancel; the page stays.
    key(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return !m_app->app().transposeObject()->isOpen(); }, kTimeoutMs));
    QCOMPARE(m_app->screenDepth(), 2);
    key(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return m_app->screenDepth() == 1; }, kTimeoutMs));
}

void TestStageInput::homeListHandsFree()
{
    QVERIFY(startOnGig());
    QCOMPARE(selectedRow(), qint64(-1)); // before the first song
    // Next passes over the section "Break" and stays on the last song.
    const std::pair<Qt::Key, qint64> moves[] = {{Qt::Key_PageDown, 0}, {Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 3},
                                                {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 1}};
    for (const auto& [pressed, row] : moves) {
        key(pressed);
        QCOMPARE(selectedRow(), row);
    }
    QQuickItem* bravo = nullptr;
    for (QQuickItem* candidate : m_app->items(QStringLiteral("listRow"))) {
        if (candidate->property("index").toInt() == 1)
            bravo = candidate;
    }
    QVERIFY(bravo);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bravo);
    QVERIFY(iface && iface->state().selected);
    // Play opens the highlighted song, with the shown list as its list.
    key(Qt::Key_Space);
    QVERIFY(titleBecomes(QStringLiteral("Bravo - Ready")));
    QCOMPARE(m_app->text(QStringLiteral("nextText")), QStringLiteral("- next: Break -"));
    // Back on the list after moving on to Charlie: the highlight is on Charlie, and the
    // next press of "next" stays there (the last song).
    key(Qt::Key_PageDown);
    QVERIFY(titleBecomes(QStringLiteral("Break - Ready")));
    key(Qt::Key_PageDown);
    QVERIFY(titleBecomes(QStringLiteral("Charlie - Ready")));
    key(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return m_app->screenDepth() == 1; }, kTimeoutMs));
    QCOMPARE(selectedRow(), qint64(3));
    key(Qt::Key_PageUp);
    QCOMPARE(selectedRow(), qint64(1));
}

void TestStageInput::accessiblePressActsAsAClick()
{
    QVERIFY(startOnGig());
    // The drawer's button opens it, an entry of the drawer loads its list.
    QVERIFY(pressAccessibly(m_app->itemNamed(QStringLiteral("Menu"))));
    QVERIFY(QTest::qWaitFor([this] { return m_app->itemNamed(QStringLiteral("All Songs")) != nullptr; }, kTimeoutMs));
    QVERIFY(pressAccessibly(m_app->itemNamed(QStringLiteral("All Songs"))));
    QVERIFY(QTest::qWaitFor([this] { return m_app->text(QStringLiteral("screenTitle")) == QLatin1String("All Songs"); },
                            kTimeoutMs));
    // A row of the list opens its song; the song page's buttons and dialogs answer too.
    QVERIFY(pressAccessibly(m_app->itemNamed(QStringLiteral("Alpha"))));
    QVERIFY(titleBecomes(QStringLiteral("Alpha - Ready")));
    const std::pair<const char*, const char*> presses[] = {
        {"Play", "Alpha - Playing"}, {"Pause", "Alpha - Paused"}, {"Next song", "Bravo - Ready"}};
    for (const auto& [name, title] : presses) {
        QVERIFY2(pressAccessibly(m_app->itemNamed(QLatin1String(name))), name);
        QVERIFY(titleBecomes(QLatin1String(title)));
    }
    QVERIFY(pressAccessibly(m_app->itemNamed(QStringLiteral("Transpose"))));
    QVERIFY(QTest::qWaitFor([this] { return m_app->app().transposeObject()->isOpen(); }, kTimeoutMs));
    QVERIFY(pressAccessibly(m_app->item(QStringLiteral("cancelButton"))));
    QVERIFY(QTest::qWaitFor([this] { return !m_app->app().transposeObject()->isOpen(); }, kTimeoutMs));
    QVERIFY(pressAccessibly(m_app->itemNamed(QStringLiteral("Back"))));
    QVERIFY(QTest::qWaitFor([this] { return m_app->screenDepth() == 1; }, kTimeoutMs));
}

TAVRINE_TEST_MAIN(TestStageInput)
#include "tst_stage_input.moc"
