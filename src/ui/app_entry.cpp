#include "ui/app_entry.h"

#include "core/app/service_registry.h"
#include "core/app/startup.h"
#include "core/platform/platform_services.h"
#include "core/song/fonts.h"
#include "core/state/global_data_manager.h"
#include "core/state/theme_provider.h"
#include "core/util/logging.h"
#include "ui/home/home_page.h"
#include "ui/shell/navigation_stack.h"
#include "ui/shell/theme_applier.h"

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
