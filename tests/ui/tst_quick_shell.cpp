#include "core/links/midi_alert.h"
#include "core/links/midi_helper.h"
#include "core/messages/banner_model.h"
#include "core/messages/popup_dialogs.h"
#include "core/messages/popup_host.h"
#include "core/app/service_registry.h"
#include "core/perform/song_page_logic.h"
#include "core/screens/about_page_logic.h"
#include "core/state/global_data_manager.h"
#include "core/song/ink_bands.h"
#include "core/song/screen_data.h"
#include "core/song/song_tiles.h"
#include "core/state/theme_provider.h"
#include "core/util/clock.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "support/ui/app_fixture.h"
#include "ui/shell/navigation_stack.h"
#include "ui/app_entry.h"
#include "ui/dialogs/transpose_dialog.h"
#include "ui/items/song_view.h"
#include "ui/items/window_frame_ticker.h"
#include "ui/shell/scene_graph_choice.h"
#include "ui/shell/software_style_mends.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QCoroTask>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QScreen>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tavrine;
using test::accessibleName;
using test::itemsNamed;

namespace {

QQuickItem* findItem(QQuickItem* root, const char* objectName)
{
    return root->findChild<QQuickItem*>(QString::fromLatin1(objectName));
}

// `count` lines of text; with `blankEvery`, every so many lines is empty.
std::shared_ptr<PrompterSong> songOfLines(int count, double lineHeight, int blankEvery = 0)
{
    auto song = std::make_shared<PrompterSong>();
    for (int i = 0; i < count; ++i) {
        PrompterBlock block;
        const bool blank = blankEvery > 0 && i % blankEvery == blankEvery - 1;
        block.setText(blank ? QString() : QStringLiteral("Line %1 of the song").arg(i), 28, false, false, Qt::white);
        PrompterLine line = PrompterLine::singleBlock(block);
        line.height = lineHeight;
        song->lines.append(line);
    }
    song->calcPositions();
    return song;
}

// What the prompter painter draws of `song` at `offset` into an image of `size` pixels: what
// a song view of that size must show.
QImage paintedByThePainter(const PrompterSong& song, double offset, const Settings& settings, QSize size,
                           qreal ratio = 1)
{
    QImage painted(size, QImage::Format_RGB32);
    painted.setDevicePixelRatio(ratio);
    QPainter painter(&painted);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PrompterPainter(&song.lines, offset, true, settings).paint(painter, QSizeF(size) / ratio);
    painter.end();
    painted.setDevicePixelRatio(1);
    return painted;
}

// A song view filling a window of `size`, on `settings`.
struct SongViewWindow {
    QQuickWindow window;
    SongView* view = nullptr;

    explicit SongViewWindow(QSize size, const Settings& settings = Settings())
    {
        window.resize(size);
        view = new SongView(window.contentItem());
        view->setSize(size);
        view->setSettings(settings);
    }
};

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
    void songViewPaintsEachTileOnceWhenItComesNear();
    void inkBandsHoldEveryPixelOffTheBackgroundPackedInPlace_data();
    void inkBandsHoldEveryPixelOffTheBackgroundPackedInPlace();
    void songViewShowsWhatThePainterPaints();
    void songViewShowsANewSongInItsPlace();
    void songViewPaintsTheNextSongIntoImagesMadeAhead();
    void songViewHoldsAFewScreensOfALongSong();
    void songViewShowsAFirstScreenPaintedAheadOnlyWhereItFits_data();
    void songViewShowsAFirstScreenPaintedAheadOnlyWhereItFits();
    void theSoftwareRendererIsChosenWhereNoGpuDraws_data();
    void theSoftwareRendererIsChosenWhereNoGpuDraws();
    void softwareRendererShowsLiftedSurfaces();
    void softwareRendererLeavesNoRippleBehind();
    void frameTickerPacesALoopThatDoesNotWait();
    void songViewWaitsWithPleaseWait();
    void transposeDialogAnswers();
    void searchTypingOpensAResultOnTheResults();
    void aboutShowsVersionAndOpensLinks();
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
    QQuickItem* ok = itemsNamed(window.rootObject(), QStringLiteral("welcomeOk")).value(0);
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

    QQuickItem* menu = itemsNamed(window.rootObject(), QStringLiteral("menuButton")).value(0);
    QVERIFY(menu);
    QCOMPARE(accessibleName(menu), QStringLiteral("Menu"));

    // The drawer (in the window's overlay) switches the theme and names the one it switches to.
    QQuickItem* themeEntry = findItem(window.contentItem(), "themeEntry");
    QVERIFY(themeEntry);
    QCOMPARE(accessibleName(themeEntry), QStringLiteral("Light Mode"));
    QVERIFY(QMetaObject::invokeMethod(themeEntry, "clicked"));
    QTRY_VERIFY(!app.theme().isDark());
    QCOMPARE(accessibleName(themeEntry), QStringLiteral("Dark Mode"));
    for (const char* name : {"allSongsEntry", "syncEntry", "profileEntry", "aboutEntry", "exitEntry"}) {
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

void TestQuickShell::songViewPaintsEachTileOnceWhenItComesNear()
{
    SongViewWindow shown(QSize(400, 600));
    QQuickWindow& window = shown.window;
    SongView* view = shown.view;
    // 12,000 pixels of song: 24 tiles, of which the first screen and its margin need 3.
    view->setSong(songOfLines(300, 40));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(view->tileCount(), 3);
    QCOMPARE(view->paintCount(), 3);

    // Scrolling down 750 pixels brings one more tile near; back up paints nothing again.
    for (int frame = 1; frame <= 100; ++frame) {
        view->setScrollOffset(frame * 7.5);
        QVERIFY(window.grabWindow().width() > 0);
    }
    for (int frame = 99; frame >= 0; --frame) {
        view->setScrollOffset(frame * 7.5);
        QVERIFY(window.grabWindow().width() > 0);
    }
    QCOMPARE(view->tileCount(), 4);
    QCOMPARE(view->paintCount(), 4);

    // A far jump paints only around where it lands: pixels 5488 to 7112, tiles 10 to 13. Its
    // frame paints the two it shows (11 and 12); the frame after it the two near them.
    view->setScrollOffset(6000);
    QVERIFY(window.grabWindow().width() > 0);
    QCOMPARE(view->paintCount(), 4 + 2);
    QTRY_COMPARE(view->paintCount(), 4 + 4);

    // The theme and the size start the tiles over, again only near the view.
    view->setDark(false);
    QVERIFY(window.grabWindow().width() > 0);
    QCOMPARE(view->tileCount(), 2);
    QTRY_COMPARE(view->tileCount(), 4);
    QCOMPARE(view->paintCount(), 8 + 4);
    view->setSize(QSizeF(300, 600));
    QVERIFY(window.grabWindow().width() > 0);
    QTRY_COMPARE(view->paintCount(), 12 + 4);
}

void TestQuickShell::inkBandsHoldEveryPixelOffTheBackgroundPackedInPlace_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QList<QRect>>("inked");  // filled with another colour
    QTest::addColumn<QList<QRect>>("bands");  // with rows joined across gaps under 4
    QTest::addColumn<int>("width");
    const QColor black(Qt::black);
    QTest::newRow("blank") << QImage::Format_RGB32 << black << QList<QRect>{} << QList<QRect>{} << 40;
    QTest::newRow("one pixel") << QImage::Format_RGB32 << black << QList<QRect>{{5, 7, 1, 1}}
                               << QList<QRect>{{5, 7, 1, 1}} << 40;
    QTest::newRow("corners") << QImage::Format_RGB32 << black << QList<QRect>{{0, 0, 1, 1}, {39, 29, 1, 1}}
                             << QList<QRect>{{0, 0, 1, 1}, {39, 29, 1, 1}} << 40;
    QTest::newRow("a gap of 3 rows joins, as wide as both")
        << QImage::Format_RGB32 << black << QList<QRect>{{10, 2, 5, 2}, {3, 7, 30, 1}} << QList<QRect>{{3, 2, 30, 6}}
        << 40;
    QTest::newRow("a gap of 4 rows parts")
        << QImage::Format_RGB32 << black << QList<QRect>{{10, 2, 5, 2}, {3, 8, 30, 1}}
        << QList<QRect>{{10, 2, 5, 2}, {3, 8, 30, 1}} << 40;
    QTest::newRow("a light background") << QImage::Format_RGB32 << QColor(0xfa, 0xfa, 0xf0)
                                         << QList<QRect>{{1, 20, 38, 10}} << QList<QRect>{{1, 20, 38, 10}} << 40;
    QTest::newRow("see-through background") << QImage::Format_ARGB32_Premultiplied << QColor(0, 0, 0, 0)
                                            << QList<QRect>{{4, 4, 4, 4}} << QList<QRect>{{4, 4, 4, 4}} << 40;
    QTest::newRow("other formats are one band")
        << QImage::Format_RGB16 << black << QList<QRect>{} << QList<QRect>{{0, 0, 40, 30}} << 40;
    // Rows wide enough to be compared a run of pixels at a time: ink found inside, at the edge
    // of and past such runs, from either end.
    QTest::newRow("wide: ink far in from both ends")
        << QImage::Format_RGB32 << black << QList<QRect>{{150, 3, 2, 2}, {280, 4, 5, 1}}
        << QList<QRect>{{150, 3, 135, 2}} << 300;
    QTest::newRow("wide: the first and last pixels")
        << QImage::Format_RGB32 << black << QList<QRect>{{0, 10, 1, 1}, {299, 10, 1, 1}}
        << QList<QRect>{{0, 10, 300, 1}} << 300;
    QTest::newRow("wide: ink either side of a run's edge")
        << QImage::Format_RGB32 << black << QList<QRect>{{63, 5, 1, 1}, {64, 6, 1, 1}, {236, 20, 1, 1}}
        << QList<QRect>{{63, 5, 2, 2}, {236, 20, 1, 1}} << 300;
}

void TestQuickShell::inkBandsHoldEveryPixelOffTheBackgroundPackedInPlace()
{
    QFETCH(QImage::Format, format);
    QFETCH(QColor, background);
    QFETCH(QList<QRect>, inked);
    QFETCH(QList<QRect>, bands);
    QFETCH(int, width);
    QImage image(width, 30, format);
    image.fill(background);
    QPainter painter(&image);
    for (const QRect& rect : inked)
        painter.fillRect(rect, QColor(200, 30, 30));
    painter.end();
    const std::vector<QRect> found = inkBands(image, background, 4);
    QCOMPARE(QList<QRect>(found.begin(), found.end()), bands);

    // Packed: each band's pixels, one band under the other, in the image's own memory, and
    // still there once the image is let go of.
    const QImage picture = image.copy();
    QImage packed = packInkBands(image, found);
    QCOMPARE(packed.isNull(), found.empty());
    if (packed.isNull())
        return;
    QCOMPARE(packed.constBits(), image.constBits());
    image = QImage();
    int top = 0;
    for (const QRect& band : found) {
        QCOMPARE(packed.copy(0, top, band.width(), band.height()), picture.copy(band));
        top += band.height();
    }
    QCOMPARE(packed.height(), top);
}

// The view draws the song's bands of ink over one fill of its background: the window must
// show just what the painter paints for the same place, blank lines and margins included.
void TestQuickShell::songViewShowsWhatThePainterPaints()
{
    const Settings settings;
    SongViewWindow shown(QSize(400, 600), settings);
    QQuickWindow& window = shown.window;
    SongView* view = shown.view;
    // Every fourth line blank: several bands in a tile, gaps between them.
    const std::shared_ptr<PrompterSong> song = songOfLines(100, 40, 4);
    view->setSong(song);
    view->setScrollOffset(437); // across two tiles
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(view->tileCount() > 0);
    const QImage shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot, paintedByThePainter(*song, 437, settings, shot.size()));
}

// Below a bar, as on the song page: the next song's tiles come after the window's first
// frame and must be drawn where the view is, not at the window's corner.
void TestQuickShell::songViewShowsANewSongInItsPlace()
{
    const Settings settings;
    SongViewWindow shown(QSize(400, 600), settings);
    shown.window.resize(400, 650);
    shown.view->setY(50);
    shown.view->setSong(songOfLines(100, 40));
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QTRY_VERIFY(shown.view->tileCount() > 0);
    QVERIFY(!shown.window.grabWindow().isNull());

    const std::shared_ptr<PrompterSong> next = songOfLines(100, 40, 3);
    shown.view->setSong(next);
    const QImage shot = shown.window.grabWindow().copy(0, 50, 400, 600).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot, paintedByThePainter(*next, 0, settings, shot.size()));
}

// The first song's tiles go into new images; meanwhile a worker makes a screen's worth of
// spares, so the next song, painted while the first one is still on screen, makes no image
// on the interface thread (fresh memory costs a page fault per page, more than the painting).
// (The first song's third tile, near the view, is painted a frame after the two it shows, into
// a spare if the worker has made them by then, and the spares are made up again.)
void TestQuickShell::songViewPaintsTheNextSongIntoImagesMadeAhead()
{
    const Settings settings;
    SongViewWindow shown(QSize(400, 600), settings);
    shown.view->setSong(songOfLines(100, 40));
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QTRY_COMPARE(shown.view->tileCount(), 3);
    QTRY_COMPARE(shown.view->spareImages(), 3);
    const int made = shown.view->imagesMade();
    QVERIFY(made == 2 || made == 3);
    const std::vector<const uchar*> madeAhead = shown.view->spareMemory();

    const std::shared_ptr<PrompterSong> next = songOfLines(100, 40, 3);
    shown.view->setSong(next);
    const QImage shot = shown.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.view->imagesMade(), made);
    // Painted into the very memory made ahead, not into a copy of it.
    const std::vector<const uchar*> painted = shown.view->tileMemory();
    QCOMPARE(painted.size(), size_t(2));
    for (const uchar* memory : painted)
        QVERIFY(std::find(madeAhead.cbegin(), madeAhead.cend(), memory) != madeAhead.cend());
    // The first song's images are spares now, for the song after.
    QCOMPARE(shown.view->spareImages(), 3 - 2 + 3);
    QCOMPARE(shot, paintedByThePainter(*next, 0, settings, shot.size()));
}

// Scrolled from top to bottom, a long song keeps only the tiles near the view: each tile
// left behind gives its image to one coming up, so no image is made on the way but the
// last, shorter tile's.
void TestQuickShell::songViewHoldsAFewScreensOfALongSong()
{
    const Settings settings;
    SongViewWindow shown(QSize(400, 600), settings);
    // 12,000 pixels: 23 tiles of 512 and a last one of 224.
    const std::shared_ptr<PrompterSong> song = songOfLines(300, 40);
    shown.view->setSong(song);
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QTRY_COMPARE(shown.view->tileCount(), 3);
    QTRY_COMPARE(shown.view->spareImages(), 3); // see songViewPaintsTheNextSongIntoImagesMadeAhead
    const int made = shown.view->imagesMade();

    double offset = 0;
    for (; offset <= 11400; offset += 60) {
        shown.view->setScrollOffset(offset);
        QVERIFY(!shown.window.grabWindow().isNull());
        QVERIFY(shown.view->tileCount() <= 6); // up to five near the view, one behind them
    }
    QCOMPARE(shown.view->paintCount(), 24);
    QCOMPARE(shown.view->imagesMade(), made + 1);

    offset -= 60;
    const QImage shot = shown.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot, paintedByThePainter(*song, offset, settings, shot.size()));
}

void TestQuickShell::songViewShowsAFirstScreenPaintedAheadOnlyWhereItFits_data()
{
    QTest::addColumn<QString>("change"); // how the screen painted ahead differs from the view
    QTest::addColumn<bool>("taken");
    QTest::newRow("as the view is") << "nothing" << true;
    QTest::newRow("another theme") << "theme" << false;
    QTest::newRow("another side margin") << "margin" << false;
    QTest::newRow("another width") << "width" << false;
    QTest::newRow("another pixel ratio") << "ratio" << false;
}

// A song that comes with its first screen painted (a prepared neighbour) shows those tiles
// and paints none itself; painted for anything other than the view as it is, the screen is
// left and the view paints the song. Either way the window shows what the painter paints.
void TestQuickShell::songViewShowsAFirstScreenPaintedAheadOnlyWhereItFits()
{
    QFETCH(QString, change);
    QFETCH(bool, taken);
    Settings settings;
    settings.sideMargin = 20;
    SongViewWindow shown(QSize(400, 600), settings);
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    const qreal ratio = shown.window.effectiveDevicePixelRatio();

    TileConditions ahead{QSizeF(400, 600), ratio, true, settings};
    if (change == QLatin1String("theme"))
        ahead.dark = false;
    else if (change == QLatin1String("margin"))
        ahead.settings.sideMargin = 60;
    else if (change == QLatin1String("width"))
        ahead.viewSize.setWidth(300);
    else if (change == QLatin1String("ratio"))
        ahead.pixelRatio = 2 * ratio;
    const std::shared_ptr<PrompterSong> song = songOfLines(100, 40, 4);
    song->firstScreen = paintFirstScreen(*song, ahead);
    // 4,000 pixels of song: the first screen and its margin are tiles 0 to 2 of 8.
    QCOMPARE(song->firstScreen->tiles.size(), size_t(3));
    const int paintsBefore = shown.view->paintCount();
    shown.view->setSong(song);
    const QImage shot = shown.window.grabWindow().convertToFormat(QImage::Format_RGB32);
    // Painted here, the frame holds the two tiles it shows; the third comes a frame later.
    QCOMPARE(shown.view->tileCount(), taken ? 3 : 2);
    QCOMPARE(shown.view->tilesTakenPainted(), taken ? 3 : 0);
    QCOMPARE(shown.view->paintCount() - paintsBefore, taken ? 0 : 2);

    QCOMPARE(shot, paintedByThePainter(*song, 0, settings, shot.size(), ratio));
}

void TestQuickShell::theSoftwareRendererIsChosenWhereNoGpuDraws_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("backendChosen");
    QTest::addColumn<bool>("softwareGlForced");
    QTest::addColumn<bool>("gpuDevice");
    QTest::addColumn<bool>("software");
    QTest::newRow("a GPU") << "xcb" << false << false << true << false;
    QTest::newRow("no GPU") << "xcb" << false << false << false << true;
    QTest::newRow("no GPU, Wayland") << "wayland-egl" << false << false << false << true;
    QTest::newRow("Mesa told to rasterise") << "xcb" << false << true << true << true;
    QTest::newRow("the user chose for Qt") << "xcb" << true << false << false << false;
    QTest::newRow("offscreen keeps Qt's own") << "offscreen" << false << false << false << false;
}

void TestQuickShell::theSoftwareRendererIsChosenWhereNoGpuDraws()
{
    QFETCH(QString, platform);
    QFETCH(bool, backendChosen);
    QFETCH(bool, softwareGlForced);
    QFETCH(bool, gpuDevice);
    QFETCH(bool, software);
    GraphicsEnvironment environment;
    environment.platform = platform;
    environment.backendChosen = backendChosen;
    environment.softwareGlForced = softwareGlForced;
    environment.gpuDevice = gpuDevice;
    QCOMPARE(chooseSceneGraph(environment) == SceneGraphChoice::Software, software);
}

namespace {

// A Material window of `qml` (items inside a dark 300×300 rectangle), with the software
// renderer's mends; shown.
struct MaterialWindow {
    QTemporaryDir folder;
    QQuickView window;
    std::unique_ptr<SoftwareStyleMends> mends = SoftwareStyleMends::forWindow(window);

    explicit MaterialWindow(const QByteArray& qml)
    {
        QFile file(folder.filePath(QStringLiteral("Window.qml")));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                   "Rectangle { width: 300; height: 300; color: '#303030'; Material.theme: Material.Dark\n" +
                   qml + "\n}\n");
        file.close();
        window.setSource(QUrl::fromLocalFile(file.fileName()));
        window.show();
    }
    QQuickItem* item(const QString& name) const { return window.rootObject()->findChild<QQuickItem*>(name); }
};

} // namespace

// The style draws a raised button's surface through a shader effect, which the software
// renderer leaves out; with the mends the surface shows (the accent colour beside the text).
void TestQuickShell::softwareRendererShowsLiftedSurfaces()
{
    MaterialWindow shown("Button { objectName: 'lifted'; x: 20; y: 20; width: 200; highlighted: true; text: 'Go' }");
    QVERIFY(shown.mends);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QQuickItem* button = shown.item(QStringLiteral("lifted"));
    QVERIFY(button);
    const QImage shot = shown.window.grabWindow();
    // Left of the centred text, inside the surface: the colour the style gives the surface.
    auto* surface = button->property("background").value<QQuickItem*>();
    QVERIFY(surface);
    const QColor colour = surface->property("color").value<QColor>();
    QVERIFY(colour != QColor(0x30, 0x30, 0x30));
    const QPoint inside = surface->mapToScene(QPointF(12, surface->height() / 2)).toPoint();
    QCOMPARE(shot.pixelColor(inside), colour);
}

// Pressing a row starts the style's ripple, which the software renderer would draw as a disc
// at the window's corner and leave there.
void TestQuickShell::softwareRendererLeavesNoRippleBehind()
{
    MaterialWindow shown("ItemDelegate { objectName: 'row'; y: 200; width: 300; text: 'Row' }");
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QTest::mousePress(&shown.window, Qt::LeftButton, {}, QPoint(150, 220));
    QTest::qWait(400);
    const QImage shot = shown.window.grabWindow();
    QTest::mouseRelease(&shown.window, Qt::LeftButton, {}, QPoint(150, 220));
    QCOMPARE(shot.pixelColor(5, 5), QColor(0x30, 0x30, 0x30));
    QCOMPARE(shot.pixelColor(5, 150), QColor(0x30, 0x30, 0x30));
}

// The offscreen software renderer's loop renders as fast as frames are asked for; the song
// page's ticker asks no faster than the screen refreshes (the bound below leaves room for
// timer slack, not for a loop running free: that gave half again as many frames here).
void TestQuickShell::frameTickerPacesALoopThatDoesNotWait()
{
    QQuickWindow window;
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SystemClock clock;
    WindowFrameTicker ticker(window, clock);
    int ticks = 0;
    double movedMs = 0;
    QObject::connect(&ticker, &FrameTicker::frame, [&](double elapsed) {
        ++ticks;
        movedMs += elapsed;
    });
    QElapsedTimer wall;
    wall.start();
    ticker.start();
    QTest::qWait(1000);
    ticker.stop();
    const double refreshHz = window.screen() && window.screen()->refreshRate() > 1 ? window.screen()->refreshRate() : 60.0;
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY2(ticks <= int(double(wall.elapsed()) / 1000.0 * refreshHz * 1.25) + 5, qPrintable(QString::number(ticks)));
    // However many frames came, the ticks carry the time that passed.
    QVERIFY(movedMs <= double(wall.elapsed()));
}

void TestQuickShell::songViewWaitsWithPleaseWait()
{
    Settings settings;
    settings.backgroundColor = QStringLiteral("#000000");
    settings.textSize = 30;
    SongViewWindow shown(QSize(300, 200), settings);
    QQuickWindow& window = shown.window;
    SongView* view = shown.view;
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

    // A question still open when the dialog goes ends as cancelled, and so does one waiting
    // behind it: neither is left suspended for good.
    auto going = std::make_unique<TransposeDialog>();
    bool firstDone = false;
    bool secondDone = false;
    result = std::make_pair(9, 9);
    recordTranspose(*going, 1, 2, &result, &firstDone);
    std::optional<std::pair<int, int>> second = std::make_pair(9, 9);
    recordTranspose(*going, 3, 4, &second, &secondDone);
    going.reset();
    QVERIFY(firstDone && secondDone);
    QVERIFY(!result.has_value());
    QVERIFY(!second.has_value());
}

namespace {

// A window on a three-song library, the welcome page off, the home list shown.
struct LibraryWindow {
    test::FakePlatform platform;
    QQuickView window;
    std::unique_ptr<App> app;

    bool start()
    {
        test::LibraryFixture library(platform);
        library.addSong({QStringLiteral("Alpha"), QByteArray("{title: Alpha}\n[C]la la\n"), QStringLiteral("Ann"), -1,
                         QStringLiteral("r"), 6})
            .addSong({QStringLiteral("Bravo"), QByteArray("{title: Bravo}\n[G]la la\n"), QStringLiteral("Lena Banda")})
            .addSong({QStringLiteral("Charlie"), QByteArray("{title: Charlie}\n[D]la la\n")});
        library.profile.useEnergyInList = true;
        library.start();
        platform.preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
        app = std::make_unique<App>(platform.registry, window);
        if (!app->start())
            return false;
        window.resize(600, 800);
        window.show();
        window.requestActivate();
        return QTest::qWaitForWindowActive(&window);
    }
    // The item named `name` anywhere in the window (pages, drawer, popups).
    QQuickItem* item(const char* name) const
    {
        const QList<QQuickItem*> found = itemsNamed(window.contentItem(), QString::fromLatin1(name));
        for (QQuickItem* candidate : found) {
            if (candidate->isVisible())
                return candidate;
        }
        // Popups (the drawer) keep their content outside the window's item tree.
        return found.isEmpty() ? window.contentItem()->findChild<QQuickItem*>(QString::fromLatin1(name)) : found.value(0);
    }
};

// Types `text` (ASCII) into the window's focused item, key by key.
void typeText(QWindow& window, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(&window, *c);
}

// The delegates of the list view `list` whose accessible names are not empty, top to bottom.
QStringList rowNames(QQuickItem* list)
{
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    QList<QQuickItem*> rows = content ? content->childItems() : QList<QQuickItem*>();
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    QStringList names;
    for (QQuickItem* row : rows) {
        const QString name = accessibleName(row);
        if (row->isVisible() && !name.isEmpty())
            names << name;
    }
    return names;
}

QQuickItem* rowNamed(QQuickItem* list, const QString& name)
{
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* row : content->childItems()) {
        if (row->isVisible() && accessibleName(row) == name)
            return row;
    }
    return nullptr;
}

} // namespace

void TestQuickShell::searchTypingOpensAResultOnTheResults()
{
    LibraryWindow shell;
    QVERIFY(shell.start());
    QQuickItem* list = shell.item("currentList");
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 4);
    QCOMPARE(rowNames(list), (QStringList{"Alpha, Ann", "Bravo, Lena Banda", "Charlie"}));

    QQuickItem* searchButton = shell.item("searchButton");
    QVERIFY(searchButton);
    QCOMPARE(accessibleName(searchButton), QStringLiteral("Search"));
    QVERIFY(QMetaObject::invokeMethod(searchButton, "clicked"));
    QTRY_COMPARE(shell.app->navigation().top(), QStringLiteral("SearchPage.qml"));

    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = shell.item("searchField")) && field->isVisible());
    QQuickItem* results = shell.item("searchResults");
    QQuickItem* clear = shell.item("clearButton");
    QVERIFY(results && clear);
    QCOMPARE(accessibleName(field), QStringLiteral("search"));
    QCOMPARE(accessibleName(clear), QStringLiteral("clear"));
    QCOMPARE(accessibleName(results), QStringLiteral("Search Results"));
    QTRY_VERIFY(field->hasActiveFocus()); // typing can start at once
    QCOMPARE(results->property("count").toInt(), 1); // only the empty row

    // Typed keys reach the field; one character finds nothing, two filter titles and artists.
    QTest::keyClick(&shell.window, Qt::Key_A);
    QCOMPARE(results->property("count").toInt(), 1);
    QTest::keyClick(&shell.window, Qt::Key_N);
    QTRY_COMPARE(results->property("count").toInt(), 3);
    QCOMPARE(rowNames(results), (QStringList{"Alpha, Ann", "Bravo, Lena Banda"}));

    // The clear button empties the field and the list at once.
    QVERIFY(QMetaObject::invokeMethod(clear, "clicked"));
    QCOMPARE(field->property("text").toString(), QString());
    QCOMPARE(results->property("count").toInt(), 1);
    typeText(shell.window, "band");
    QTRY_COMPARE(rowNames(results), QStringList{QStringLiteral("Bravo, Lena Banda")});
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&shell.window, Qt::Key_Backspace);
    QTRY_COMPARE(results->property("count").toInt(), 1);
    typeText(shell.window, "an");
    QTRY_COMPARE(rowNames(results), (QStringList{"Alpha, Ann", "Bravo, Lena Banda"}));

    // A result opens the song page on the results.
    QQuickItem* bravo = rowNamed(results, QStringLiteral("Bravo, Lena Banda"));
    QVERIFY(bravo);
    QVERIFY(QMetaObject::invokeMethod(bravo, "clicked"));
    QTRY_COMPARE(shell.app->navigation().top(), QStringLiteral("SongPage.qml"));
    SongPageManager& engine = shell.app->services().get<SongPageManager>();
    QTRY_COMPARE(engine.songTitle().trimmed(), QStringLiteral("Bravo"));
    QCOMPARE(engine.setlist().name, QStringLiteral("Search Results"));
    QCOMPARE(engine.setlist().items.size(), 2);
    QCOMPARE(engine.entryIndex(), 1);
    QVERIFY(engine.playsSearchResults());

    // Back on the song page returns to the results; back there to the home list.
    QQuickItem* songBack = shell.item("backButton");
    QVERIFY(songBack);
    QVERIFY(QMetaObject::invokeMethod(songBack, "clicked"));
    QTRY_COMPARE(shell.app->navigation().top(), QStringLiteral("SearchPage.qml"));
    QCOMPARE(results->property("count").toInt(), 3);
    QQuickItem* searchBack = shell.item("searchBackButton");
    QVERIFY(searchBack);
    QCOMPARE(accessibleName(searchBack), QStringLiteral("Back"));
    QVERIFY(QMetaObject::invokeMethod(searchBack, "clicked"));
    QTRY_COMPARE(shell.app->navigation().depth(), 1);
    QCOMPARE(shell.app->services().get<GlobalDataManager>().library().currentList.name, QStringLiteral("All Songs"));
}

void TestQuickShell::aboutShowsVersionAndOpensLinks()
{
    LibraryWindow shell;
    shell.platform.package->version = QStringLiteral("1.4.0");
    shell.platform.package->build = QStringLiteral("88");
    QVERIFY(shell.start());
    QQuickItem* aboutEntry = shell.item("aboutEntry");
    QVERIFY(aboutEntry);
    QCOMPARE(accessibleName(aboutEntry), QStringLiteral("About"));
    QVERIFY(QMetaObject::invokeMethod(aboutEntry, "clicked"));
    QTRY_COMPARE(shell.app->navigation().top(), QStringLiteral("AboutPage.qml"));

    QQuickItem* version = nullptr;
    QTRY_VERIFY((version = shell.item("versionText")) && version->isVisible());
    QCOMPARE(version->property("text").toString(), QStringLiteral("1.4.0 b88"));
    QCOMPARE(accessibleName(version), QStringLiteral("Version 1.4.0 b88"));
    QCOMPARE(accessibleName(shell.item("programName")), QStringLiteral("Tavrine"));
    QCOMPARE(accessibleName(shell.item("helpLink")), QStringLiteral("Tavrine Help Page"));
    QCOMPARE(accessibleName(shell.item("donationButton")), QStringLiteral("Buy me a coffee"));
    QCOMPARE(accessibleName(shell.item("webLink")), QString::fromLatin1(AboutPageManager::kWebAddress));

    QVERIFY(QMetaObject::invokeMethod(shell.item("helpLink"), "clicked"));
    QCOMPARE(shell.platform.urlLauncher->launched, QList<QUrl>{QUrl(QString::fromLatin1(AboutPageManager::kHelpAddress))});
    QVERIFY(!shell.item("linkError")->isVisible());

    // Without a browser the screen says which address could not be opened.
    shell.platform.urlLauncher->hasBrowser = false;
    QVERIFY(QMetaObject::invokeMethod(shell.item("donationButton"), "clicked"));
    QQuickItem* error = shell.item("linkError");
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(accessibleName(error),
             QStringLiteral("Could not launch ") + QString::fromLatin1(AboutPageManager::kDonationAddress));
}

TAVRINE_TEST_MAIN(TestQuickShell)
#include "tst_quick_shell.moc"
