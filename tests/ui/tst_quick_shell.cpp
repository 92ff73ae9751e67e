#include "core/links/midi_alert.h"
#include "core/links/midi_helper.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"
#include "core/app/service_registry.h"
#include "core/song/screen_data.h"
#include "core/state/theme_provider.h"
#include "support/fake_platform.h"
#include "ui/app_entry.h"
#include "ui/dialogs/transpose_dialog.h"
#include "ui/items/song_view.h"

#include <QAccessible>
#include <QCoroTask>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace tavrine;

namespace {

QQuickItem* findItem(QQuickItem* root, const char* objectName)
{
    return root->findChild<QQuickItem*>(QString::fromLatin1(objectName));
}

// Items by object name in the visual tree (items made by a Repeater have no QObject parent).
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

std::shared_ptr<PrompterSong> songOfLines(int count, double lineHeight)
{
    auto song = std::make_shared<PrompterSong>();
    for (int i = 0; i < count; ++i) {
        PrompterBlock block;
        block.setText(QStringLiteral("Line %1 of the song").arg(i), 28, false, false, Qt::white);
        PrompterLine line = PrompterLine::singleBlock(block);
        line.height = lineHeight;
        song->lines.append(line);
    }
    song->calcPositions();
    return song;
}

QCoro::Task<> recordTranspose(TransposeDialog& dialog, int add, int capo, std::optional<std::pair<int, int>>* result,
                              bool* done)
{
    *result = co_await dialog.ask(add, capo);
    *done = true;
}

} // namespace

class TestQuickShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstScreenListsTheCurrentListWithNamedControls();
    void bannersAndAlertsAreShownAndNamed();
    void songViewPaintsOnLoadThemeAndSizeOnly();
    void songViewWaitsWithPleaseWait();
    void transposeDialogAnswers();
};

void TestQuickShell::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QAccessible::setActive(true);
}

void TestQuickShell::firstScreenListsTheCurrentListWithNamedControls()
{
    test::FakePlatform platform;
    QQuickView window;
    App app(platform.registry, window);
    QVERIFY(app.start());
    window.resize(600, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A first start shows the welcome page; its OK leads to the list.
    QQuickItem* ok = findItem(window.rootObject(), "welcomeOk");
    QQuickItem* list = findItem(window.rootObject(), "currentList");
    QQuickItem* hint = findItem(window.rootObject(), "emptyHint");
    QVERIFY(ok && list && hint);
    QVERIFY(ok->isVisible());
    QVERIFY(!hint->isVisible());
    QCOMPARE(accessibleName(ok), QStringLiteral("OK"));
    QVERIFY(QMetaObject::invokeMethod(ok, "clicked"));
    // A new home folder has no songs: the hint shows instead of the list (its one row is
    // the empty row that ends every list).
    QTRY_VERIFY(hint->isVisible());
    QVERIFY(!list->isVisible());
    QCOMPARE(list->property("count").toInt(), 1);
    QCOMPARE(accessibleName(hint), hint->property("text").toString());

    QQuickItem* menu = findItem(window.rootObject(), "menuButton");
    QVERIFY(menu);
    QCOMPARE(accessibleName(menu), QStringLiteral("Menu"));

    // The drawer (in the window's overlay) switches the theme and names the one it switches to.
    QQuickItem* themeEntry = findItem(window.contentItem(), "themeEntry");
    QVERIFY(themeEntry);
    QCOMPARE(accessibleName(themeEntry), QStringLiteral("Light Mode"));
    QVERIFY(QMetaObject::invokeMethod(themeEntry, "clicked"));
    QTRY_VERIFY(!app.theme().isDark());
    QCOMPARE(accessibleName(themeEntry), QStringLiteral("Dark Mode"));
    for (const char* name : {"allSongsEntry", "syncEntry", "profileEntry", "exitEntry"}) {
        QQuickItem* entry = findItem(window.contentItem(), name);
        QVERIFY2(entry, name);
        QVERIFY2(!accessibleName(entry).isEmpty(), name);
    }
}

void TestQuickShell::bannersAndAlertsAreShownAndNamed()
{
    test::FakePlatform platform;
    QQuickView window;
    App app(platform.registry, window);
    QVERIFY(app.start());
    window.resize(600, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    showSnackAlert(QStringLiteral("Source not found"), app.popups());
    // An alert message from the MIDI link reaches the screen through the link's callback.
    app.services().get<MidiHelper>().midiAlertCallback(
        {2, MidiAlertMessageType::show, QStringLiteral("G"), QStringLiteral("Verse 2")});
    const QString banner = QStringLiteral("banner");
    QTRY_COMPARE(itemsNamed(window.rootObject(), banner).size(), 4); // each edge lists both, shows its own
    QStringList named;
    for (QQuickItem* item : itemsNamed(window.rootObject(), banner)) {
        if (item->isVisible())
            named << accessibleName(item);
    }
    named.sort();
    QCOMPARE(named, (QStringList{"Source not found", "Verse 2"}));
    QVERIFY(app.services().get<MidiAlert>().isOpen(2));
}

void TestQuickShell::songViewPaintsOnLoadThemeAndSizeOnly()
{
    QQuickWindow window;
    window.resize(400, 600);
    auto* view = new SongView(window.contentItem());
    view->setSize(QSizeF(400, 600));
    Settings settings;
    view->setSettings(settings);
    view->setSong(songOfLines(300, 40));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(view->tileCount() > 1);
    const int painted = view->paintCount();
    QCOMPARE(painted, view->tileCount()); // each tile once

    // A hundred frames of scrolling move the tiles and paint nothing.
    for (int frame = 1; frame <= 100; ++frame) {
        view->setScrollOffset(frame * 7.5);
        QVERIFY(window.grabWindow().width() > 0);
    }
    QCOMPARE(view->paintCount(), painted);

    view->setDark(false);
    QVERIFY(window.grabWindow().width() > 0);
    QCOMPARE(view->paintCount(), 2 * painted);

    view->setSize(QSizeF(300, 600));
    QVERIFY(window.grabWindow().width() > 0);
    QCOMPARE(view->paintCount(), 3 * painted);
}

void TestQuickShell::songViewWaitsWithPleaseWait()
{
    QQuickWindow window;
    window.resize(300, 200);
    auto* view = new SongView(window.contentItem());
    view->setSize(QSizeF(300, 200));
    Settings settings;
    settings.backgroundColor = QStringLiteral("#000000");
    settings.textSize = 30;
    view->setSettings(settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isWaiting());
    const QImage shot = window.grabWindow();
    // Grey text (24 px) from 25 px in: nothing left of it or above it, something right after.
    auto greyIn = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(shot.pixel(x, y)) > 60)
                    return true;
        return false;
    };
    QVERIFY(!greyIn(QRect(0, 0, 300, 24)));
    QVERIFY(!greyIn(QRect(0, 0, 24, 200)));
    QVERIFY(greyIn(QRect(25, 25, 150, 30)));
    QVERIFY(!greyIn(QRect(0, 80, 300, 100))); // not centred
    const QRgb text = [&] {
        QRgb brightest = 0;
        for (int y = 25; y < 55; ++y)
            for (int x = 25; x < 175; ++x)
                brightest = qGray(shot.pixel(x, y)) > qGray(brightest) ? shot.pixel(x, y) : brightest;
        return brightest;
    }();
    QVERIFY(qGray(text) < 200); // grey, not white
}

void TestQuickShell::transposeDialogAnswers()
{
    TransposeDialog dialog;
    std::optional<std::pair<int, int>> result;
    bool done = false;
    recordTranspose(dialog, 3, 4, &result, &done);
    QVERIFY(dialog.isOpen());
    QCOMPARE(dialog.transposeText(), QStringLiteral("+3"));
    QCOMPARE(dialog.capoText(), QStringLiteral("4"));
    dialog.reset();
    QVERIFY(dialog.isOpen());
    QCOMPARE(dialog.capoText(), QStringLiteral("don't change"));
    dialog.setTranspose(-2);
    dialog.accept();
    QTRY_VERIFY(done);
    QVERIFY(result.has_value());
    QCOMPARE(*result, std::make_pair(-2, -1));

    done = false;
    recordTranspose(dialog, 1, 2, &result, &done);
    dialog.cancel();
    QTRY_VERIFY(done);
    QVERIFY(!result.has_value());
}

QTEST_MAIN(TestQuickShell)
#include "tst_quick_shell.moc"
