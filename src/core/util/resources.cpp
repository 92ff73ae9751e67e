#include "core/util/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function in the namespace it is used in; the
// function rcc generates is global, so the call must be made outside namespace tavrine.
static bool registerCompiledResources()
{
    Q_INIT_RESOURCE(tavrine);
    return true;
}

namespace tavrine {

void initResources()
{
    static const bool registered = registerCompiledResources();
    Q_UNUSED(registered);
}

} // namespace tavrine
