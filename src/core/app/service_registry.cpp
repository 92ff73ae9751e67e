/*
 * Creates the program's long-lived services on demand and takes them down in reverse. Constructing
 * the registry only fills a table of types and factories; the first get() for a type reaches
 * instance(), which runs that entry's factory and keeps the result for later requests. Factories
 * call get() for what their service needs, so one request can create a whole chain. The order in
 * which those creations finish is recorded, and the destructor walks it backwards.
 */
#include "core/app/service_registry.h"

#include "core/control/input_router.h"
#include "core/links/cantabile_helper.h"
#include "core/links/midi_alert.h"
#include "core/links/midi_helper.h"
#include "core/links/tl_connect_helper.h"
#include "core/perform/song_page_logic.h"
#include "core/platform/platform_registry.h"
#include "core/platform/platform_services.h"
#include "core/screens/diagnostics_page_controls.h"
#include "core/screens/diagnostics_page_logic.h"
#include "core/screens/home_page_logic.h"
#include "core/screens/link_connections.h"
#include "core/screens/settings_page_logic.h"
#include "core/screens/profiles_page_logic.h"
#include "core/screens/about_page_logic.h"
#include "core/screens/search_page_logic.h"
#include "core/screens/song_page_controls.h"
#include "core/screens/sources_page_logic.h"
#include "core/screens/sync_page_logic.h"
#include "core/state/global_data_manager.h"
#include "core/state/preferences_manager.h"
#include "core/util/clock.h"

#include <stdexcept>

namespace tavrine {

ServiceRegistry::ServiceRegistry(PlatformRegistry& platform) : ServiceRegistry(platform, std::make_unique<SystemClock>()) {}

// A null clock is replaced by the system clock, so clock() can dereference m_clock without a
// check.
ServiceRegistry::ServiceRegistry(PlatformRegistry& platform, std::unique_ptr<Clock> clock)
    : m_platform(platform), m_clock(clock ? std::move(clock) : std::make_unique<SystemClock>())
{
    // The factories are only stored here, not run, so no service exists when the constructor
    // returns.
    registerServices();
}

// The services go in this body, before the members are destroyed, so m_clock is still alive for
// those that were given a reference to it. The platform is held by reference only and must outlive
// the registry.
ServiceRegistry::~ServiceRegistry()
{
    // Later services may hold references to earlier ones: destroy newest first.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        m_entries[*it].instance.reset();
}

// The order of these calls sets registeredNames(), not the order of creation. The factories must
// not ask for each other in a circle: an instance is stored only after its factory returns, so a
// circle would recurse without end.
void ServiceRegistry::registerServices()
{
    // This entry comes before the services it asks for, which works because the lambda runs at the
    // first request, when the table is complete.
    add<SongPageManager>("SongPageManager", [this] {
        // C++ does not fix the order in which the arguments of a call are evaluated, so services
        // first needed here may be created in another order than they are written.
        return std::make_unique<SongPageManager>(get<GlobalDataManager>(), get<MidiHelper>(), get<CantabileHelper>(),
                                                 get<TLConnectHelper>(), clock());
    });
    add<GlobalDataManager>("GlobalDataManager",
                           [this] { return std::make_unique<GlobalDataManager>(m_platform, get<PreferencesManager>()); });
    add<HomePageManager>("HomePageManager", [this] {
        // The wake lock is looked up once, when this service is created; one registered with the
        // platform afterwards does not reach it.
        return std::make_unique<HomePageManager>(get<GlobalDataManager>(), get<LinkConnections>(), get<InputRouter>(),
                                                 get<SyncPageManager>(), clock(),
                                                 m_platform.get<WakeLock>(QString::fromLatin1(platform_names::kWakeLock)));
    });
    add<ProfilePageManager>("ProfilePageManager", [this] { return std::make_unique<ProfilePageManager>(get<GlobalDataManager>()); });
    add<SourcePageManager>("SourcePageManager", [this] { return std::make_unique<SourcePageManager>(get<GlobalDataManager>()); });
    add<PreferencesManager>("PreferencesManager", [] { return std::make_unique<PreferencesManager>(); });
    add<SyncPageManager>("SyncPageManager", [this] { return std::make_unique<SyncPageManager>(get<GlobalDataManager>(), clock()); });
    add<CantabileHelper>("CantabileHelper", [this] { return std::make_unique<CantabileHelper>(clock()); });
    add<TLConnectHelper>("TLConnectHelper", [this] { return std::make_unique<TLConnectHelper>(*m_clock, m_platform); });
    add<MidiHelper>("MidiHelper", [this] {
        return std::make_unique<MidiHelper>(
            m_platform.get<MidiDeviceService>(QString::fromLatin1(platform_names::kMidiDevices)));
    });
    add<MidiAlert>("MidiAlert", [] { return std::make_unique<MidiAlert>(); });
    // The links as the visible screen uses them: opened, closed and wired for the profile.
    add<LinkConnections>("LinkConnections", [this] {
        return std::make_unique<LinkConnections>(get<MidiHelper>(), get<CantabileHelper>(), get<TLConnectHelper>());
    });
    add<SongPageControls>("SongPageControls", [this] {
        return std::make_unique<SongPageControls>(get<GlobalDataManager>(), get<SongPageManager>(), get<LinkConnections>(),
                                                  get<InputRouter>(), m_platform);
    });
    // The keys as the screen on top takes them, by the active profile's key table.
    add<InputRouter>("InputRouter", [this] {
        // Asking for the global data here makes it older than the router, so it is destroyed later
        // and the captured reference stays valid for the router's whole life.
        GlobalDataManager& globals = get<GlobalDataManager>();
        // The settings are read anew at each call, so a change of profile counts from the next
        // key. The return type is spelled out because a plain lambda would return a copy, leaving
        // the router with a reference to a dead temporary.
        return std::make_unique<InputRouter>([&globals]() -> const Settings& { return globals.profiles().settings; });
    });
    add<SettingsPageManager>("SettingsPageManager", [this] {
        return std::make_unique<SettingsPageManager>(get<GlobalDataManager>(), get<PreferencesManager>(), get<MidiHelper>(),
                                                     clock());
    });
    add<DiagnosticsPageManager>("DiagnosticsPageManager", [this] {
        return std::make_unique<DiagnosticsPageManager>(get<GlobalDataManager>(), get<MidiHelper>(), get<CantabileHelper>(),
                                                        get<TLConnectHelper>(), clock());
    });
    add<DiagnosticsPageControls>("DiagnosticsPageControls", [this] {
        return std::make_unique<DiagnosticsPageControls>(get<DiagnosticsPageManager>(), clock(), m_platform);
    });
    add<SearchPageManager>("SearchPageManager", [this] {
        return std::make_unique<SearchPageManager>(get<GlobalDataManager>(), get<LinkConnections>(), m_platform);
    });
    add<AboutPageManager>("AboutPageManager",
                          [this] { return std::make_unique<AboutPageManager>(get<GlobalDataManager>(), m_platform); });
}

// Finds the entry by type, creating its service if needed. If a type were registered twice, the
// first entry would win.
void* ServiceRegistry::instance(std::type_index type)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].type != type)
            continue;
        if (!m_entries[i].instance) {
            // A factory may ask for other services, which are then created before this one.
            std::shared_ptr<void> created = m_entries[i].factory();
            // Stored only once the factory has returned: if it throws, the entry stays empty and
            // the next request tries again, while services it had already asked for remain.
            m_entries[i].instance = std::move(created);
            // Nested requests have added their indexes by now, so a service follows those its
            // factory asked for. In a fresh registry, a first request for SyncPageManager gives 5,
            // 1, 6 (PreferencesManager, GlobalDataManager, SyncPageManager), and the destructor
            // resets 6, 1, 5.
            m_creationOrder.push_back(i);
            m_createdNames << m_entries[i].name;
        }
        // The registry keeps ownership. The pointer was made from the very type it is looked up
        // by, which is what makes the cast in get() valid.
        return m_entries[i].instance.get();
    }
    // Asking for a type that was never registered is a programming error, not a user one.
    throw std::logic_error("service not registered");
}

// Only looks, and creates nothing. A type that was never registered gives false here, where
// instance() throws.
bool ServiceRegistry::created(std::type_index type) const
{
    for (const Entry& entry : m_entries) {
        if (entry.type == type)
            return entry.instance != nullptr;
    }
    return false;
}

QStringList ServiceRegistry::registeredNames() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names << entry.name;
    return names;
}

QStringList ServiceRegistry::createdNames() const { return m_createdNames; }

} // namespace tavrine
