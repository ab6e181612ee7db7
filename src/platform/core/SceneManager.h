#pragma once
// Loads scenes by name or build index. Mode 0 replaces every scene (objects kept with
// DontDestroyOnLoad stay); any other mode adds. A change takes effect at the end of the frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Routine.h"

namespace platform {

class Scene;
class SceneObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// An asynchronous scene load. Progress stops at 0.9 while activation is held back.
class SceneLoadOperation final : public AsyncOperation {
public:
    SceneLoadOperation();
    ~SceneLoadOperation() override;
    bool isDone() const override { return done_; }
    float progress() const override { return progress_; }
    bool allowSceneActivation = true;
    // Empty when the load failed (see error()).
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return name_; }
    int priority = 0;

private:
    friend class SceneManager;
    std::string name_;
    int buildIndex_ = -1;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    float progress_ = 0;
    bool done_ = false;
    bool staged_ = false;
    bool unload_ = false;
    std::string error_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the scenes folder
    int buildIndex;
};

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // Reads content/scenes/index.json; false with an error line when unreadable.
    bool LoadIndex(const std::string& scenesDir);
    const std::vector<SceneEntry>& index() const { return index_; }
    const SceneEntry* Entry(const std::string& name) const;
    const SceneEntry* Entry(int buildIndex) const;
    int sceneCountInBuildSettings() const { return static_cast<int>(index_.size()); }

    // Requests a load at the end of this frame; false (with an error line) for an unknown scene.
    bool LoadScene(const std::string& name, int mode = 0);
    bool LoadScene(int buildIndex, int mode = 0);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name, int mode = 0);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex, int mode = 0);
    std::shared_ptr<SceneLoadOperation> UnloadSceneAsync(const std::string& name);

    // Loads a scene file right now (tests, start-up). Throws SceneFileError on a bad file.
    Scene* LoadNow(const std::string& name, LoadSceneMode mode);
    // Loads a scene from JSON right now (tests).
    Scene* LoadFromJson(const std::string& name, const nlohmann::json& json, LoadSceneMode mode,
                        const std::string& file = "<memory>");

    Scene* GetActiveScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(const std::string& name) const;
    Scene* GetSceneAt(int index) const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    const std::vector<std::unique_ptr<Scene>>& loaded() const { return scenes_; }
    // Holds objects kept across loads.
    Scene& persistentScene();
    // The active scene, made on demand so that objects always have a home.
    Scene& ActiveOrDefault();

    // Every loaded scene, the persistent one last (iteration order of the frame).
    std::vector<Scene*> AllScenes() const;

    // End of frame: applies requested loads.
    void ApplyPending();
    // Every scene, the persistent one too (the engine closing).
    void UnloadAll();
    // True while UnloadAll runs: an object made then is destroyed with a warning.
    bool closing() const { return closing_; }

    // Called after each scene has loaded (name, mode).
    std::vector<std::function<void(Scene&, LoadSceneMode)>> sceneLoaded;

private:
    std::shared_ptr<SceneLoadOperation> Request(const SceneEntry& entry, int mode, bool async);
    bool Stage(SceneLoadOperation& op);
    void Activate(SceneLoadOperation& op);
    void Unload(Scene* scene);
    void DestroyRoots(Scene& scene);
    Scene* FirstStaying() const;

    std::string scenesDir_;
    std::vector<SceneEntry> index_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    bool closing_ = false;
    std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
};

}  // namespace platform
