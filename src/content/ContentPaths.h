#pragma once
// Where content files lie: the cache in the persistent data folder (filled from the language
// server and the download controller) and the built-in files of the read-only data folder.
// Names that come from outside become part of a path only after checking: language codes must
// be 2 to 8 lower-case letters, download names one plain file name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace TesselKit {

// [a-z]{2,8}: the only language codes that become part of a path or an address.
bool IsLanguageCode(std::string_view code);

// A single file name without a path separator or "..".
bool IsPlainFileName(std::string_view name);

enum class LocalizedPart { Ui, Desc };

struct ContentPaths {
    // --- persistent data folder ---
    static std::filesystem::path LanguageCacheFolder();                        // "dinlangs"
    static std::optional<std::filesystem::path> CachedLanguageFile(std::string_view code);  // dinlangs/<code>.json
    static std::optional<std::filesystem::path> CachedFlag(std::string_view code);          // dinlangs/<code>.png
    static std::filesystem::path CachedLanguageList();                          // langlist.json
    static std::filesystem::path DownloadFolder();                              // "Resources"
    static std::optional<std::filesystem::path> DownloadFile(std::string_view fileName);

    // --- read-only data folder ---
    static std::filesystem::path BuiltinLanguageList();                         // Lang/langlist.json
    static std::filesystem::path BuiltinTopLanguageList();                      // langlist.json
    static std::optional<std::filesystem::path> BuiltinFlag(std::string_view code);          // Lang/Flag/<code>.png
    static std::optional<std::filesystem::path> BuiltinLanguageFile(std::string_view code);  // language/<code>.json
    static std::optional<std::filesystem::path> BuiltinIconLang(std::string_view code);      // icon_lang/<code>.png
    static std::filesystem::path LocalizedJsonFolder();                         // language
    // language/<prefix>_<code>_ui.json or ..._desc.json
    static std::optional<std::filesystem::path> BuiltinLocalizedJson(std::string_view prefix, std::string_view code,
                                                                      LocalizedPart part);
    // language/bundles/OSX/dino_lang/lang_<code>
    static std::optional<std::filesystem::path> BuiltinLanguageBundle(std::string_view code);
};

// Preference keys of the language cache.
struct ContentPrefs {
    static constexpr const char* kOnline = "online";  // "ya" after a successful exchange with the server
    static constexpr const char* kOnlineValue = "ya";
    // "update_" + language name: the stamp of the language's cached data file.
    static std::string UpdateKey(std::string_view languageName) { return "update_" + std::string(languageName); }
};

}  // namespace TesselKit
