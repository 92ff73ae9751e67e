#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace tavrine {

// Base of every platform service: the host creates them and registers them by name;
// App reaches them only through these interfaces.
class PlatformService {
public:
    virtual ~PlatformService() = default;
};

// Registration names, in the order in which the host registers them.
namespace platform_names {
inline constexpr char kFolderPicker[] = "folder_picker";
inline constexpr char kMidiDevices[] = "midi_devices";
inline constexpr char kServiceDiscovery[] = "service_discovery";
inline constexpr char kPackageInfo[] = "package_info";
inline constexpr char kPathProvider[] = "path_provider";
inline constexpr char kScreenInfo[] = "screen_info";
inline constexpr char kPreferences[] = "preferences";
inline constexpr char kSqlite[] = "sqlite";
inline constexpr char kUrlLauncher[] = "url_launcher";
inline constexpr char kWakeLock[] = "wake_lock";
inline constexpr char kWindowManager[] = "window_manager";
// Registered after the fixed eleven.
inline constexpr char kClipboard[] = "clipboard";
} // namespace platform_names

// The host's table of platform services by registration name. A service that was never
// registered answers nullptr; callers treat that as "not available here".
class PlatformRegistry {
public:
    PlatformRegistry();
    ~PlatformRegistry();
    PlatformRegistry(const PlatformRegistry&) = delete;
    PlatformRegistry& operator=(const PlatformRegistry&) = delete;

    // Registers `service` under `name`; a later registration under the same name replaces it.
    void registerService(const QString& name, std::unique_ptr<PlatformService> service);
    PlatformService* find(const QString& name) const;
    QStringList registeredNames() const;

    template <typename Interface>
    Interface* get(const QString& name) const
    {
        return dynamic_cast<Interface*>(find(name));
    }

private:
    struct Entry {
        QString name;
        std::unique_ptr<PlatformService> service;
    };
    std::vector<Entry> m_entries;
};

} // namespace tavrine
