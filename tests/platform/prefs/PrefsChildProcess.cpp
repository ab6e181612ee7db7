// A second process for the preference tests: it opens the same store file through Prefs.
//   prefs_child write FILE KEY=VALUE...   stores strings, exit 0
//   prefs_child read FILE KEY             prints the string, exit 0; exit 1 when missing
//   prefs_child burst FILE                stores "burst.N" = "value-N" and "count" = N for N = 0, 1, ...
//                                         printing "N" once both returned, until it is killed
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/prefs/Prefs.h"

namespace {

int Write(int argc, char** argv) {
    for (int i = 3; i < argc; ++i) {
        std::string pair = argv[i];
        auto eq = pair.find('=');
        if (eq == std::string::npos || !platform::Prefs::SetString(pair.substr(0, eq), pair.substr(eq + 1))) return 2;
    }
    return 0;
}

int Read(const char* key) {
    if (!platform::Prefs::HasKey(key)) return 1;
    std::string value = platform::Prefs::GetString(key);
    std::fwrite(value.data(), 1, value.size(), stdout);
    return 0;
}

int Burst() {
    for (int n = 0;; ++n) {
        std::string number = std::to_string(n);
        if (!platform::Prefs::SetString("burst." + number, "value-" + number)) return 2;
        if (!platform::Prefs::SetInt("count", n)) return 2;
        // Unbuffered, so a report is never held back past the kill.
        std::string line = number + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 3;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 64;
    platform::Prefs::Open(argv[2]);
    const std::string mode = argv[1];
    if (mode == "write") return Write(argc, argv);
    if (mode == "read" && argc == 4) return Read(argv[3]);
    if (mode == "burst") return Burst();
    return 64;
}
