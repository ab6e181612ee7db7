#include "content/isClearCacheFolder.h"

#include <utility>
#include <vector>

#include "content/ContentPaths.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace fs = std::filesystem;
using platform::Folders;
using platform::Log;

namespace {

bool Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

// Deletes what `folder` holds; links are removed as links, never followed.
bool EmptyFolder(const fs::path& folder, std::string& why) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) {
        why = ec.message();
        return false;
    }
    for (const fs::path& entry : entries) {
        fs::remove_all(entry, ec);
        if (ec) {
            why = entry.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool IsEmptyFolder(const fs::path& folder) {
    std::error_code ec;
    return fs::directory_iterator(folder, ec) == fs::directory_iterator() || ec;
}

bool IsRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

}  // namespace

void isClearCacheFolder::Describe(platform::TypeInfo<isClearCacheFolder>& t) {
    t.Method("Reset", &isClearCacheFolder::Reset);
}

void isClearCacheFolder::Awake() { Reset(); }

void isClearCacheFolder::Reset() {
    if (platform::Prefs::HasKey(kResetKey)) return;
    if (DeleteData()) platform::Prefs::SetString(kResetKey, kResetValue);
}

bool isClearCacheFolder::IsSafeToWipe(const fs::path& folder, std::string* why, bool needsMarker) {
    if (folder.empty() || !folder.is_absolute()) return Refuse(why, "it is not an absolute path");
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(folder, ec);
    if (ec) resolved = folder.lexically_normal();
    if (resolved == resolved.root_path()) return Refuse(why, "it is the root folder");
    const auto home = Folders::HomeDir();
    if (home && platform::IsInsideFolder(*home, resolved))
        return Refuse(why, "it is the home folder " + home->string() + " or holds it");
    const std::pair<const char*, fs::path> appFolders[] = {{"config", Folders::ConfigDir()},
                                                           {"state", Folders::StateDir()},
                                                           {"cache", Folders::CacheDir()},
                                                           {"content", Folders::ContentDir()}};
    for (const auto& [label, path] : appFolders)
        if (platform::IsInsideFolder(path, resolved))
            return Refuse(why, std::string("it holds the app's ") + label + " folder " + path.string());
    const fs::path store = platform::Prefs::Path();
    if (!store.empty() && platform::IsInsideFolder(store, resolved))
        return Refuse(why, "it holds the preference store " + store.string());
    if (needsMarker && !Folders::IsMarkedDataFolder(folder) && !IsEmptyFolder(folder))
        return Refuse(why, std::string("it holds files and was not made by the app (no ") + Folders::kDataFolderMarker +
                               " in it)");
    return true;
}

bool isClearCacheFolder::DeleteData() {
    const fs::path data = Folders::PersistentDataPath();
    std::string why;
    if (!IsSafeToWipe(data, &why)) {
        Log::Error("The persistent data folder " + data.string() + " is not wiped: " + why);
        return false;
    }
    std::error_code ec;
    const fs::path cache = TesselKit::ContentPaths::LanguageCacheFolder();
    if (IsRealFolder(cache)) {
        for (fs::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec))
            if (!IsRealFolder(it->path())) fs::remove(it->path(), ec);
    }
    fs::remove(TesselKit::ContentPaths::CachedLanguageList(), ec);

    bool wiped = true;
    // The folder itself stays (it may be a link the user made); everything in it goes.
    if (IsRealFolder(data) || fs::is_directory(data, ec)) {
        if (!EmptyFolder(data, why)) {
            Log::Error("The persistent data folder " + data.string() + " could not be emptied: " + why);
            wiped = false;
        }
    }
    // Where a file address was once taken for a path, a folder of that name may exist (relative to
    // the working folder).
    const fs::path misnamed = fs::absolute(fs::path("file:///" + data.string()), ec);
    if (!ec && IsRealFolder(misnamed) && IsSafeToWipe(misnamed, &why, false)) fs::remove_all(misnamed, ec);

    Folders::PersistentDataPath();  // made again, empty, so that later writes work
    Folders::MarkDataFolder(data);  // still the app's folder
    return wiped;
}
