/*
 * Finds and reads assets by C++ type, through a table of loaders for files and a second one for
 * bytes in memory. A path is given without its extension: the type's loader lists the extensions
 * to try under the resources folder, while streaming paths are taken exactly as written. File
 * loads are cached by type and full path, byte loads are not. Loaders report failure as null,
 * which is passed on to the caller. The built-in loaders are added on the first load.
 */
#include "platform/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/JsonInput.h"
#include "platform/core/SceneFile.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// 64 * 1,048,576 = 67,108,864 bytes, the limit for text files and for templates parsed from
// memory.
constexpr std::size_t kMaxTextBytes = 64u << 20;
constexpr int kMaxTemplateDepth = 256;  // as deep as a scene file may nest

// Extensions carry their dot, and "" stands for the path as given. Their order counts: LoadTyped()
// takes the first one that names an existing file.
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader load;
};

struct BytesLoaderEntry {
    std::vector<std::string> extensions;
    Resources::BytesLoader load;
};

// The type is part of the cache key, so one file loaded as two types gives two assets. The cache
// shares ownership and keeps an asset alive until ClearCache().
struct ResourceState {
    std::map<std::type_index, LoaderEntry> loaders;
    std::map<std::type_index, BytesLoaderEntry> bytesLoaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    bool builtins = false;
};

ResourceState& State() {
    static ResourceState s;
    return s;
}

// Uses emplace, which leaves an existing entry alone, so a loader registered before the first load
// wins over the built-in one for its type.
void RegisterBuiltins(ResourceState& s) {
    if (s.builtins) return;
    // Set before the work, so a nested call returns at once.
    s.builtins = true;
    s.loaders.emplace(std::type_index(typeid(TextAsset)),
                      LoaderEntry{{"", ".txt", ".json", ".xml", ".bytes", ".csv", ".html", ".md"},
                                  [](const std::string& full) -> std::shared_ptr<Asset> {
                                      auto text = ReadFile(full, kMaxTextBytes);
                                      if (!text) return nullptr;
                                      return std::make_shared<TextAsset>(std::move(*text));
                                  }});
    s.loaders.emplace(std::type_index(typeid(Template)),
                      LoaderEntry{{".prefab"}, [](const std::string& full) -> std::shared_ptr<Asset> {
                                      // A broken template is logged and becomes null, the same
                                      // result as a loader's other failures, instead of throwing
                                      // through Load.
                                      try {
                                          return std::make_shared<Template>(SceneFile::ReadJson(full), full);
                                      } catch (const SceneFileError& e) {
                                          Log::Error(e.what());
                                          return nullptr;
                                      }
                                  }});
    s.bytesLoaders.emplace(std::type_index(typeid(TextAsset)),
                           BytesLoaderEntry{{"", ".txt", ".json", ".xml", ".bytes", ".csv", ".html", ".md"},
                                            [](const std::string& bytes, const std::string&) -> std::shared_ptr<Asset> {
                                                return std::make_shared<TextAsset>(bytes);
                                            }});
    s.bytesLoaders.emplace(std::type_index(typeid(Template)),
                           BytesLoaderEntry{{".prefab"}, [](const std::string& bytes, const std::string& name) -> std::shared_ptr<Asset> {
                                                std::string why;
                                                auto j = ParseJson(bytes, &why, JsonLimits{kMaxTextBytes, kMaxTemplateDepth});
                                                if (!j || !j->is_object()) {
                                                    // Two failures share this line: JSON that parsed but
                                                    // is not an object, and text that did not parse, for
                                                    // which `why` holds the reason.
                                                    Log::Error("template " + name + (j ? " is not a JSON object" : " " + why));
                                                    return nullptr;
                                                }
                                                return std::make_shared<Template>(std::move(*j), name);
                                            }});
    auto textureFromBytes = [](const std::string& bytes, const std::string&) -> std::shared_ptr<Asset> {
        // Starts empty at 0 by 0; LoadImage() supplies the content from the bytes.
        auto t = std::make_shared<Texture2D>(0, 0);
        if (!t->LoadImage(bytes)) return nullptr;
        return t;
    };
    s.bytesLoaders.emplace(std::type_index(typeid(Texture2D)), BytesLoaderEntry{{".png", ".jpg", ".jpeg"}, textureFromBytes});
    // Loaders are looked up by exact type, never by base class, so asking for Texture needs an
    // entry of its own beside Texture2D.
    s.bytesLoaders.emplace(std::type_index(typeid(Texture)), BytesLoaderEntry{{".png", ".jpg", ".jpeg"}, textureFromBytes});
    RegisterGraphicsLoaders();
}

bool HasExtension(const std::vector<std::string>& list, const std::string& ext) {
    return std::find(list.begin(), list.end(), ext) != list.end();
}

}  // namespace

// Replaces any loader the type already had, its extensions included. Assets already cached stay as
// they are.
void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    auto& s = State();
    s.loaders[type] = LoaderEntry{std::move(extensions), std::move(loader)};
}

void Resources::RegisterBytesLoader(std::type_index type, std::vector<std::string> extensions, BytesLoader loader) {
    State().bytesLoaders[type] = BytesLoaderEntry{std::move(extensions), std::move(loader)};
}

// `extension` must match a listed one exactly, dot and case included. Each call builds a new
// asset.
std::shared_ptr<Asset> Resources::LoadFromBytes(const std::type_info& type, const std::string& extension,
                                                const std::string& bytes, const std::string& name) {
    auto& s = State();
    RegisterBuiltins(s);
    if (auto it = s.bytesLoaders.find(std::type_index(type)); it != s.bytesLoaders.end() &&
                                                              HasExtension(it->second.extensions, extension))
        return it->second.load(bytes, name);
    // Types read only from files: through a private temporary file.
    auto it = s.loaders.find(std::type_index(type));
    if (it == s.loaders.end() || !HasExtension(it->second.extensions, extension)) return nullptr;
    static int counter = 0;
    // The counter gives each call in this process its own file name, such as asset-1.png and then
    // asset-2.png. The extension is kept because a loader may go by it.
    const fs::path tmp = Folders::TemporaryCachePath() / ("asset-" + std::to_string(++counter) + extension);
    if (!WriteFileAtomic(tmp, bytes)) return nullptr;
    // The file is gone after this call, so a loader used this way must not need its path again
    // later.
    auto asset = it->second.load(tmp.string());
    // Taking an error code keeps a failed removal from throwing; the asset is returned all the
    // same.
    std::error_code ec;
    fs::remove(tmp, ec);
    return asset;
}

// Assets still held elsewhere live on, but the next load of the same path makes a separate object.
void Resources::ClearCache() { State().cache.clear(); }

std::shared_ptr<Asset> Resources::LoadTyped(const std::string& path, const std::type_info& type, bool streaming) {
    auto& s = State();
    RegisterBuiltins(s);
    // Checked before the path is joined to a folder, so a refused path never touches the disk.
    if (!IsSafeRelativePath(path)) return nullptr;
    auto it = s.loaders.find(std::type_index(type));
    if (it == s.loaders.end()) return nullptr;
    const fs::path base = streaming ? Folders::StreamingAssetsPath() : Folders::ResourcesPath();
    // With the single extension "", a streaming path must already include its own.
    const std::vector<std::string> exts = streaming ? std::vector<std::string>{""} : it->second.extensions;
    for (const std::string& ext : exts) {
        const fs::path full = base / (path + ext);
        std::error_code ec;
        if (!fs::is_regular_file(full, ec)) continue;
        const auto key = std::make_pair(std::type_index(type), full.string());
        // Looked up after the file test, so an asset whose file has been deleted is no longer
        // found, cached or not.
        if (auto c = s.cache.find(key); c != s.cache.end()) return c->second;
        auto asset = it->second.load(full.string());
        // A file that fails to load ends the search: later extensions are not tried and the
        // failure is not cached, so the next call reads it again.
        if (!asset) return nullptr;
        // Written in the form LoadByReference() reads: "cards/ace" becomes "res:cards/ace",
        // without the extension that was found.
        asset->sourceText = (streaming ? "stream:" : "res:") + path;
        asset->SetName(fs::path(path).filename().string());
        s.cache[key] = asset;
        return asset;
    }
    return nullptr;
}

// An empty folder means the resources root, and subfolders are not entered. A folder that cannot
// be opened gives an empty list.
std::vector<std::shared_ptr<Asset>> Resources::LoadAllTyped(const std::string& folder, const std::type_info& type) {
    std::vector<std::shared_ptr<Asset>> out;
    if (!folder.empty() && !IsSafeRelativePath(folder)) return out;
    auto& s = State();
    RegisterBuiltins(s);
    auto it = s.loaders.find(std::type_index(type));
    if (it == s.loaders.end()) return out;
    const fs::path dir = Folders::ResourcesPath() / folder;
    std::error_code ec;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (std::find(it->second.extensions.begin(), it->second.extensions.end(), ext) == it->second.extensions.end())
            continue;
        // Only the stem is kept, since LoadTyped() adds the extension again.
        names.push_back(e.path().stem().string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable. It also brings equal
    // stems together, which unique() needs: a.png and a.jpg give one "a", loaded from the
    // extension listed first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Going through LoadTyped() shares its cache; files that fail to load are left out.
    for (auto& n : names)
        if (auto a = LoadTyped(folder.empty() ? n : folder + "/" + n, type, false)) out.push_back(std::move(a));
    return out;
}

// Text with neither prefix passes, because LoadByReference() does not treat it as a path and
// returns null for it.
bool Resources::IsConfinedReference(const std::string& text) {
    if (text.rfind("res:", 0) == 0) return IsSafeRelativePath(std::string_view(text).substr(4));
    if (text.rfind("stream:", 0) == 0) return IsSafeRelativePath(std::string_view(text).substr(7));
    return true;
}

// The prefix picks the folder and is cut off: 4 characters for "res:", 7 for "stream:".
// LoadTyped() checks the remaining path itself.
std::shared_ptr<Asset> Resources::LoadByReference(const std::string& text, const std::type_info& wanted) {
    if (text.rfind("res:", 0) == 0) return LoadTyped(text.substr(4), wanted, false);
    if (text.rfind("stream:", 0) == 0) return LoadTyped(text.substr(7), wanted, true);
    return nullptr;
}

}  // namespace platform
