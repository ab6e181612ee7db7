#pragma once
// The app's resources under content/Resources/ and the read-only data folder
// (content/StreamingAssets/): loaded by path without extension, cached, shared.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Asset.h"

namespace platform {

class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& fullPath)>;

    // "Prefab/MessageBox" -> content/Resources/Prefab/MessageBox.<ext of a T loader>; null if absent.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(path, typeid(T), false));
    }
    // Every T under a folder of Resources, in name order.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllTyped(folder, typeid(T)))
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }
    // A file of the read-only data folder by its relative path with extension.
    template <class T>
    static std::shared_ptr<T> LoadStreaming(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(path, typeid(T), true));
    }
    // Scene-file asset texts: "res:Path" or "stream:Path".
    static std::shared_ptr<Asset> LoadByReference(const std::string& text, const std::type_info& wanted);
    // False when a "res:" or "stream:" text would leave its folder ("res:../x", "res:/etc/x").
    static bool IsConfinedReference(const std::string& text);

    // Engine modules register how their asset types are read (".png" textures, ".ogg" clips).
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    // Reading from bytes in memory (asset bundles, downloads); `name` is for messages.
    using BytesLoader = std::function<std::shared_ptr<Asset>(const std::string& bytes, const std::string& name)>;
    static void RegisterBytesLoader(std::type_index type, std::vector<std::string> extensions, BytesLoader loader);
    // An asset of `type` from bytes with the given extension (".prefab"); null when no loader
    // reads that extension or the bytes are bad.
    static std::shared_ptr<Asset> LoadFromBytes(const std::type_info& type, const std::string& extension,
                                                const std::string& bytes, const std::string& name);
    static void ClearCache();

private:
    static std::shared_ptr<Asset> LoadTyped(const std::string& path, const std::type_info& type, bool streaming);
    static std::vector<std::shared_ptr<Asset>> LoadAllTyped(const std::string& folder, const std::type_info& type);
};

}  // namespace platform
