#pragma once
// "kestrel prefs list | get KEY | set KEY VALUE [--int|--float] | delete KEY" on the app's store.
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrel {

// Exit status: 0 done, 1 key missing (get) or store failure, 2 bad usage.
int RunPrefs(const std::vector<std::string>& args);
int RunPrefs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kestrel
