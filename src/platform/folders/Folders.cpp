/*
 * Resolves the app's folders together into one process-wide record and hands out copies of the
 * paths. Configure fills the record from its options; without it, the first call that reads the
 * record fills it with defaults. One mutex guards the record, and the helpers that take or return
 * it leave the locking to the caller. Content is only located, while writable folders are made on
 * request. A writable path is returned even when making the folder failed, so callers still have
 * to handle errors when they open files in it.
 */
#include "platform/folders/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
    std::string unplaced;                 // why a folder has no place, when one has none
    bool reportedUnplaced = false;
};

FolderState& State() {
    static FolderState state;
    return state;
}

// "a/b/" and "a/b" are the same folder; keep one spelling so paths compare equal.
fs::path Normal(const fs::path& path) {
    fs::path out = path.lexically_normal();
    // lexically_normal keeps a trailing slash as an empty last part, so "a/b/" loses it through
    // parent_path. The root "/" has no relative part and stays as it is.
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return out;
}

// Relative XDG values are invalid by the XDG rules and are ignored. Without a value and without
// a home folder the folder has no place: empty, with `why` set.
fs::path XdgDir(const char* variable, const fs::path& fallbackUnderHome, std::string& why) {
    const char* value = std::getenv(variable);
    // An empty variable fails the '/' test too and counts as unset. XDG_CACHE_HOME=/var/c gives
    // /var/c/kestrel.
    if (value && value[0] == '/') return Normal(value) / kAppFolder;
    std::string error;
    // HomeDir takes no lock, which matters because this runs with the folder mutex held.
    const auto home = Folders::HomeDir(&error);
    if (!home) {
        // The first folder without a place supplies the reason; later ones leave it alone.
        if (why.empty()) why = error + "; set HOME or " + variable;
        return {};
    }
    return Normal(*home / fallbackUnderHome) / kAppFolder;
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
    // A folder given by option is taken without looking for a scene index, so a wrong one shows up
    // only when content is read.
    if (options.contentDir) return Absolute(*options.contentDir);
    std::error_code ec;
    fs::path exe = options.executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : options.executablePath;
    if (!exe.empty()) {
        // Two steps up from the program, then into share: /opt/k/bin/app gives
        // /opt/k/share/kestrel.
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
    // No candidate held an index. The source folder is returned regardless, so the caller has a
    // path to name in its errors.
    return source;
#else
    return Absolute(exe.empty() ? fs::path("content") : exe.parent_path() / "content");
#endif
}

// Call with the mutex held. The old reason must be cleared before the XdgDir calls, since they
// write one only into an empty string. Clearing the report marks lets a new configuration log its
// own failures.
void Resolve(FolderState& s, const FolderOptions& options) {
    s.options = options;
    s.content = ResolveContent(options);
    s.unplaced.clear();
    s.persistentData =
        options.dataDir ? Absolute(*options.dataDir) : XdgDir("XDG_DATA_HOME", ".local/share", s.unplaced);
    s.config = XdgDir("XDG_CONFIG_HOME", ".config", s.unplaced);
    s.state = XdgDir("XDG_STATE_HOME", ".local/state", s.unplaced);
    s.cache = XdgDir("XDG_CACHE_HOME", ".cache", s.unplaced);
    s.reportedFailures.clear();
    s.reportedUnplaced = false;
    s.configured = true;
}

// Call with the mutex held: std::mutex is not recursive, so locking again here would deadlock.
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
        // Parts that already exist keep their permissions. EEXIST also comes back for a plain file
        // of that name, which is why the whole path is checked with stat after the loop.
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

// Call with the mutex held, as it updates the report marks. An empty path means the folder has no
// place; it is logged once per configuration and returned empty.
fs::path Writable(FolderState& s, const fs::path& dir) {
    if (dir.empty()) {
        if (!s.reportedUnplaced) Log::Error("Folders: " + s.unplaced);
        s.reportedUnplaced = true;
        return dir;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    std::string why;
    // Creation is tried again on later calls, so a folder can still appear once the cause is gone.
    // Only the log line is limited, because insert reports true just the first time.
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

std::optional<fs::path> Folders::HomeDir(std::string* error) {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry gives result 0 with `found` null, so both are tested. The strings of
    // `pw` point into `buffer`, which has to outlive the HomeFrom call below.
    const bool listed = ::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found;
    return HomeFrom(std::getenv("HOME"), listed ? found->pw_dir : nullptr, error);
}

std::optional<fs::path> Folders::HomeFrom(const char* homeVariable, const char* passwordHome, std::string* error) {
    if (homeVariable && homeVariable[0] == '/') return Normal(homeVariable);
    if (passwordHome && passwordHome[0] == '/') return Normal(passwordHome);
    if (error) {
        *error = std::string("no home folder: HOME is ") + (homeVariable ? "not an absolute path" : "not set") +
                 " and user " + std::to_string(::getuid()) + " has " +
                 (passwordHome ? "no absolute home" : "no entry") + " in the password database";
    }
    return std::nullopt;
}

std::string Folders::Unplaced() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    // The returned copy is made before the lock is released, so another thread's Configure cannot
    // change it midway.
    return Ready().unplaced;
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
    Ready();
    std::error_code ec;
    // Must be read before Writable, which may create the folder. A folder that was already there
    // stays unmarked, even if it is empty.
    const bool existed = fs::exists(s.persistentData, ec);
    const fs::path dir = Writable(s, s.persistentData);
    // A folder the app made is marked as its own: only such a folder may ever be emptied.
    if (!existed && fs::is_directory(dir, ec)) MarkDataFolder(dir);
    return dir;
}

void Folders::MarkDataFolder(const fs::path& dir) {
    // O_NOFOLLOW refuses a symlink under the marker's name. Without O_EXCL or O_TRUNC, marking
    // twice is harmless. A failed open is silent and leaves the folder unmarked, so it counts as
    // the user's own.
    const int fd = ::open((dir / kDataFolderMarker).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

bool Folders::IsMarkedDataFolder(const fs::path& dir) {
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link to a regular file does not count as a
    // marker.
    return fs::is_regular_file(fs::symlink_status(dir / kDataFolderMarker, ec));
}

fs::path Folders::ConfigDir() {
    FolderState& s = State();
    std::lock_guard lock(s.mutex);
    // The path goes in by reference, so it is read after Ready has filled it, whichever argument
    // is evaluated first.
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
    Ready();
    // An empty cache path must stay empty: joined with "tmp" it would become a relative path and
    // create a folder in the working directory.
    return Writable(s, s.cache.empty() ? s.cache : s.cache / "tmp");
}

}  // namespace platform
