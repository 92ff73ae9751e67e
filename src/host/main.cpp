// Tavrine's host program: owns the process, the event loop and the main window, registers
// the platform services and hands everything else to App. It reads no command-line options.

#include "backends/build_info.h"
#include "backends/desktop_services.h"
#include "backends/single_instance.h"
#include "core/platform/platform_registry.h"
#include "core/util/logging.h"
#include "host/main_window.h"
#include "ui/app_entry.h"
#include "ui/shell/scene_graph_choice.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavrine"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrine"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(tavrine::buildVersionName()));
    // The desktop entry's name: the desktop matches the window with its menu entry by it.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(tavrine::desktopFileName()));

    // One instance at a time: a second start brings the running window to the front and ends
    // before it opens the MIDI ports, the TL Connect port or the library.
    tavrine::SingleInstance instance(tavrine::SingleInstance::defaultSocketPath());
    if (instance.claim() == tavrine::SingleInstance::Role::Secondary)
        return 0;
    // Without the icon resource the window keeps the desktop's default icon.
    const QString icon = QStringLiteral(":/icons/tavrine.svg");
    if (QFile::exists(icon))
        QGuiApplication::setWindowIcon(QIcon(icon));
    // Closing the main window ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // Before the first window: where no GPU draws, Qt Quick's software renderer does.
    tavrine::applySceneGraphChoice();
    tavrine::PlatformRegistry platform;
    tavrine::MainWindow window;
    tavrine::registerPlatformServices(platform, window);
    QObject::connect(&instance, &tavrine::SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.requestActivate();
        qCInfo(lcPlatform) << "Tavrine was started again: its window was brought to the front";
    });

    tavrine::App app(platform, window);
    if (!app.start())
        return 1;
    window.show();
    application.exec();
    return 0;
}
