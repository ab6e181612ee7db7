#pragma once
// The app's preference store: strings, 32-bit integers and floats by key, kept across runs.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PrefsStore.h"

namespace platform {

// A static facade over one PrefsStore. Until Open or OpenDefault is called, the first call opens
// the default store. Every Set and Delete is on disk when it returns; Save() has nothing left to do.
class Prefs {
public:
    // Uses the store file at `path` (tests use isolated files); closes the one in use.
    static void Open(const std::filesystem::path& path);
    // DefaultPath(), outside the persistent data folder whatever --data-dir says.
    static void OpenDefault();
    static void Close();
    // Folders::ConfigDir()/prefs.sqlite. When --data-dir names a folder holding the config folder
    // (that folder may be wiped), the store moves beside it: "<data dir>.prefs.sqlite".
    static std::filesystem::path DefaultPath();
    // The file in use; empty when preferences are kept in memory after the file failed.
    static std::filesystem::path Path();

    static bool HasKey(std::string_view key);
    // Missing keys, and keys stored with another type, read as `def`.
    static std::string GetString(std::string_view key, std::string_view def = "");
    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);

    // False (and an error line) when the value could not be stored.
    static bool SetString(std::string_view key, std::string_view value);
    static bool SetInt(std::string_view key, int value);
    static bool SetFloat(std::string_view key, float value);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    static void Save() {}

    static std::vector<PrefEntry> Keys();
    static std::optional<PrefEntry> Entry(std::string_view key);
};

}  // namespace platform
