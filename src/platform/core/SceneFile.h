#pragma once
// Scene and template files (JSON): reading into object trees, writing trees back (dumps,
// clones). A bad file fails whole with one error naming the file, object path and field.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"

namespace platform {

class SceneObject;
class Scene;

class SceneFileError : public std::runtime_error {
public:
    SceneFileError(const std::string& file, const std::string& objectPath, const std::string& field,
                   const std::string& problem);
    std::string file, objectPath, field, problem;
};

// An object template file (content/Resources/<path>.prefab): one object tree.
class Template final : public Asset {
public:
    Template(nlohmann::json json, std::string file) : json_(std::move(json)), file_(std::move(file)) {}
    const nlohmann::json& json() const { return json_; }
    const std::string& file() const { return file_; }
private:
    nlohmann::json json_;
    std::string file_;
};

class SceneFile {
public:
    // Reads a JSON file (size-limited); throws SceneFileError when unreadable or not JSON.
    static nlohmann::json ReadJson(const std::string& path);
    // Builds the detached root objects of a scene file {"objects": [...]}.
    static std::vector<std::unique_ptr<SceneObject>> BuildScene(const nlohmann::json& scene, const std::string& file);
    // Builds one detached object tree (a template's root).
    static std::unique_ptr<SceneObject> BuildObject(const nlohmann::json& object, const std::string& file);
    // A live object's tree in file form; references outside it stay as they are.
    static nlohmann::json Serialize(const SceneObject& root);
    // The loaded scenes as the dump prints them (active states, tags, transforms, fields).
    static nlohmann::json DumpScenes();
    static nlohmann::json DumpObject(const SceneObject& object);
};

// Instantiates a template or clones a live object (with its children). Awake and OnEnable
// run at once when the result is active. Returns null (with an error line) on a bad template.
SceneObject* Instantiate(const Template& original, class Transform* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<Template>& original, class Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, class Transform* parent = nullptr);

}  // namespace platform
