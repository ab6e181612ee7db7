/*
 * Queues scene loads and unloads and carries them out in order when ApplyPending runs. A load
 * request is checked against the index, then Stage reads its file into detached roots, and
 * Activate moves those into a new Scene and wakes them. LoadNow and LoadFromJson go to Activate
 * without the queue. scenes_ owns the loaded scenes and active_ only points at one of them, so
 * unloading must move active_ off a scene before freeing it. Callbacks run in the middle of these
 * steps and may create objects or request scenes, which dictates much of the order.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"

namespace platform {
namespace fs = std::filesystem;

SceneLoadOperation::SceneLoadOperation() = default;
SceneLoadOperation::~SceneLoadOperation() = default;

SceneManager::SceneManager() = default;

// Unloading here runs the objects' destroy callbacks while the manager is still whole;
// SceneObject's own destructor calls nothing back.
SceneManager::~SceneManager() { UnloadAll(); }

bool SceneManager::LoadIndex(const std::string& scenesDir) {
    nlohmann::json j;
    try {
        j = SceneFile::ReadJson((fs::path(scenesDir) / "index.json").string());
    } catch (const SceneFileError& e) {
        Log::Error(e.what());
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error("scene index " + scenesDir + "/index.json: needs a \"scenes\" list");
        return false;
    }
    std::vector<SceneEntry> entries;
    for (const auto& e : j["scenes"]) {
        SceneEntry entry;
        // The build index is the position in the list, which lets Entry(int) index the vector
        // directly. ["Menu", {"name": "Level"}] gives Menu 0 with Menu.json and Level 1 with
        // Level.json.
        entry.buildIndex = static_cast<int>(entries.size());
        if (e.is_string()) {
            entry.name = e.get<std::string>();
            entry.file = entry.name + ".json";
        } else if (e.is_object() && e.contains("name") && e["name"].is_string()) {
            entry.name = e["name"].get<std::string>();
            entry.file = e.contains("file") && e["file"].is_string() ? e["file"].get<std::string>() : entry.name + ".json";
        } else {
            Log::Error("scene index " + scenesDir + "/index.json: entry " + std::to_string(entries.size()) +
                       " needs a name");
            return false;
        }
        // The index names files under the scenes folder, never beside or above it.
        if (!IsSafeRelativePath(entry.file)) {
            Log::Error("scene index " + scenesDir + "/index.json: entry " + std::to_string(entries.size()) +
                       " names \"" + entry.file + "\", which is outside the scenes folder");
            return false;
        }
        entries.push_back(entry);
    }
    // Only a good index replaces the one in use.
    scenesDir_ = scenesDir;
    index_ = std::move(entries);
    return true;
}

// The result points into index_, so the next successful LoadIndex leaves it dangling; copy what
// has to last, as Request does.
const SceneEntry* SceneManager::Entry(const std::string& name) const {
    for (const auto& e : index_)
        if (e.name == name) return &e;
    return nullptr;
}

const SceneEntry* SceneManager::Entry(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(index_.size())) return nullptr;
    return &index_[buildIndex];
}

std::shared_ptr<SceneLoadOperation> SceneManager::Request(const SceneEntry& entry, int mode, bool async) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = entry.name;
    op->buildIndex_ = entry.buildIndex;
    op->mode_ = mode == 0 ? LoadSceneMode::Single : LoadSceneMode::Additive;
    if (!async) op->allowSceneActivation = true;
    pending_.push_back(op);
    return op;
}

bool SceneManager::LoadScene(const std::string& name, int mode) {
    const SceneEntry* e = Entry(name);
    if (!e) {
        Log::Error("Scene \"" + name + "\" cannot be loaded: it is not in the scene index");
        return false;
    }
    Request(*e, mode, false);
    return true;
}

bool SceneManager::LoadScene(int buildIndex, int mode) {
    const SceneEntry* e = Entry(buildIndex);
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: no such index");
        return false;
    }
    Request(*e, mode, false);
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name, int mode) {
    const SceneEntry* e = Entry(name);
    if (!e) {
        Log::Error("Scene \"" + name + "\" cannot be loaded: it is not in the scene index");
        return nullptr;
    }
    return Request(*e, mode, true);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex, int mode) {
    const SceneEntry* e = Entry(buildIndex);
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: no such index");
        return nullptr;
    }
    return Request(*e, mode, true);
}

// Only loaded scenes are found, so a scene whose load is still queued gives null. ApplyPending
// looks the name up again, since an earlier operation may remove the scene first.
std::shared_ptr<SceneLoadOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    if (!GetSceneByName(name)) return nullptr;
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    op->unload_ = true;
    pending_.push_back(op);
    return op;
}

// Does the part of a load that can fail on bad data, without touching the loaded scenes. The
// detached roots wait in the operation until Activate takes them. A failed load counts as finished
// too: done, progress 1, and the reason in error_.
bool SceneManager::Stage(SceneLoadOperation& op) {
    // Keeps a load that is held back over several ApplyPending calls from reading its file again.
    op.staged_ = true;
    const SceneEntry* e = Entry(op.name_);
    try {
        if (!e) throw SceneFileError(op.name_, "", "", "not in the scene index");
        const std::string path = (fs::path(scenesDir_) / e->file).string();
        op.roots_ = SceneFile::BuildScene(SceneFile::ReadJson(path), path);
        op.progress_ = 0.9f;
        return true;
    } catch (const SceneFileError& err) {
        Log::Error(err.what());
        op.error_ = err.what();
        op.done_ = true;
        op.progress_ = 1;
        return false;
    }
}

Scene* SceneManager::FirstStaying() const {
    for (auto& s : scenes_)
        if (!s->unloading_) return s.get();
    return nullptr;
}

// Works on a snapshot of the roots: callbacks of all first (OnDestroy may still look at the
// others), then they are freed. Whatever a callback adds to this scene meanwhile goes in a
// further round.
void SceneManager::DestroyRoots(Scene& scene) {
    for (int round = 0; round < 8 && !scene.roots_.empty(); ++round) {
        std::vector<Ref<SceneObject>> snapshot;
        for (auto& r : scene.roots_) snapshot.emplace_back(r.get());
        for (auto& r : snapshot)
            if (SceneObject* o = r.get()) o->RunDestroyCallbacks();
        std::vector<std::unique_ptr<SceneObject>> freed = std::move(scene.roots_);
        scene.roots_.clear();
        freed.clear();
    }
    scene.roots_.clear();  // a callback that keeps adding: the rest goes without callbacks
}

// Objects made by the callbacks of an unloading scene go to the scene that stays active.
void SceneManager::Unload(Scene* scene) {
    // Marked before anything else, so that FirstStaying cannot choose this scene. When no other
    // stays, active_ is null during the callbacks, and ActiveOrDefault makes a new scene if one of
    // them creates an object.
    scene->unloading_ = true;
    if (active_ == scene) active_ = FirstStaying();
    DestroyRoots(*scene);
    scene->loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    // A callback can make this scene active again through SetActiveScene; the pointer must be gone
    // before the scene is freed.
    if (active_ == scene) active_ = nullptr;
    if (it != scenes_.end()) scenes_.erase(it);
    if (!active_) active_ = FirstStaying();
    if (Engine::HasCurrent()) Engine::Current().MarkUpdateListsDirty();
}

void SceneManager::Activate(SceneLoadOperation& op) {
    auto scene = std::make_unique<Scene>(op.name_, op.buildIndex_);
    Scene* raw = scene.get();
    if (op.mode_ == LoadSceneMode::Single) {
        // The new scene is active before the old ones go, so that what their callbacks make
        // lands in it.
        std::vector<Scene*> old;
        // All old scenes are marked before the first is unloaded, or FirstStaying could pass
        // active_ to one that is about to go. With A and B loaded and C arriving, C becomes
        // active, then B unloads, then A.
        for (auto& s : scenes_) {
            s->unloading_ = true;
            old.push_back(s.get());
        }
        scenes_.push_back(std::move(scene));
        active_ = raw;
        for (auto it = old.rbegin(); it != old.rend(); ++it) Unload(*it);
    } else {
        scenes_.push_back(std::move(scene));
    }
    // The loaded objects come first, before anything made during the unload.
    std::vector<SceneObject*> roots;
    int index = 0;
    for (auto& r : op.roots_) roots.push_back(raw->AddRoot(std::move(r), index++));
    op.roots_.clear();
    // Set again because a callback of the old scenes may have changed it. An additive load leaves
    // the active scene alone unless there is none.
    if (op.mode_ == LoadSceneMode::Single || !active_) active_ = raw;
    // Awake and OnEnable of the whole scene before any Start (Start waits for the frame loop).
    for (SceneObject* r : roots)
        if (r->scene() == raw) r->ActivateTree();
    op.progress_ = 1;
    op.done_ = true;
    if (Engine::HasCurrent()) Engine::Current().MarkUpdateListsDirty();
    for (auto& fn : sceneLoaded) fn(*raw, op.mode_);
}

// Works from the front until the queue is empty or a load is held back. Requests made by callbacks
// join the back and are handled in this same call, so a scene that asks for another in Awake gets
// it before the call returns, unless a held load stands in front.
void SceneManager::ApplyPending() {
    while (!pending_.empty()) {
        auto op = pending_.front();
        if (op->unload_) {
            if (Scene* s = GetSceneByName(op->name_)) Unload(s);
            op->done_ = true;
            op->progress_ = 1;
            pending_.erase(pending_.begin());
            continue;
        }
        if (!op->staged_ && !Stage(*op)) {
            pending_.erase(pending_.begin());
            continue;
        }
        if (!op->allowSceneActivation) break;  // later loads wait behind a held one
        // Taken out before Activate, whose callbacks and listeners may themselves change the
        // queue.
        pending_.erase(pending_.begin());
        Activate(*op);
    }
}

// The file is read and built before Activate, so a bad one throws while the loaded scenes are
// still untouched.
Scene* SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
    const SceneEntry* e = Entry(name);
    if (!e) throw SceneFileError(name, "", "", "not in the scene index");
    const std::string path = (fs::path(scenesDir_) / e->file).string();
    SceneLoadOperation op;
    op.name_ = e->name;
    op.buildIndex_ = e->buildIndex;
    op.mode_ = mode;
    op.roots_ = SceneFile::BuildScene(SceneFile::ReadJson(path), path);
    Activate(op);
    return active_ && active_->name() == name ? active_ : GetSceneByName(name);
}

Scene* SceneManager::LoadFromJson(const std::string& name, const nlohmann::json& json, LoadSceneMode mode,
                                  const std::string& file) {
    SceneLoadOperation op;
    op.name_ = name;
    op.buildIndex_ = Entry(name) ? Entry(name)->buildIndex : -1;
    op.mode_ = mode;
    op.roots_ = SceneFile::BuildScene(json, file);
    Activate(op);
    return GetSceneByName(name);
}

// The pointer is only compared, so null or a scene already freed simply gives false. The
// persistent scene is refused too, as it is not in scenes_.
bool SceneManager::SetActiveScene(Scene* scene) {
    for (auto& s : scenes_)
        if (s.get() == scene) {
            active_ = scene;
            return true;
        }
    return false;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return nullptr;
    return scenes_[index].get();
}

// Made on first use and kept outside scenes_, so a Single load does not unload it and
// GetSceneByName does not find it.
Scene& SceneManager::persistentScene() {
    if (!persistent_) persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    return *persistent_;
}

Scene& SceneManager::ActiveOrDefault() {
    if (!active_) {
        scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
        active_ = scenes_.back().get();
    }
    return *active_;
}

std::vector<Scene*> SceneManager::AllScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    if (persistent_) out.push_back(persistent_.get());
    return out;
}

void SceneManager::UnloadAll() {
    pending_.clear();
    closing_ = true;
    // Objects made by the callbacks land in a fresh scene, unloaded in turn; a bounded number
    // of rounds, so that a callback that always makes another cannot keep the engine open.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (int n = 0; n < 64 && !scenes_.empty(); ++n) {
            Unload(scenes_.back().get());
            any = true;
        }
        if (persistent_ && !persistent_->roots_.empty()) {
            DestroyRoots(*persistent_);
            any = true;
        }
        if (!any) break;
    }
    // Whatever outlasts the rounds is freed without callbacks, and active_ is cleared because its
    // scene may be among them.
    scenes_.clear();
    if (persistent_) persistent_->roots_.clear();
    active_ = nullptr;
    closing_ = false;
}

}  // namespace platform
