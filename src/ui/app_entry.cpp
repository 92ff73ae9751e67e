#include "app_entry.h"

#include "app/global_data_manager.h"
#include "app/service_registry.h"
#include "app/startup.h"
#include "app/theme_provider.h"
#include "home/home_page.h"
#include "platform/platform_services.h"
#include "shell/navigation_stack.h"
#include "shell/theme_applier.h"
#include "song/fonts.h"
#include "util/logging.h"

#include <QApplication>
#include <QFontDatabase>
#include <QDir>
#include <QMainWindow>
#include <QStyleFactory>

namespace tavrine {

App::App(PlatformRegistry& platform, QMainWindow& window) : m_platform(platform), m_window(window) {}

App::~App() = default;

void App::start()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (QFontDatabase::hasFamily(QStringLiteral("Roboto"))) {
        QFont font(QStringLiteral("Roboto"));
        font.setPointSizeF(QApplication::font().pointSizeF());
        QApplication::setFont(font);
    }
    // Roboto Mono for tab sections: installed beside the program, or in the source tree
    // when run from a build folder.
    loadApplicationFonts(findFontDirectory(
        {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/tavrine/fonts")),
         QStringLiteral(TAVRINE_SOURCE_FONTS_DIR)}));

    m_services = std::make_unique<ServiceRegistry>(m_platform);
    prepareStartup(*m_services);
    GlobalDataManager& globals = m_services->get<GlobalDataManager>();

    m_theme = std::make_unique<ThemeProvider>(globals);
    m_themeApplier = new ThemeApplier(*m_theme, this);

    m_window.setWindowTitle(QStringLiteral("Tavrine"));
    m_navigation = new NavigationStack(&m_window);
    auto* home = new HomePage(globals, *m_theme, *m_themeApplier);
    home->showProblems(globals.startupProblems);
    m_navigation->setRoot(home);
    m_window.setCentralWidget(m_navigation);

    if (auto* window = m_platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager))) {
        window->setPreventClose(true);
        connect(window, &WindowManager::closeRequested, this, &App::onCloseRequested);
    }
}

void App::onCloseRequested()
{
    m_services->get<GlobalDataManager>().storeScreenToPrefs();
    if (auto* window = m_platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager)))
        window->destroy();
}

} // namespace tavrine
