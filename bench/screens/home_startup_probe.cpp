// Starts a Qt Quick window and prints, on its first frame, how long that took (ms) and the
// resident memory then (kB): "bare" loads a one-rectangle QML file into a QQuickView;
// "controls" loads the least a list screen in Qt Quick Controls' Material style is (a page
// with a tool bar and a list of 10,000 two-line rows), to show what the style itself costs;
// "home" starts the program (App) on a home folder with a 10,000-song library written before
// the clock starts, and stops at the first frame that shows the home list. All run on the
// offscreen platform with the software scene graph and the basic render loop.
// Usage: home_startup_probe bare|controls|home [songs]
#include "core/app/service_registry.h"
#include "core/screens/home_page_logic.h"
#include "support/fake_platform.h"
#include "support/library_fixture.h"
#include "ui/app_entry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace tavrine;

namespace {

const char* const kBareQml = "import QtQuick\nRectangle { color: \"#303030\" }\n";

const char* const kControlsQml = R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
Page {
    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton { text: "\u2630" }
            Label { text: "All Songs"; font.pixelSize: 20; font.weight: Font.Medium; Layout.fillWidth: true }
            ToolButton { text: "\u2315" }
        }
    }
    ListView {
        anchors.fill: parent
        model: 10000
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            required property int index
            width: ListView.view.width
            background: Rectangle { color: "transparent" }
            contentItem: ColumnLayout {
                Label { text: "Song " + index; font.bold: true; font.pixelSize: 18 }
                Label { text: "Artist " + index % 97; font.pixelSize: 14 }
            }
        }
    }
}
)";

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QSG_RENDER_LOOP", "basic");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool home = arguments.value(1) == QLatin1String("home");
    const bool controls = arguments.value(1) == QLatin1String("controls");
    const int songs = arguments.value(2, QStringLiteral("10000")).toInt();

    // Files that are on disk before a real start: the library, or the QML of the others.
    std::unique_ptr<test::FakePlatform> platform;
    QTemporaryDir bareDir;
    if (home) {
        platform = std::make_unique<test::FakePlatform>();
        test::LibraryFixture library(*platform);
        for (int i = 0; i < songs; ++i)
            library.addSong({QStringLiteral("Song %1").arg(i), std::nullopt, QStringLiteral("Artist %1").arg(i % 97), -1,
                             QStringLiteral("b"), i % 11});
        library.profile.useColorInList = true;
        library.profile.useEnergyInList = true;
        library.write();
        platform->preferences->values.insert(QStringLiteral("showWelcomeScreen"), false);
    } else {
        QFile qml(bareDir.filePath(QStringLiteral("Bare.qml")));
        if (!qml.open(QIODevice::WriteOnly))
            return 2;
        qml.write(controls ? kControlsQml : kBareQml);
    }
    // Writing the files left freed memory in the heap: give it back, so that the resident
    // memory at the first frame is what the start itself holds.
    malloc_trim(0);

    const auto started = std::chrono::steady_clock::now();
    QQuickView window;
    window.resize(600, 800);
    std::unique_ptr<App> app;
    bool listReady = !home;
    if (home) {
        app = std::make_unique<App>(platform->registry, window);
        if (!app->start())
            return 3;
        HomeListModel* list = app->homeObject()->list();
        QObject::connect(list, &QAbstractItemModel::modelReset, &window,
                         [&listReady, list] { listReady = list->rowCount() > 1; });
    } else {
        if (controls)
            QQuickStyle::setStyle(QStringLiteral("Material"));
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.setSource(QUrl::fromLocalFile(bareDir.filePath(QStringLiteral("Bare.qml"))));
    }
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (!listReady)
            return;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::printf("%.3f %lld\n", ms, static_cast<long long>(residentKilobytes()));
        std::fflush(stdout);
        application.exit(0);
    });
    window.show();
    return application.exec();
}
