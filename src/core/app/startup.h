#pragma once

namespace tavrine {

class ServiceRegistry;

// The start-up steps that prepare the program's state and its window before the first
// screen is drawn: the global state (library, sources, profiles, preferences), the lists of
// the current source, and the window's place, size, minimum size and always-on-top.
void prepareStartup(ServiceRegistry& services);

} // namespace tavrine
