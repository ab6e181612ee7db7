/*
 * Keeps settings as text in three tables, for the file, the environment and the overrides, and
 * picks between them at each lookup rather than merging them on load. Clearing the overrides
 * therefore uncovers the values below. The typed getters fetch the text through Lookup and parse
 * it on every call, falling back to the caller's default. One mutex guards the tables, and the
 * first lookup loads them if Load has not run.
 */
#include "platform/folders/Settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/core/JsonInput.h"
#include "platform/log/Log.h"

extern char** environ;

namespace platform {
namespace {

constexpr std::size_t kMaxSettingsBytes = 1 << 20;
constexpr int kMaxDepth = 32;
constexpr std::string_view kEnvPrefix = "KESTREL_";

using Table = std::map<std::string, std::string, std::less<>>;

struct SettingsState {
    std::mutex mutex;
    bool loaded = false;
    Table file;
    // Kept by variable name because the mapping from keys cannot be reversed: "a.b", "a_b" and
    // "aB" all become KESTREL_A_B.
    Table environment;  // by variable name
    Table overrides;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

// Nested objects become "a.b"; arrays keep their JSON text; null means "not set".
bool Flatten(const nlohmann::json& value, const std::string& key, int depth, Table& out) {
    if (depth > kMaxDepth) return false;
    switch (value.type()) {
        case nlohmann::json::value_t::object:
            // {"server":{"port":80}} is stored as "server.port" with the text "80". One child that
            // nests too deep fails the whole walk, and the caller then drops the entire table.
            for (const auto& [name, child] : value.items())
                if (!Flatten(child, key.empty() ? name : key + "." + name, depth + 1, out)) return false;
            return true;
        case nlohmann::json::value_t::null: return true;
        case nlohmann::json::value_t::string: out[key] = value.get<std::string>(); return true;
        // Numbers, booleans and arrays are stored as JSON text, such as "true" or "[1,2]". The
        // replace handler substitutes invalid UTF-8, where the default one would throw.
        default: out[key] = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); return true;
    }
}

Table ReadSettingsFile(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file is normal and logs nothing; the failures further down log one error and give
    // an empty table.
    if (!std::filesystem::exists(file, ec)) return {};
    const std::string where = "Settings: " + file.string();
    std::string why;
    std::optional<std::string> text = ReadFile(file, kMaxSettingsBytes, &why);
    if (!text) {
        Log::Error(where + " cannot be read (" + why + "); using the defaults");
        return {};
    }
    std::string problem;
    std::optional<nlohmann::json> parsed = ParseJson(*text, &problem, JsonLimits{kMaxSettingsBytes, kMaxDepth});
    if (!parsed) {
        Log::Error(where + " " + problem + "; using the defaults");
        return {};
    }
    const nlohmann::json& root = *parsed;
    // Without this check a bare value such as 5 would be stored under the empty key.
    if (!root.is_object()) {
        Log::Error(where + " must hold a JSON object of settings; using the defaults");
        return {};
    }
    Table table;
    if (!Flatten(root, "", 0, table)) {
        Log::Error(where + " nests deeper than " + std::to_string(kMaxDepth) + " levels; using the defaults");
        return {};
    }
    return table;
}

Table ReadEnvironment() {
    Table table;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text = *entry;
        if (text.substr(0, kEnvPrefix.size()) != kEnvPrefix) continue;
        // The first '=' ends the name, so KESTREL_A=b=c gives the value "b=c".
        auto eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        table[std::string(text.substr(0, eq))] = std::string(text.substr(eq + 1));
    }
    return table;
}

// Call with the mutex held. Both tables are replaced as a whole, so entries gone from the file or
// the environment disappear, while overrides are untouched.
void LoadLocked(SettingsState& s, const std::filesystem::path& file) {
    s.file = ReadSettingsFile(file);
    s.environment = ReadEnvironment();
    s.loaded = true;
}

SettingsState& Ready() {
    SettingsState& s = State();
    // Takes the Folders mutex while the Settings mutex is held, so code running under the Folders
    // mutex must not ask for a setting. ConfigDir may also create the folder.
    if (!s.loaded) LoadLocked(s, Folders::ConfigDir() / "settings.json");
    return s;
}

// An empty value counts as set: KESTREL_A= hides the file's value for "a" instead of falling
// through to it.
std::optional<std::string> Lookup(const std::string& key) {
    SettingsState& s = State();
    std::lock_guard lock(s.mutex);
    Ready();
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    if (auto it = s.environment.find(Settings::EnvironmentName(key)); it != s.environment.end()) return it->second;
    if (auto it = s.file.find(key); it != s.file.end()) return it->second;
    return std::nullopt;
}

void WarnUnparsed(const std::string& key, const std::string& value, const char* expected, const std::string& def) {
    Log::Warning("Settings: " + key + " is \"" + value + "\", not " + expected + "; using " + def);
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void Settings::Load() {
    auto file = Folders::ConfigDir() / "settings.json";
    Load(file);
}

void Settings::Load(const std::filesystem::path& file) {
    SettingsState& s = State();
    std::lock_guard lock(s.mutex);
    LoadLocked(s, file);
}

void Settings::SetOverride(const std::string& key, std::string value) {
    SettingsState& s = State();
    std::lock_guard lock(s.mutex);
    // Needs no earlier load, so command-line values can be stored before the file is read.
    s.overrides[key] = std::move(value);
}

void Settings::ClearOverrides() {
    SettingsState& s = State();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
}

bool Settings::Has(const std::string& key) { return Lookup(key).has_value(); }

std::string Settings::Get(const std::string& key, const std::string& def) { return Lookup(key).value_or(def); }

int Settings::GetInt(const std::string& key, int def) {
    auto value = Lookup(key);
    if (!value) return def;
    int out = 0;
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), out);
    // The number must fill the whole text. "12px" stops early, "+5" and " 5" do not start a number
    // for from_chars, and 3000000000 is out of range; they all give the default.
    if (ec == std::errc() && end == value->data() + value->size() && !value->empty()) return out;
    WarnUnparsed(key, *value, "a 32-bit integer", std::to_string(def));
    return def;
}

float Settings::GetFloat(const std::string& key, float def) {
    auto value = Lookup(key);
    if (!value) return def;
    float out = 0.f;
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), out);
    // from_chars accepts "inf" and "nan", so finiteness is tested separately.
    if (ec == std::errc() && end == value->data() + value->size() && !value->empty() && std::isfinite(out)) return out;
    WarnUnparsed(key, *value, "a number", std::to_string(def));
    return def;
}

bool Settings::GetBool(const std::string& key, bool def) {
    auto value = Lookup(key);
    if (!value) return def;
    const std::string v = Lower(*value);
    if (v == "true" || v == "1" || v == "yes" || v == "on") return true;
    if (v == "false" || v == "0" || v == "no" || v == "off") return false;
    WarnUnparsed(key, *value, "true or false", def ? "true" : "false");
    return def;
}

std::string Settings::EnvironmentName(const std::string& key) {
    std::string name(kEnvPrefix);
    unsigned char previous = 0;
    for (char c : key) {
        unsigned char u = static_cast<unsigned char>(c);
        // camelCase words become words of their own: languageServer -> LANGUAGE_SERVER
        if (std::isupper(u) && (std::islower(previous) || std::isdigit(previous))) name.push_back('_');
        // Bytes from 0x80 up become '_' one by one, so a two-byte UTF-8 letter yields two.
        name.push_back(std::isalnum(u) && u < 0x80 ? static_cast<char>(std::toupper(u)) : '_');
        previous = u;
    }
    return name;
}

}  // namespace platform
