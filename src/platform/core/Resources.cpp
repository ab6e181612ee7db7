#include "platform/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/SceneFile.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxTextBytes = 64u << 20;

struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader load;
};

struct ResourceState {
    std::map<std::type_index, LoaderEntry> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    bool builtins = false;
};

ResourceState& State() {
    static ResourceState s;
    return s;
}

void RegisterBuiltins(ResourceState& s) {
    if (s.builtins) return;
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
                                      try {
                                          return std::make_shared<Template>(SceneFile::ReadJson(full), full);
                                      } catch (const SceneFileError& e) {
                                          Log::Error(e.what());
                                          return nullptr;
                                      }
                                  }});
    RegisterGraphicsLoaders();
}

}  // namespace

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    auto& s = State();
    s.loaders[type] = LoaderEntry{std::move(extensions), std::move(loader)};
}

void Resources::ClearCache() { State().cache.clear(); }

std::shared_ptr<Asset> Resources::LoadTyped(const std::string& path, const std::type_info& type, bool streaming) {
    auto& s = State();
    RegisterBuiltins(s);
    if (!IsSafeRelativePath(path)) return nullptr;
    auto it = s.loaders.find(std::type_index(type));
    if (it == s.loaders.end()) return nullptr;
    const fs::path base = streaming ? Folders::StreamingAssetsPath() : Folders::ResourcesPath();
    const std::vector<std::string> exts = streaming ? std::vector<std::string>{""} : it->second.extensions;
    for (const std::string& ext : exts) {
        const fs::path full = base / (path + ext);
        std::error_code ec;
        if (!fs::is_regular_file(full, ec)) continue;
        const auto key = std::make_pair(std::type_index(type), full.string());
        if (auto c = s.cache.find(key); c != s.cache.end()) return c->second;
        auto asset = it->second.load(full.string());
        if (!asset) return nullptr;
        asset->sourceText = (streaming ? "stream:" : "res:") + path;
        asset->SetName(fs::path(path).filename().string());
        s.cache[key] = asset;
        return asset;
    }
    return nullptr;
}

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
        names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (auto& n : names)
        if (auto a = LoadTyped(folder.empty() ? n : folder + "/" + n, type, false)) out.push_back(std::move(a));
    return out;
}

std::shared_ptr<Asset> Resources::LoadByReference(const std::string& text, const std::type_info& wanted) {
    if (text.rfind("res:", 0) == 0) return LoadTyped(text.substr(4), wanted, false);
    if (text.rfind("stream:", 0) == 0) return LoadTyped(text.substr(7), wanted, true);
    return nullptr;
}

}  // namespace platform
