#pragma once
// A loaded scene: its name, build index and root objects.
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex, std::string path = {});
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& path() const { return path_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<std::unique_ptr<SceneObject>>& rootObjects() const { return roots_; }

    // Takes a detached object as a root (keeps its pose).
    SceneObject* AddRoot(std::unique_ptr<SceneObject> object, int index = -1);
    std::unique_ptr<SceneObject> RemoveRoot(SceneObject* object);
    int RootIndex(const SceneObject* object) const;
    void SetRootIndex(SceneObject* object, int index);
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class SceneManager;
    std::string name_;
    int buildIndex_;
    std::string path_;
    bool loaded_ = true;
    bool unloading_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace platform
