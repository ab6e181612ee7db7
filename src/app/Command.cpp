/*
 * Keeps one process-wide table of subcommands, ordered by name; registering a name again replaces
 * its earlier entry.
 */
#include "app/Command.h"

namespace kestrel {

std::map<std::string, CommandInfo>& Commands() {
    static std::map<std::string, CommandInfo> commands;
    return commands;
}

void RegisterCommand(const std::string& name, const std::string& summary, CommandMain run) {
    Commands()[name] = CommandInfo{summary, std::move(run)};
}

}  // namespace kestrel
