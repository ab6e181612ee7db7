#include "platform/folders/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log/Log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppFolder = "kestrel";

struct FolderState {
    std::mutex mutex;
    bool configured = false;
    FolderOptions options;
    fs::path content;
    fs::path persistentData;
    fs::path config;
    fs::path state;
    fs::path cache;
    std::set<fs::path> reportedFailures;  // one error line per folder, not one per call
};

FolderState& State() {
    static FolderState state;
    return state;
}

// "a/b/" and "a/b" are the same folder; keep one spelling so paths compare equal.
fs::path Normal(const fs::path& path) {
    fs::path out = path.lexically_normal();
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return out;
}

fs::path HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return fs::temp_directory_path() / ("kestrel-home-" + std::to_string(::getuid()));
}

// Relative XDG values are invalid by the XDG rules and are ignored.
fs::path XdgDir(const char* variable, const fs::path& fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return Normal(value) / kAppFolder;
    return Normal(HomeDir() / fallbackUnderHome) / kAppFolder;
}

fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::absolute(path, ec);
    return Normal(ec ? path : out);
}

bool HasSceneIndex(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "index.json", ec);
}

fs::path ResolveContent(const FolderOptions& options) {
    if (options.contentDir) return Absolute(*options.contentDir);
    std::error_code ec;
    fs::path exe = options.executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : options.executablePath;
    if (!exe.empty()) {
        fs::path installed = Absolute(exe).parent_path().parent_path() / "share" / kAppFolder;
        if (HasSceneIndex(installed)) return installed;
    }
#ifdef KESTREL_SOURCE_CONTENT_DIR
    const fs::path source = Absolute(KESTREL_SOURCE_CONTENT_DIR);
    if (HasSceneIndex(source)) return source;
#endif
#ifdef KESTREL_INSTALL_CONTENT_DIR
    if (HasSceneIndex(KESTREL_INSTALL_CONTENT_DIR)) return Absolute(KESTREL_INSTALL_CONTENT_DIR);
#endif
#ifdef KESTREL_SOURCE_CONTENT_DIR
    return source;
#else
    return Absolute(exe.empty() ? fs::path("content") : exe.parent_path() / "content");
#endif
}

void Resolve(FolderState& s, const FolderOptions& options) {
    s.options = options;
    s.content = ResolveContent(options);
    s.persistentData = options.dataDir ? Absolute(*options.dataDir) : XdgDir("XDG_DATA_HOME", ".local/share");
    s.config = XdgDir("XDG_CONFIG_HOME", ".config");
    s.state = XdgDir("XDG_STATE_HOME", ".local/state");
    s.cache = XdgDir("XDG_CACHE_HOME", ".cache");
    s.reportedFailures.clear();
    s.configured = true;
}

FolderState& Ready() {
    FolderState& s = State();
    if (!s.configured) Resolve(s, FolderOptions{});
    return s;
}

// mkdir -p with owner-only permissions for the parts it creates, as the XDG rules ask.
bool MakeFolders(const fs::path& dir, std::string& why) {
    fs::path prefix;
    for (const auto& part : dir) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) == 0 || errno == EEXIST) continue;
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "not a folder";
        return false;
    }
    return true;
}

fs::path Writable(FolderState& s, const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    std::string why;
    if (!MakeFolders(dir, why) && s.reportedFailures.insert(dir).second)
        Log::Error("Folders: cannot create " + dir.string() + ": " + why);
    return dir;
}

}  // namespace

void Folders::Configure(const FolderOptions& options) {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    Resolve(s, options);
}

FolderOptions Folders::Options() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    return Ready().options;
}

fs::path Folders::ContentDir() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    return Ready().content;
}

fs::path Folders::DataPath() { return ContentDir(); }
fs::path Folders::StreamingAssetsPath() { return ContentDir() / "StreamingAssets"; }
fs::path Folders::ResourcesPath() { return ContentDir() / "Resources"; }

fs::path Folders::PersistentDataPath() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    const bool existed = fs::exists(s.persistentData, ec);
    const fs::path dir = Writable(Ready(), s.persistentData);
    // A folder the app made is marked as its own: only such a folder may ever be emptied.
    if (!existed && fs::is_directory(dir, ec)) MarkDataFolder(dir);
    return dir;
}

void Folders::MarkDataFolder(const fs::path& dir) {
    const int fd = ::open((dir / kDataFolderMarker).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

bool Folders::IsMarkedDataFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(dir / kDataFolderMarker, ec));
}

fs::path Folders::ConfigDir() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    return Writable(Ready(), s.config);
}

fs::path Folders::StateDir() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    return Writable(Ready(), s.state);
}

fs::path Folders::CacheDir() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    return Writable(Ready(), s.cache);
}

fs::path Folders::TemporaryCachePath() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    return Writable(Ready(), s.cache / "tmp");
}

}  // namespace platform
