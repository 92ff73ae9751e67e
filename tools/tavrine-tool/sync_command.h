#pragma once

#include <QStringList>

namespace tavrine {

// "tavrine-tool sync": refreshes the user's own library from its content sources, as the
// program's sync screen does, and prints the progress lines. `arguments` are the words after
// "sync". Exit status 0 when the library was refreshed (or there is no content source to
// read), 1 when it was not, 2 for wrong arguments.
int runSyncCommand(const QStringList& arguments);

} // namespace tavrine
