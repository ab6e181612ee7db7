/*
 * Routes every preference call to one process-wide store behind a mutex. WithStore takes the lock,
 * has Ready open the default store if none is open, and runs the operation on it. The default
 * place is chosen so that wiping the persistent data folder can't take the preferences along; when
 * no such place exists, the store lives in memory.
 */
#include "platform/prefs/Prefs.h"

#include <mutex>

#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr const char* kStoreFile = "prefs.sqlite";

struct PrefsState {
    std::mutex mutex;
    std::unique_ptr<PrefsStore> store;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// The config folder comes first, then a sibling of the data folder: for /home/u/data that is
// /home/u/data.prefs.sqlite. An empty result means neither lies outside, as when the data path
// ends without a file name. `report` is off for plain queries, so they log no warning.
std::filesystem::path ChooseDefaultPath(bool report) {
    std::filesystem::path data = Folders::PersistentDataPath();
    std::filesystem::path path = Folders::ConfigDir() / kStoreFile;
    if (!IsInsideFolder(path, data)) return path;
    std::filesystem::path beside = data.parent_path() / (data.filename().string() + ".prefs.sqlite");
    if (data.has_filename() && !IsInsideFolder(beside, data)) {
        if (report)
            Log::Warning("Prefs: " + path.string() + " lies inside the persistent data folder " + data.string() +
                         "; using " + beside.string());
        return beside;
    }
    return {};
}

// The caller must hold s.mutex, since this may create the store.
PrefsStore& Ready(PrefsState& s) {
    if (!s.store) {
        std::filesystem::path path = ChooseDefaultPath(true);
        if (path.empty()) {
            Log::Error("Prefs: no place outside the persistent data folder " + Folders::PersistentDataPath().string() +
                       " can hold the store; preferences are kept in memory for this run");
            s.store = PrefsStore::OpenInMemory();
        } else {
            s.store = PrefsStore::Open(path);
        }
    }
    return *s.store;
}

// Plain `auto` returns by value, so no reference into the store outlives the lock. `fn` must not
// call back into Prefs, because the mutex isn't recursive.
template <typename Fn>
auto WithStore(Fn&& fn) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    return fn(Ready(s));
}

}  // namespace

void Prefs::Open(const std::filesystem::path& path) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    // The old store is closed before the new one opens, so reopening the same file never has two
    // connections from here at once.
    s.store.reset();
    s.store = PrefsStore::Open(path);
}

void Prefs::OpenDefault() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.store.reset();
    Ready(s);
}

// The next call that needs a store opens the default one, even if the store closed here was at
// another path.
void Prefs::Close() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.store.reset();
}

std::filesystem::path Prefs::DefaultPath() { return ChooseDefaultPath(false); }

std::filesystem::path Prefs::Path() {
    return WithStore([](PrefsStore& store) { return store.Path(); });
}

bool Prefs::HasKey(std::string_view key) {
    return WithStore([&](PrefsStore& store) { return store.HasKey(key); });
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return WithStore([&](PrefsStore& store) { return store.GetString(key, def); });
}

int Prefs::GetInt(std::string_view key, int def) {
    return WithStore([&](PrefsStore& store) { return store.GetInt(key, def); });
}

float Prefs::GetFloat(std::string_view key, float def) {
    return WithStore([&](PrefsStore& store) { return store.GetFloat(key, def); });
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    return WithStore([&](PrefsStore& store) { return store.SetString(key, value); });
}

bool Prefs::SetInt(std::string_view key, int value) {
    return WithStore([&](PrefsStore& store) { return store.SetInt(key, value); });
}

bool Prefs::SetFloat(std::string_view key, float value) {
    return WithStore([&](PrefsStore& store) { return store.SetFloat(key, value); });
}

bool Prefs::DeleteKey(std::string_view key) {
    return WithStore([&](PrefsStore& store) { return store.DeleteKey(key); });
}

bool Prefs::DeleteAll() {
    return WithStore([](PrefsStore& store) { return store.DeleteAll(); });
}

std::vector<PrefEntry> Prefs::Keys() {
    return WithStore([](PrefsStore& store) { return store.Keys(); });
}

std::optional<PrefEntry> Prefs::Entry(std::string_view key) {
    return WithStore([&](PrefsStore& store) { return store.Entry(key); });
}

}  // namespace platform
