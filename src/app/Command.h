#pragma once
// Subcommands of the kestrel executable ("kestrel prefs ...", "kestrel rtl ...").
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

// Arguments after the subcommand's name; returns the exit status.
using CommandMain = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
    std::string summary;
    CommandMain run;
};

std::map<std::string, CommandInfo>& Commands();

struct CommandRegistration {
    CommandRegistration(const std::string& name, const std::string& summary, CommandMain run) {
        Commands()[name] = CommandInfo{summary, std::move(run)};
    }
};

}  // namespace kestrel

// At namespace scope in one .cpp of src/app/: KESTREL_COMMAND(rtl, "convert ...", RunRtl);
#define KESTREL_COMMAND(name, summary, fn) \
    static ::kestrel::CommandRegistration kestrelCommand_##name(#name, summary, fn)
