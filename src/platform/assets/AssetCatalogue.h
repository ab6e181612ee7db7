#pragma once
// The addressable asset catalogue: keys of content/catalogue/catalogue.json name templates
// (or assets inside bundles); instantiating by key completes over frames with a callback and
// a handle that is released later.
//
//   {"entries": {"DataPack_eng": {"template": "res:Packs/DataPack_eng"},
//                "vo_extra": {"bundle": "stream:bundles/extra", "asset": "vo_extra.prefab"}}}
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;

enum class CatalogueStatus { None = 0, Succeeded = 1, Failed = 2 };

class CatalogueOperation final : public AsyncOperation {
public:
    bool isDone() const override { return status_ != CatalogueStatus::None; }
    float progress() const override;
    CatalogueStatus status() const { return status_; }
    // The instantiated object; null until done, after a failure, or once released.
    SceneObject* result() const { return result_.get(); }
    const std::string& error() const { return error_; }
    const std::string& key() const { return key_; }
    bool valid() const { return !released_; }
    // Called once, on the main thread, when the operation is done (at once if it already is).
    void OnCompleted(std::function<void(CatalogueOperation&)> callback);

private:
    friend class AssetCatalogue;
    std::string key_;
    CatalogueStatus status_ = CatalogueStatus::None;
    Ref<SceneObject> result_;
    std::string error_;
    int framesLeft_ = 0;
    int framesTotal_ = 1;
    bool released_ = false;
    Ref<Transform> parent_;
    std::vector<std::function<void(CatalogueOperation&)>> callbacks_;
};

class AssetCatalogue {
public:
    // Reads the catalogue file; false with an error line when it is unreadable.
    static bool Load(const std::string& path);
    // content/catalogue/catalogue.json; called on first use when nothing was loaded.
    static bool LoadDefault();
    static bool HasKey(const std::string& key);
    static void Clear();

    // Starts instantiating the template under `key`; the result arrives after a few frames.
    static std::shared_ptr<CatalogueOperation> InstantiateAsync(const std::string& key, Transform* parent = nullptr,
                                                                bool instantiateInWorldSpace = false);
    // Releases a handle: destroys the instance it made. Releasing twice does nothing.
    static void Release(const std::shared_ptr<CatalogueOperation>& handle);
    // Frames an operation takes to complete (at least 1).
    static int loadFrames;
    // Advances pending loads; the engine calls it once a frame.
    static void Tick();

private:
    static void Complete(CatalogueOperation& op);
};

}  // namespace platform
