// tavrine-tool: checks and renders song files for song authors.
// Usage: tavrine-tool <subcommand> [arguments]; the subcommands are listed in commands.h.

#include "commands.h"
#include "song_options.h"

#include <QGuiApplication>
#include <QTimer>
#include <array>

namespace {

struct Subcommand {
    const char* name;
    QCoro::Task<int> (*run)(QStringList args);
    const char* usage;
};

// Each row of the list in commands.h becomes one entry here; #name turns the bare word check into
// "check".
#define TAVRINE_TOOL_ENTRY(name, function, usage) Subcommand{#name, &tavrine::tool::function, usage},
const Subcommand kSubcommands[] = {TAVRINE_TOOL_COMMANDS(TAVRINE_TOOL_ENTRY)};
#undef TAVRINE_TOOL_ENTRY

// Returns the status as well, so that main can print and leave in one statement.
int usage()
{
    QString text = QStringLiteral("usage:\n");
    for (const Subcommand& command : kSubcommands)
        text += QStringLiteral("  tavrine-tool %1\n").arg(QString::fromUtf8(command.usage));
    tavrine::tool::err(text);
    return tavrine::tool::kExitUsage;
}

// The reference outlives the suspended coroutine because it points into the static table; args is
// held by value for the same reason.
QCoro::Task<> runAndQuit(const Subcommand& command, QStringList args)
{
    const int status = co_await command.run(std::move(args));
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char** argv)
{
    // Text layout needs a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable must be set before it.
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    const Subcommand* chosen = nullptr;
    for (const Subcommand& command : kSubcommands) {
        if (name == QLatin1String(command.name))
            chosen = &command;
    }
    if (!chosen)
        return usage();
    tavrine::tool::loadFonts();
    // Deferred until the event loop runs: an exit() called before exec() has no effect, and a
    // command that finished at once would leave the program hanging.
    QTimer::singleShot(0, &app, [chosen, args] { runAndQuit(*chosen, args); });
    return app.exec();
}
