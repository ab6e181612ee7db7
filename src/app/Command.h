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

void RegisterCommand(const std::string& name, const std::string& summary, CommandMain run);

// Every command of the app, from the one list in AppModules.cpp. Safe to call again.
void RegisterAllCommands();

// One per command, each in its own .cpp of src/app/.
void RegisterModelCommand();
void RegisterPrefsCommand();
void RegisterRtlCommand();
void RegisterThumbnailCommand();
void RegisterTrackCommand();

}  // namespace kestrel
