#pragma once
// Where the app finds its content and keeps its data, settings, state and caches (XDG folders).
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct FolderOptions {
    std::optional<std::filesystem::path> contentDir;  // --content
    std::optional<std::filesystem::path> dataDir;     // --data-dir: used exactly as given
    std::filesystem::path executablePath;             // empty: /proc/self/exe
};

// Every getter returns an absolute path. The writable folders (persistent data, config, state,
// cache, temporary cache) are created, owner-only, the first time they are asked for.
// XDG_* variables and HOME are read by Configure, or on first use when Configure was never called.
class Folders {
public:
    static void Configure(const FolderOptions& options);
    static FolderOptions Options();

    // The user's home folder, read anew each call: $HOME when it is an absolute path, else the
    // password database's entry for this user; nullopt with `error` (if given) saying why.
    static std::optional<std::filesystem::path> HomeDir(std::string* error = nullptr);
    // The same rule on given values: $HOME (null when unset) and the password database's home
    // (null when the user has no entry).
    static std::optional<std::filesystem::path> HomeFrom(const char* homeVariable, const char* passwordHome,
                                                         std::string* error = nullptr);
    // Why a writable folder could not be placed (no home folder and no XDG_* variable for it);
    // empty when every folder has a place. Their getters return an empty path then.
    static std::string Unplaced();

    // Read-only content: --content; else <exe dir>/../share/kestrel when it holds scenes/index.json;
    // else the source tree's content/ (the build tree runs from there); else the install prefix's.
    static std::filesystem::path ContentDir();
    static std::filesystem::path DataPath();             // the app's data folder: ContentDir()
    static std::filesystem::path StreamingAssetsPath();  // ContentDir()/StreamingAssets
    static std::filesystem::path ResourcesPath();        // ContentDir()/Resources

    static std::filesystem::path PersistentDataPath();  // --data-dir, or $XDG_DATA_HOME/kestrel
    // The file that marks a persistent data folder as made by the app (written when the app
    // creates the folder); a folder without it may be the user's own.
    static constexpr const char* kDataFolderMarker = ".kestrel-data";
    static void MarkDataFolder(const std::filesystem::path& dir);
    static bool IsMarkedDataFolder(const std::filesystem::path& dir);
    static std::filesystem::path ConfigDir();           // $XDG_CONFIG_HOME/kestrel
    static std::filesystem::path StateDir();            // $XDG_STATE_HOME/kestrel
    static std::filesystem::path CacheDir();            // $XDG_CACHE_HOME/kestrel
    static std::filesystem::path TemporaryCachePath();  // CacheDir()/tmp
};

}  // namespace platform
