#pragma once

#include "core/platform/platform_services.h"

class QQuickView;

namespace tavrine {

// Registers the real platform services with `registry`, under their names, in the fixed
// order App relies on.
void registerPlatformServices(PlatformRegistry& registry, QQuickView& window);

} // namespace tavrine
