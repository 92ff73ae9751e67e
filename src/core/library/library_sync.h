#pragma once

#include "core/library/content_import.h"

#include <QString>

namespace tavrine {

// The home data directory the program uses on this computer: "TavrineData" in the user's
// documents folder (the home folder when the platform reports none).
QString defaultHomeDataDirectory();

// Refreshes the library kept in `homeDirectory` from its content sources, without a window:
// loads the store (taking over a legacy database first, as the program's first start does)
// and runs the import. A store that cannot be loaded ends it as `failed`.
ImportResult syncLibrary(const QString& homeDirectory, const ImportReport& report);

} // namespace tavrine
