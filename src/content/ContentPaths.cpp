/*
 * Joins the fixed folder names of the persistent and the read-only data folder with language
 * codes, text prefixes and file names. Paths built from fixed names alone are returned directly;
 * those that take in a name from a caller are optional and stay empty when the name fails its
 * check. Code-based paths go through CodeFile, except the localised texts, which check a prefix as
 * well. Nothing here looks at the disk, so a returned path says nothing about whether the file
 * exists.
 */
#include "content/ContentPaths.h"

#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"

namespace TesselKit {
namespace {

namespace fs = std::filesystem;

// Puts the code between two fixed parts: "fr" with "lang_" and "" gives folder/lang_fr. "zh-CN"
// gives nullopt, as the hyphen and the capitals are outside a to z.
std::optional<fs::path> CodeFile(const fs::path& folder, std::string_view code, std::string_view before,
                                 std::string_view after) {
    if (!IsLanguageCode(code)) return std::nullopt;
    return folder / (std::string(before) + std::string(code) + std::string(after));
}

}  // namespace

bool IsLanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 8) return false;
    // A plain range comparison does not depend on the locale, and bytes of non-ASCII characters
    // fall outside it whether char is signed or not.
    for (char c : code)
        if (c < 'a' || c > 'z') return false;
    return true;
}

bool IsPlainFileName(std::string_view name) {
    // Both separators are refused on every platform. The search for ".." is by substring, so a
    // name such as "a..b.json" is refused too.
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && platform::IsSafeRelativePath(name);
}

fs::path ContentPaths::LanguageCacheFolder() { return platform::Folders::PersistentDataPath() / "dinlangs"; }

std::optional<fs::path> ContentPaths::CachedLanguageFile(std::string_view code) {
    return CodeFile(LanguageCacheFolder(), code, "", ".json");
}

std::optional<fs::path> ContentPaths::CachedFlag(std::string_view code) {
    return CodeFile(LanguageCacheFolder(), code, "", ".png");
}

fs::path ContentPaths::CachedLanguageList() { return platform::Folders::PersistentDataPath() / "langlist.json"; }

fs::path ContentPaths::DownloadFolder() { return platform::Folders::PersistentDataPath() / "Resources"; }

std::optional<fs::path> ContentPaths::DownloadFile(std::string_view fileName) {
    if (!IsPlainFileName(fileName)) return std::nullopt;
    return DownloadFolder() / std::string(fileName);
}

fs::path ContentPaths::BuiltinLanguageList() {
    return platform::Folders::StreamingAssetsPath() / "Lang" / "langlist.json";
}

fs::path ContentPaths::BuiltinTopLanguageList() { return platform::Folders::StreamingAssetsPath() / "langlist.json"; }

std::optional<fs::path> ContentPaths::BuiltinFlag(std::string_view code) {
    return CodeFile(platform::Folders::StreamingAssetsPath() / "Lang" / "Flag", code, "", ".png");
}

std::optional<fs::path> ContentPaths::BuiltinLanguageFile(std::string_view code) {
    return CodeFile(LocalizedJsonFolder(), code, "", ".json");
}

std::optional<fs::path> ContentPaths::BuiltinIconLang(std::string_view code) {
    return CodeFile(platform::Folders::StreamingAssetsPath() / "icon_lang", code, "", ".png");
}

fs::path ContentPaths::LocalizedJsonFolder() { return platform::Folders::StreamingAssetsPath() / "language"; }

std::optional<fs::path> ContentPaths::BuiltinLocalizedJson(std::string_view prefix, std::string_view code,
                                                           LocalizedPart part) {
    // The prefix becomes part of the file name, so it is checked like one. "dino", "en" and Ui
    // give language/dino_en_ui.json.
    if (!IsLanguageCode(code) || !IsPlainFileName(prefix)) return std::nullopt;
    const std::string name =
        std::string(prefix) + "_" + std::string(code) + (part == LocalizedPart::Ui ? "_ui.json" : "_desc.json");
    return LocalizedJsonFolder() / name;
}

std::optional<fs::path> ContentPaths::BuiltinLanguageBundle(std::string_view code) {
    // The "OSX" folder is fixed, whatever the platform, and the bundle name has no extension: "en"
    // gives lang_en.
    return CodeFile(LocalizedJsonFolder() / "bundles" / "OSX" / "dino_lang", code, "lang_", "");
}

}  // namespace TesselKit
