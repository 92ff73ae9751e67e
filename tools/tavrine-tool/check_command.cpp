// tavrine-tool check: what a performer wants to know about song files before the gig.

#include "commands.h"
#include "song_options.h"

#include "core/song/song_json.h"
#include "core/util/json.h"

#include <QHash>
#include <nlohmann/json.hpp>

namespace tavrine::tool {

namespace {

// The sign is split off first, because integer division would lose it for short times: -5 / 60 is
// 0, yet -5 must read "-0:05". Minutes do not roll over into hours, so 3725 gives "62:05".
QString clockText(int seconds)
{
    const int sign = seconds < 0 ? -1 : 1;
    const int abs = seconds * sign;
    return QStringLiteral("%1%2:%3").arg(sign < 0 ? QStringLiteral("-") : QString()).arg(abs / 60).arg(abs % 60, 2, 10, QLatin1Char('0'));
}

// "{define} lines 3, 4; {columns} line 7": each name once, in the order first met.
QString ignoredOnStage(const QList<IgnoredDirective>& ignored)
{
    // Keeps the order of first appearance, which the hash cannot give back when it is iterated.
    QStringList names;
    QHash<QString, QStringList> lines;
    for (const IgnoredDirective& directive : ignored) {
        if (!lines.contains(directive.name))
            names << directive.name;
        // operator[] inserts a missing name, so the contains() test has to run before this. A
        // directive met twice on one line lists that line twice.
        lines[directive.name] << QString::number(directive.line);
    }
    QStringList parts;
    for (const QString& name : names) {
        const QStringList& at = lines.value(name);
        // The three-argument arg() fills all places in one pass, so a percent sequence inside a
        // directive's name is not taken for a placeholder.
        parts << QStringLiteral("{%1} %2 %3").arg(name, at.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                                                 at.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}

// Builds the whole text report of one file, ending in a newline. An unreadable file gets only its
// error, and its translation is not looked at.
QString describe(const QString& path, const SongFile& file)
{
    QString text = path + QLatin1Char('\n');
    if (!file.readable)
        return text + QStringLiteral("  problem: %1\n").arg(file.error);
    const Translation& t = file.translation;
    for (const SongProblem& problem : t.problems) {
        // A line number of 0 or less marks a problem that belongs to no single line.
        text += problem.line > 0 ? QStringLiteral("  line %1: %2\n").arg(problem.line).arg(problem.message)
                                 : QStringLiteral("  %1\n").arg(problem.message);
    }
    // Not problems: what a scrolling screen leaves alone, said so that nobody looks for it.
    if (!t.ignoredOnStage.isEmpty())
        text += QStringLiteral("  ignored on stage: %1\n").arg(ignoredOnStage(t.ignoredOnStage));
    if (t.songCount > 1)
        text += QStringLiteral("  songs in the file: %1\n").arg(t.songCount);
    const PrompterSong& song = t.song;
    // What the timetable gives, however the song is timed (a duration, time marks, bars).
    const int duration = song.runningSeconds();
    text += QStringLiteral("  duration: %1 (%2 s)\n").arg(clockText(duration)).arg(duration);
    if (!song.hasScrollInfo) {
        text += QStringLiteral("  scroll table: none, the song moves only by hand\n");
    } else {
        // The widths 10, 9 and 11 are repeated for the rows below; change both together or the
        // columns drift apart.
        text += QStringLiteral("  scroll table:\n  %1 %2 %3\n")
                    .arg(QStringLiteral("position"), 10)
                    .arg(QStringLiteral("seconds"), 9)
                    .arg(QStringLiteral("speed px/s"), 11);
        for (const ScrollEntry& entry : song.scrolls) {
            text += QStringLiteral("  %1 %2 %3\n")
                        .arg(entry.position, 10, 'f', 1)
                        .arg(entry.time, 9)
                        .arg(entry.speed, 11, 'f', 3);
        }
    }
    for (const PauseEntry& pause : song.pauses) {
        // A negative length means the pause has no end of its own; 0 still prints as "0 s".
        text += pause.seconds < 0 ? QStringLiteral("  pause at %1: stop until resumed\n").arg(pause.position, 0, 'f', 1)
                                  : QStringLiteral("  pause at %1: %2 s\n").arg(pause.position, 0, 'f', 1).arg(pause.seconds);
    }
    text += t.problems.isEmpty() ? QStringLiteral("  no problems\n")
                                 : QStringLiteral("  %1 problem(s)\n").arg(t.problems.size());
    return text;
}

} // namespace

// Runs through all the songs even when one fails, and the exit status then covers the whole batch.
// Bad arguments or a profile that doesn't load end it before any file is translated.
QCoro::Task<int> checkCommand(QStringList args)
{
    bool json = false;
    bool light = false;
    QString profilePath;
    QStringList songs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--light")) {
            light = true;
        } else if (arg == QLatin1String("--profile") && i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, even "--json". As the last argument,
            // --profile has no value, fails the test above and is reported as an unknown option.
            profilePath = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            err(QStringLiteral("tavrine-tool check: unknown option %1\n").arg(arg));
            co_return kExitUsage;
        } else {
            songs << arg;
        }
    }
    if (songs.isEmpty()) {
        err(QStringLiteral("tavrine-tool check: no song file given\n"));
        co_return kExitUsage;
    }
    const std::optional<Settings> settings = loadProfile(profilePath);
    if (!settings)
        co_return kExitUsage;

    bool anyProblem = false;
    Json files = Json::array();
    for (const QString& path : songs) {
        const SongFile file = co_await translateFile(path, *settings, light);
        // Directives ignored on stage don't count here, so they alone leave the exit status at
        // kExitOk.
        const bool problem = !file.readable || !file.translation.problems.isEmpty();
        anyProblem = anyProblem || problem;
        if (json) {
            Json entry = Json::object();
            entry["file"] = toStd(path);
            entry["readable"] = file.readable;
            if (!file.readable) {
                entry["problems"] = Json::array({Json{{"line", 0}, {"message", toStd(file.error)}}});
            } else {
                // Needs a name of its own: items() only refers to the object, and a temporary
                // would be gone before the loop body ran.
                const Json translation = translationToJson(file.translation);
                for (const auto& [key, value] : translation.items())
                    entry[key] = value;
            }
            files.push_back(std::move(entry));
        } else {
            out(describe(path, file));
        }
    }
    // JSON is written once at the end, as a single document; the text reports went out file by
    // file.
    if (json)
        out(QString::fromUtf8(dumpIndented(Json{{"format", 1}, {"files", std::move(files)}}, 1)) + QLatin1Char('\n'));
    co_return anyProblem ? kExitProblems : kExitOk;
}

} // namespace tavrine::tool
