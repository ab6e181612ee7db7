/*
 * Turns string keys into scene objects over a few frames. A JSON file, held in one process-wide
 * state, maps a key to a template reference or to a template inside a bundle. InstantiateAsync
 * queues an operation; a per-frame engine hook counts it down, then loads the template,
 * instantiates it and runs the callbacks. The queue shares ownership of an operation, so the load
 * goes on when the caller lets its handle go. Entries are looked up on completion, not on queuing,
 * so a catalogue loaded in between decides the result.
 */
#include "platform/assets/AssetCatalogue.h"

#include <algorithm>

#include "platform/assets/AssetBundle.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// Either templateRef is filled, or bundleRef and asset are; LoadTemplate turns to the bundle only
// when templateRef is empty.
struct Entry {
    std::string templateRef;  // "res:..." / "stream:..."
    std::string bundleRef;    // a bundle file under the read-only data folder ("stream:...")
    std::string asset;        // the template's name inside the bundle
};

struct CatalogueState {
    // Set by an attempt to load, even a failed one, so a missing default file is not read again on
    // each lookup. Clear resets it.
    bool loaded = false;
    std::map<std::string, Entry> entries;
    std::vector<std::shared_ptr<CatalogueOperation>> pending;
    Engine* hookedEngine = nullptr;
    int hook = 0;
};

CatalogueState& State() {
    static CatalogueState s;
    return s;
}

// Ties the queue to the current engine. Operations left from a former engine are dropped without
// completing. The shutdown handler resets the pointer, so a later engine at the same address still
// gets its own hook.
void EnsureHook() {
    auto& s = State();
    Engine& engine = Engine::Current();
    if (s.hookedEngine == &engine) return;
    s.hookedEngine = &engine;
    s.pending.clear();
    s.hook = engine.AddHook(FrameStage::AfterUpdate, [] { AssetCatalogue::Tick(); });
    engine.AtShutdown([] {
        auto& st = State();
        st.pending.clear();
        st.hookedEngine = nullptr;
    });
}

std::shared_ptr<Template> LoadTemplate(const Entry& e, std::string* error) {
    if (!e.templateRef.empty()) {
        auto t = std::dynamic_pointer_cast<Template>(Resources::LoadByReference(e.templateRef, typeid(Template)));
        if (!t) *error = "template " + e.templateRef + " cannot be loaded";
        return t;
    }
    std::string path = e.bundleRef;
    // Position 0 makes rfind match only at the start: "stream:bundles/extra" becomes
    // "bundles/extra".
    if (path.rfind("stream:", 0) == 0) path = path.substr(7);
    // Checked before the join, because an absolute path on the right of "/" would replace the data
    // folder.
    if (!IsSafeRelativePath(path)) {
        *error = "bad bundle path " + e.bundleRef;
        return nullptr;
    }
    auto bundle = AssetBundle::LoadFromFile((Folders::StreamingAssetsPath() / path).string());
    if (!bundle) {
        *error = "bundle " + e.bundleRef + " cannot be loaded";
        return nullptr;
    }
    auto t = bundle->LoadAsset<Template>(e.asset);
    // False leaves the loaded template alone; from here on `t` keeps it.
    bundle->Unload(false);
    if (!t) *error = "bundle " + e.bundleRef + " has no template " + e.asset;
    return t;
}

}  // namespace

int AssetCatalogue::loadFrames = 2;

float CatalogueOperation::progress() const {
    if (isDone()) return 1.f;
    // The + 1 keeps a waiting operation below 1: with 2 frames it reads 0.33, then 0.67, and 1
    // once done.
    return 1.f - static_cast<float>(framesLeft_) / static_cast<float>(std::max(1, framesTotal_ + 1));
}

void CatalogueOperation::OnCompleted(std::function<void(CatalogueOperation&)> callback) {
    if (!callback) return;
    if (isDone()) callback(*this);
    else callbacks_.push_back(std::move(callback));
}

bool AssetCatalogue::Load(const std::string& path) {
    auto& s = State();
    s.loaded = true;
    nlohmann::json j;
    try {
        j = SceneFile::ReadJson(path);
    } catch (const SceneFileError& e) {
        Log::Error("asset catalogue " + path + ": " + e.problem);
        return false;
    }
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_object()) {
        Log::Error("asset catalogue " + path + ": needs an \"entries\" object");
        return false;
    }
    // A catalogue that cannot be read leaves the one in use alone.
    decltype(s.entries) entries;
    for (auto it = j["entries"].begin(); it != j["entries"].end(); ++it) {
        const auto& v = it.value();
        Entry e;
        if (v.is_string()) {
            e.templateRef = v.get<std::string>();
        } else if (v.is_object() && v.contains("template") && v["template"].is_string()) {
            e.templateRef = v["template"].get<std::string>();
        } else if (v.is_object() && v.contains("bundle") && v["bundle"].is_string() && v.contains("asset") &&
                   v["asset"].is_string()) {
            e.bundleRef = v["bundle"].get<std::string>();
            e.asset = v["asset"].get<std::string>();
        } else {
            // A bad entry costs only itself: the rest still load and the call returns true.
            Log::Error("asset catalogue " + path + ": entry \"" + it.key() + "\" names no template");
            continue;
        }
        entries[it.key()] = e;
    }
    s.entries = std::move(entries);
    return true;
}

bool AssetCatalogue::LoadDefault() { return Load((Folders::ContentDir() / "catalogue" / "catalogue.json").string()); }

bool AssetCatalogue::HasKey(const std::string& key) {
    auto& s = State();
    if (!s.loaded) LoadDefault();
    return s.entries.count(key) > 0;
}

void AssetCatalogue::Clear() {
    auto& s = State();
    s.entries.clear();
    s.loaded = false;
    s.pending.clear();
}

std::shared_ptr<CatalogueOperation> AssetCatalogue::InstantiateAsync(const std::string& key, Transform* parent, bool) {
    EnsureHook();
    auto op = std::make_shared<CatalogueOperation>();
    op->key_ = key;
    op->parent_ = parent;
    // At least 1, so an operation waits for a Tick and the caller has time to add callbacks.
    op->framesTotal_ = op->framesLeft_ = std::max(1, loadFrames);
    State().pending.push_back(op);
    return op;
}

void AssetCatalogue::Complete(CatalogueOperation& op) {
    auto& s = State();
    if (!s.loaded) LoadDefault();
    auto it = s.entries.find(op.key_);
    if (it == s.entries.end()) {
        op.status_ = CatalogueStatus::Failed;
        op.error_ = "no entry for the key \"" + op.key_ + "\" in the asset catalogue";
    } else {
        std::string error;
        auto tmpl = LoadTemplate(it->second, &error);
        SceneObject* made = tmpl ? Instantiate(*tmpl, op.parent_.get()) : nullptr;
        if (made) {
            op.result_ = made;
            op.status_ = CatalogueStatus::Succeeded;
        } else {
            op.status_ = CatalogueStatus::Failed;
            // An empty error means that the template loaded but Instantiate returned null.
            op.error_ = error.empty() ? "template of \"" + op.key_ + "\" cannot be instantiated" : error;
        }
    }
    // Status, result and error are set by now, so a callback that adds another one has it run at
    // once. The list is moved out first, so nothing can change it while it is walked.
    auto callbacks = std::move(op.callbacks_);
    op.callbacks_.clear();
    for (auto& cb : callbacks) cb(op);
}

void AssetCatalogue::Tick() {
    auto& s = State();
    auto pending = s.pending;  // callbacks may start new loads
    for (auto& op : pending) {
        // A callback run earlier in this loop may have released an operation further on in the
        // copy.
        if (op->released_ || op->isDone()) continue;
        if (--op->framesLeft_ > 0) continue;
        Complete(*op);
    }
    // Works on the live list, so loads queued by callbacks stay for the next frame.
    std::erase_if(s.pending, [](const std::shared_ptr<CatalogueOperation>& op) { return op->isDone() || op->released_; });
}

// Released before it is done, an operation is skipped and erased by Tick: nothing is instantiated
// and no callback runs.
void AssetCatalogue::Release(const std::shared_ptr<CatalogueOperation>& handle) {
    if (!handle || handle->released_) return;
    handle->released_ = true;
    if (SceneObject* o = handle->result_.get()) Destroy(o);
    handle->result_.reset();
}

}  // namespace platform
