#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace tavrine {

class Clock;
class PlatformRegistry;

// Owns every long-lived service of the program. Each service is registered with a factory
// and created on its first request; every later request returns the same instance. Services
// live until the registry is destroyed (the end of the process), newest first.
class ServiceRegistry {
public:
    // Registers the program's services, timed by the real clock.
    explicit ServiceRegistry(PlatformRegistry& platform);
    // The same with a clock of the caller's (tests drive time by hand).
    ServiceRegistry(PlatformRegistry& platform, std::unique_ptr<Clock> clock);
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    PlatformRegistry& platform() const { return m_platform; }
    Clock& clock() const { return *m_clock; }

    template <typename T>
    T& get()
    {
        return *static_cast<T*>(instance(typeid(T)));
    }
    template <typename T>
    bool isCreated() const
    {
        return created(typeid(T));
    }

    // Names of the registered services in registration order.
    QStringList registeredNames() const;
    // Names of the services created so far, in creation order.
    QStringList createdNames() const;

private:
    struct Entry {
        std::type_index type;
        QString name;
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
    };

    template <typename T>
    void add(const char* name, std::function<std::unique_ptr<T>()> factory)
    {
        m_entries.push_back({typeid(T), QString::fromLatin1(name),
                             [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); },
                             nullptr});
    }
    void registerServices();
    void* instance(std::type_index type);
    bool created(std::type_index type) const;

    PlatformRegistry& m_platform;
    std::unique_ptr<Clock> m_clock;
    std::vector<Entry> m_entries;
    std::vector<size_t> m_creationOrder; // indexes into m_entries
    QStringList m_createdNames;
};

} // namespace tavrine
