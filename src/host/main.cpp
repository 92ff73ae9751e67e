// Tavrine's host program: owns the process, the event loop and the main window, registers
// the platform services and hands everything else to App. It reads no command-line options.

#include "backends/build_info.h"
#include "backends/desktop_services.h"
#include "core/platform/platform_registry.h"
#include "host/main_window.h"
#include "ui/app_entry.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrine"));
    QApplication::setOrganizationName(QStringLiteral("Tavrine"));
    QApplication::setApplicationVersion(QString::fromLatin1(tavrine::buildVersionName()));
    // Closing the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    tavrine::PlatformRegistry platform;
    tavrine::MainWindow window;
    tavrine::registerPlatformServices(platform, window);

    tavrine::App app(platform, window);
    app.start();
    window.show();
    application.exec();
    return 0;
}
