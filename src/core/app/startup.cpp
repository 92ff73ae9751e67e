#include "core/app/startup.h"

#include "core/app/service_registry.h"
#include "core/library/legacy_database.h"
#include "core/platform/platform_services.h"
#include "core/state/global_data_manager.h"
#include "core/util/logging.h"

namespace tavrine {

namespace {

// App needs these four platform services from the start; a missing one is logged and
// start-up goes on without it.
void checkPlatformBindings(const PlatformRegistry& platform)
{
    using namespace platform_names;
    for (const char* name : {kFolderPicker, kPathProvider, kPreferences, kUrlLauncher}) {
        if (!platform.find(QString::fromLatin1(name)))
            qCWarning(lcApp) << "Platform service" << name << "is not available: not registered by the host";
    }
}

} // namespace

void prepareStartup(ServiceRegistry& services)
{
    PlatformRegistry& platform = services.platform();
    checkPlatformBindings(platform);

    if (auto* sqlite = platform.get<SqliteProvider>(QString::fromLatin1(platform_names::kSqlite)))
        qCDebug(lcApp) << "Legacy database reader uses SQLite" << sqlite->libraryVersion();

    GlobalDataManager& globals = services.get<GlobalDataManager>();
    // A store without its sources file takes over the library of the legacy database.
    globals.setLegacyMigration(makeLegacyMigration([&globals] { return globals.getHomeDirectory(); }));
    globals.initGlobals();
    globals.updateContent(true);

    if (auto* window = platform.get<WindowManager>(QString::fromLatin1(platform_names::kWindowManager))) {
        window->initialize();
        window->setPosition(globals.windowState().windowPosition);
        window->setSize(globals.windowState().windowSize);
        window->setMinimumSize(QSize(400, 600));
        if (globals.profiles().settings.alwaysOnTop)
            window->setAlwaysOnTop(true);
    }
}

} // namespace tavrine
