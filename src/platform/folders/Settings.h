#pragma once
// Deployment settings (server addresses, camera, desktop permissions) as strings by dotted key.
// Sources, later ones winning: $XDG_CONFIG_HOME/kestrel/settings.json, KESTREL_* environment
// variables, command-line overrides. A key set nowhere reads as the caller's default; nothing is
// built in, so server addresses are empty unless configured and the app runs offline.
#include <filesystem>
#include <string>

namespace platform {

class Settings {
public:
    // Reads Folders::ConfigDir()/settings.json and the environment again; overrides are kept.
    // Called on first use when nobody called it. A malformed file logs one error and counts as empty.
    static void Load();
    static void Load(const std::filesystem::path& file);

    // A command-line value; beats the file and the environment.
    static void SetOverride(const std::string& key, std::string value);
    static void ClearOverrides();

    static bool Has(const std::string& key);
    static std::string Get(const std::string& key, const std::string& def = "");
    // Values that do not parse as the asked type log a warning and read as `def`.
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.f);
    static bool GetBool(const std::string& key, bool def = false);  // true/false, 1/0, yes/no, on/off

    // "server.language" -> "KESTREL_SERVER_LANGUAGE", "languageServer" -> "KESTREL_LANGUAGE_SERVER":
    // letters upper-cased, digits kept, a '_' before each inner capital and for anything else.
    static std::string EnvironmentName(const std::string& key);
};

}  // namespace platform
