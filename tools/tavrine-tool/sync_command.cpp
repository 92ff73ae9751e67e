/*
 * Runs a library sync from the command line and turns its outcome into messages and an exit
 * status. Arguments are settled first, so a help request or a wrong word returns before the
 * library is touched. Progress goes to standard output, and problems go to standard error. The
 * coroutine at the end only wraps the plain function and awaits nothing, so the sync runs to its
 * end without suspending.
 */
#include "sync_command.h"

#include "commands.h"

#include "core/library/library_sync.h"

#include <QTextStream>

#include <cstdio>

namespace tavrine {

namespace {

const char* const kUsage =
    "Usage: tavrine-tool sync\n"
    "\n"
    "Reads every content source of your Tavrine library again (the songs, setlists, books\n"
    "and MIDI mapping files of each source folder) and rebuilds the library, as the Sync\n"
    "screen does. It uses the same data folder as Tavrine: TavrineData in your documents\n"
    "folder. Progress lines go to standard output.\n"
    "\n"
    "A source whose folder cannot be read keeps its songs, setlists and books of the last sync;\n"
    "the other sources are read.\n"
    "\n"
    "Exit status: 0 when every source was read, 1 when one was not or the library could not\n"
    "be refreshed (a file that cannot be read or written), 2 for wrong arguments.\n";

} // namespace

int runSyncCommand(const QStringList& arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Help counts only as the sole word: "--help x" is refused with status 2, naming "--help".
    if (arguments.size() == 1 && (arguments.first() == QLatin1String("-h") || arguments.first() == QLatin1String("--help"))) {
        out << kUsage;
        return 0;
    }
    if (!arguments.isEmpty()) {
        err << "tavrine-tool sync: unexpected argument \"" << arguments.first() << "\"\n\n" << kUsage;
        return 2;
    }

    const QString home = defaultHomeDataDirectory();
    // Qt::endl flushes, so each progress line shows as soon as it is reported rather than waiting
    // in the stream's buffer.
    const ImportResult result = syncLibrary(home, [&out](const QString& line) { out << line << Qt::endl; });
    switch (result.outcome) {
    case ImportResult::Outcome::imported: return 0;
    // Having nothing to read is not a failure, so the status stays 0 although a note goes to
    // standard error.
    case ImportResult::Outcome::noSources:
        err << "tavrine-tool sync: the library in " << home << " has no content source; nothing to read\n";
        return 0;
    case ImportResult::Outcome::incomplete:
        // Names every unreadable source before returning, so one run shows all the folders that
        // need attention.
        for (const UnreadableSource& source : result.unreadable) {
            err << "tavrine-tool sync: the folder of source \"" << source.name << "\" cannot be read: \""
                << source.folder << "\" (" << source.reason << "); its songs, setlists and books stay as they were\n";
        }
        return 1;
    case ImportResult::Outcome::failed:
        err << "tavrine-tool sync: " << result.error << "\nThe library was not changed.\n";
        return 1;
    }
    // Reached only if the outcome matches none of the cases, and then counts as a failure.
    return 1;
}

} // namespace tavrine

namespace tavrine::tool {

QCoro::Task<int> syncCommand(QStringList args)
{
    co_return runSyncCommand(args);
}

} // namespace tavrine::tool
