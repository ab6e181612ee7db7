#pragma once
// Asset bundles: one file holding named assets (templates, texts, pictures, sounds).
//
// File layout (little endian): "KBUNDLE1", u32 entry count, then per entry: u16 name length,
// name bytes (UTF-8, with extension, e.g. "vo_desc_eng.prefab"), u32 data length, data bytes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Routine.h"

namespace platform {

class AssetBundle final : public Asset {
public:
    // Null, with an error line, when the file is missing or not a well-formed bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(const std::string& bytes, const std::string& name);
    // The bytes of a bundle made of these entries (tools and tests write bundles with it).
    static std::string Build(const std::map<std::string, std::string>& entries);

    std::vector<std::string> GetAllAssetNames() const;
    // By full name ("vo_desc_eng.prefab") or by name without extension ("vo_desc_eng").
    bool Contains(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LoadTyped(name, typeid(T)));
    }
    // Unloads the bundle; with `unloadAllLoadedObjects` the assets loaded from it are dropped
    // from it too (objects already instantiated from its templates stay).
    void Unload(bool unloadAllLoadedObjects);
    bool isLoaded() const { return loaded_; }

    static void UnloadAllAssetBundles(bool unloadAllObjects);
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();

private:
    std::shared_ptr<Asset> LoadTyped(const std::string& name, const std::type_info& type);
    const std::string* Find(const std::string& name, std::string* fullName) const;

    std::map<std::string, std::string> entries_;
    std::map<std::string, std::shared_ptr<Asset>> loadedAssets_;
    bool loaded_ = true;
};

}  // namespace platform
