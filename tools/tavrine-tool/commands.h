#pragma once

#include <QCoroTask>
#include <QStringList>

// The subcommands of tavrine-tool. Each is one line here: name, entry point (defined in
// <name>_command.cpp, given the arguments after the subcommand, yields the exit status)
// and its usage line.
#define TAVRINE_TOOL_COMMANDS(X)                                                                                  \
    X(check, checkCommand, "check [--json] [--profile FILE] [--light] SONG...")                                  \
    X(render, renderCommand,                                                                                     \
      "render SONG -o OUT.png [--profile FILE] [--light] [--width W] [--height H] [--offset Y]")

namespace tavrine::tool {

#define TAVRINE_TOOL_DECLARE(name, function, usage) QCoro::Task<int> function(QStringList args);
TAVRINE_TOOL_COMMANDS(TAVRINE_TOOL_DECLARE)
#undef TAVRINE_TOOL_DECLARE

} // namespace tavrine::tool
