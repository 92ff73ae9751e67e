/*
 * Fills two registry slots with fakes, so code that looks these services up by name reaches no
 * real device or network.
 */
#include "support/fake_link_services.h"

#include "core/platform/platform_registry.h"
#include "support/fake_midi_devices.h"
#include "support/fake_platform.h"
#include "support/fake_service_discovery.h"

namespace tavrine::test {

FakeMidiDevices& registerFakeLinkServices(FakePlatform& platform)
{
    auto midi = std::make_unique<FakeMidiDevices>();
    // Taken before the move, because midi is null once the registry has been given the object.
    FakeMidiDevices& devices = *midi;
    platform.registry.registerService(QString::fromLatin1(platform_names::kMidiDevices), std::move(midi));
    platform.registry.registerService(QString::fromLatin1(platform_names::kServiceDiscovery),
                                      std::make_unique<FakeServiceDiscovery>());
    return devices;
}

} // namespace tavrine::test
