/*
 * Keeps services in a vector in registration order, which makes lookup a linear search by name and
 * lets the destructor release them backwards.
 */
#include "core/platform/platform_registry.h"

#include <QStringList>

namespace tavrine {

PlatformRegistry::PlatformRegistry() = default;

PlatformRegistry::~PlatformRegistry()
{
    // Services registered later may use earlier ones: release them in reverse order.
    while (!m_entries.empty())
        m_entries.pop_back();
}

void PlatformRegistry::registerService(const QString& name, std::unique_ptr<PlatformService> service)
{
    for (Entry& entry : m_entries) {
        if (entry.name == name) {
            // Assigning in place destroys the old service here and gives the new one its position,
            // so the new one is released at the old one's turn.
            entry.service = std::move(service);
            return;
        }
    }
    m_entries.push_back({name, std::move(service)});
}

PlatformService* PlatformRegistry::find(const QString& name) const
{
    for (const Entry& entry : m_entries) {
        if (entry.name == name)
            return entry.service.get();
    }
    return nullptr;
}

QStringList PlatformRegistry::registeredNames() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names << entry.name;
    return names;
}

} // namespace tavrine
