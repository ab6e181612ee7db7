/*
 * Reads and edits the preference store from the command line. Arguments are first sorted into
 * words and flags, and the number of words is checked against the verb before anything is opened.
 * Folder overrides are applied next, since they must be in place before the store is opened, and
 * then the verb runs. Output and messages go to streams passed in by the caller, with the
 * one-argument overload supplying the standard ones. Success also depends on the store having a
 * path on disk, because changes held in memory would vanish at exit.
 */
#include "app/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/Command.h"
#include "platform/folders/Folders.h"
#include "platform/prefs/Prefs.h"

namespace kestrel {
namespace {

constexpr const char* kUsage =
    "usage: kestrel prefs list\n"
    "       kestrel prefs get KEY\n"
    "       kestrel prefs set KEY VALUE [--int | --float]\n"
    "       kestrel prefs delete KEY\n"
    "\n"
    "Reads and writes the preference store the app uses ($XDG_CONFIG_HOME/kestrel/prefs.sqlite,\n"
    "never inside the --data-dir folder).\n"
    "  list     one line per key: KEY<tab>TYPE<tab>VALUE (tab, newline and backslash escaped)\n"
    "  get      prints the value; prints nothing and exits 1 when the key is missing\n"
    "  set      stores VALUE as a string, or as a 32-bit integer with --int, a float with --float\n"
    "  delete   removes the key (exits 0 whether or not it was there)\n"
    "The run's other options are accepted; --data-dir DIR and --content DIR are honoured, the rest\n"
    "(--headless, --script FILE, ...) are ignored.\n";

// Options of the run that take a value; their values must not be read as prefs arguments.
constexpr std::string_view kRunOptionsWithValue[] = {"--data-dir",   "--content", "--script", "--log-json",
                                                     "--dump-scene", "--frames",  "--render", "--camera"};

// words[0] is the verb, followed by its key and value. The folders are optional so that an option
// not given leaves the current setting alone.
struct Request {
    std::vector<std::string> words;
    bool asInt = false;
    bool asFloat = false;
    bool help = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
};

bool TakesValue(std::string_view option) {
    for (auto known : kRunOptionsWithValue)
        if (option == known) return true;
    return false;
}

// False on bad usage (an option missing its value).
bool Parse(const std::vector<std::string>& args, Request& request) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only "-h" and arguments starting with two dashes count as options. A single dash leaves
        // a plain word, so "set volume -5 --int" stores -5; a value that starts with two dashes
        // has to follow "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg[1] != '-' && arg != "-h")) {
            request.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            request.help = true;
            continue;
        }
        if (arg == "--int") {
            request.asInt = true;
            continue;
        }
        if (arg == "--float") {
            request.asFloat = true;
            continue;
        }
        // Without '=', find gives npos and substr returns the whole argument, so "--frames=10" and
        // "--frames 10" yield the same name.
        auto eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        std::optional<std::string> value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (TakesValue(name)) {
            // The value is consumed even for options ignored here; otherwise "--frames 10 list"
            // would take "10" for the verb.
            if (i + 1 >= args.size()) return false;
            value = args[++i];
        }
        // Other option names fall through without an error. When a folder is given twice, the last
        // one counts.
        if (name == "--data-dir") request.dataDir = value;
        if (name == "--content") request.contentDir = value;
    }
    return true;
}

// Keeps each listed entry on one line with its tabs as separators. Backslash is escaped too, so a
// real tab (\t) and a typed backslash plus t (\\t) stay distinguishable.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

int Usage(std::ostream& err, const std::string& problem) {
    if (!problem.empty()) err << "prefs: " << problem << "\n";
    err << kUsage;
    return 2;
}

// Relies on RunPrefs having checked that there are exactly three words. Returns 2 for a value of
// the wrong type, 1 if the store refuses it.
int Set(const Request& request, std::ostream& err) {
    const std::string& key = request.words[1];
    const std::string& text = request.words[2];
    const char* begin = text.data();
    const char* end = begin + text.size();
    bool stored = false;
    if (request.asInt) {
        int value = 0;
        auto [last, ec] = std::from_chars(begin, end, value);
        // from_chars stops at the first unusable character, so "12x" leaves last short of end and
        // is refused, as is 2147483648 for being out of range. A leading plus sign is not accepted
        // either.
        if (text.empty() || ec != std::errc() || last != end)
            return Usage(err, "\"" + text + "\" is not a 32-bit integer");
        stored = platform::Prefs::SetInt(key, value);
    } else if (request.asFloat) {
        float value = 0.f;
        auto [last, ec] = std::from_chars(begin, end, value);
        // from_chars also reads "inf" and "nan", so being finite needs its own check.
        if (text.empty() || ec != std::errc() || last != end || !std::isfinite(value))
            return Usage(err, "\"" + text + "\" is not a finite number");
        stored = platform::Prefs::SetFloat(key, value);
    } else {
        stored = platform::Prefs::SetString(key, text);
    }
    if (!stored) {
        err << "prefs: could not store \"" << key << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunPrefs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Request request;
    if (!Parse(args, request)) return Usage(err, "an option is missing its value");
    if (request.help) {
        out << kUsage;
        return 0;
    }
    if (request.words.empty()) return Usage(err, "");
    const std::string& verb = request.words[0];
    const std::size_t count = request.words.size();
    const bool typed = request.asInt || request.asFloat;
    if (request.asInt && request.asFloat) return Usage(err, "--int and --float exclude each other");
    if (typed && verb != "set") return Usage(err, "--int and --float only go with set");
    const bool shapeOk = (verb == "list" && count == 1) || (verb == "get" && count == 2) ||
                         (verb == "set" && count == 3) || (verb == "delete" && count == 2);
    if (!shapeOk) return Usage(err, "");

    if (request.dataDir || request.contentDir) {
        // Starts from the current options so that giving one folder does not reset the other.
        platform::FolderOptions options = platform::Folders::Options();
        if (request.dataDir) options.dataDir = *request.dataDir;
        if (request.contentDir) options.contentDir = *request.contentDir;
        platform::Folders::Configure(options);
    }
    if (const std::string why = platform::Folders::Unplaced(); !why.empty()) {
        err << "prefs: " << why << "\n";
        return 2;
    }
    platform::Prefs::OpenDefault();
    // A store that failed to open falls back to memory: whatever this command did would be lost.
    const auto onDisk = [&](const char* what) {
        // An empty path is how a store living only in memory shows itself.
        if (!platform::Prefs::Path().empty()) return true;
        err << "prefs: the preference store " << platform::Prefs::DefaultPath().string() << " could not be "
            << what << "\n";
        return false;
    };
    // Checked before reading: an empty fallback store would otherwise look like an empty list or a
    // missing key.
    if ((verb == "list" || verb == "get") && !onDisk("read")) return 1;

    if (verb == "list") {
        for (const auto& entry : platform::Prefs::Keys())
            out << Escaped(entry.key) << '\t' << platform::ToString(entry.type) << '\t' << Escaped(entry.value) << '\n';
        return 0;
    }
    if (verb == "get") {
        auto entry = platform::Prefs::Entry(request.words[1]);
        if (!entry) return 1;
        // Printed raw, unlike in list, so a script gets the exact value plus one newline.
        out << entry->value << '\n';
        return 0;
    }
    if (verb == "set") {
        const int status = Set(request, err);
        // Set can succeed on the in-memory fallback, so its 0 only stands if the store is on disk.
        if (status == 0 && !onDisk("written; nothing was stored")) return 1;
        return status;
    }
    // A failed delete skips the disk check. If the delete works but only in memory, both messages
    // appear.
    if (!platform::Prefs::DeleteKey(request.words[1]) || !onDisk("written; nothing was deleted")) {
        err << "prefs: could not delete \"" << request.words[1] << "\"\n";
        return 1;
    }
    return 0;
}

int RunPrefs(const std::vector<std::string>& args) { return RunPrefs(args, std::cout, std::cerr); }

void RegisterPrefsCommand() {
    // RunPrefs is overloaded, so the cast is needed to pick the version that takes only the
    // arguments.
    RegisterCommand("prefs", "read and write the preference store: list | get KEY | set KEY VALUE [--int|--float] | delete KEY",
                static_cast<int (*)(const std::vector<std::string>&)>(RunPrefs));
}

}  // namespace kestrel
