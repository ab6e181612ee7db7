/*
 * Keeps the list of tracked card instances and moves, shows or hides the scene's image targets to
 * match. Events arrive through Enqueue, as from the script steps, or from polled sources, and wait
 * in one queue until Dispatch, hooked to the engine's Input stage, hands them to Apply one by one.
 * Queue, sources, instances and camera live in a single static state that Install resets for a new
 * engine, so sources and the camera must be set after Install. An instance refers to its target,
 * and the target holds the instance's id.
 */
#include "platform/ar/ArSession.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ar/ArTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

struct Source {
    int id;
    std::function<void(std::vector<ArEvent>&)> poll;
};

struct ArState {
    Engine* engine = nullptr;
    std::vector<ArEvent> queue;
    std::vector<Source> sources;
    int nextSource = 1;
    std::vector<ArInstance> instances;
    Ref<Camera> camera;
    // Instance ids must not be zero, because a target with instance 0 counts as not tracked.
    std::uint64_t nextScriptId = 1ull << 40;
};

ArState& State() {
    static ArState s;
    return s;
}

// Depth first, a parent before its children. FindFreeTarget takes the first match, so this order
// decides which of several targets with one name is used.
void CollectTargets(SceneObject& o, std::vector<ImageTarget*>& out) {
    for (ImageTarget* t : o.GetComponents<ImageTarget>()) out.push_back(t);
    for (auto& c : o.children()) CollectTargets(*c, out);
}

// Every image target of the loaded scenes, inactive ones included, in hierarchy order.
std::vector<ImageTarget*> AllTargets() {
    std::vector<ImageTarget*> out;
    if (!Engine::HasCurrent()) return out;
    for (Scene* s : Engine::Current().scenes().AllScenes())
        for (auto& root : s->rootObjects()) CollectTargets(*root, out);
    return out;
}

ImageTarget* TargetOf(std::uint64_t id) {
    for (auto& i : State().instances)
        if (i.id == id) return i.target.get();
    return nullptr;
}

// Builds a camera-space pose from a step whose values have the shapes the step's check demands.
// position wins over corners, and with corners a rotation in the step is ignored; with neither,
// the card sits 0.3 in front of the camera.
ArPose PoseFromScript(const nlohmann::json& step, const std::string& name) {
    ArPose pose;
    if (step.contains("position")) {
        const auto& p = step["position"];
        pose.position = Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    } else if (step.contains("corners")) {
        // Screen corners (top-left, top-right, bottom-right, bottom-left, origin bottom-left):
        // the distance follows from the picture's apparent width, the card faces the camera.
        const auto& c = step["corners"];
        Vector2 pts[4];
        for (int i = 0; i < 4; ++i) pts[i] = Vector2(c[i][0].get<float>(), c[i][1].get<float>());
        const Vector2 centre = (pts[0] + pts[1] + pts[2] + pts[3]) * 0.25f;
        // At least one pixel, so coinciding corners do not divide by zero below.
        const float widthPx = std::max(1.f, Vector2::Distance(pts[0], pts[1]));
        Camera* cam = ArSession::ArCamera();
        const float fov = cam ? cam->fieldOfView : 60.f;
        const float h = static_cast<float>(Screen::height());
        const float w = static_cast<float>(Screen::width());
        // Focal length in pixels. At a height of 1000 and a 60 degree field of view it is 500 /
        // tan(30) = 866, so a card 0.063 wide that spans 200 pixels is at z = 0.063 * 866 / 200 =
        // 0.273.
        const float focal = (h / 2) / std::tan(fov * Mathf::Deg2Rad / 2);
        float width = 0.063f;
        if (ImageTarget* t = ArSession::FindFreeTarget(name)) width = t->physicalWidth;
        const float z = width * focal / widthPx;
        // The offset from the screen centre is scaled back to metres at depth z: in that example
        // 100 pixels to the right give 100 * 0.273 / 866 = 0.0315, half the card's width.
        pose.position = Vector3((centre.x - w / 2) * z / focal, (centre.y - h / 2) * z / focal, z);
        const Vector2 edge = pts[1] - pts[0];
        // The top edge gives the tilt: level is 0, and an edge rising to the right as far as it
        // runs is 45 degrees.
        const float roll = std::atan2(edge.y, edge.x) * Mathf::Rad2Deg;
        pose.rotation = Quaternion::Euler(0, 0, roll) * Quaternion::Euler(-90, 0, 0);
        return pose;
    } else {
        pose.position = Vector3(0, 0, 0.3f);
    }
    if (step.contains("rotation")) {
        const auto& r = step["rotation"];
        pose.rotation = Quaternion::Euler(r[0].get<float>(), r[1].get<float>(), r[2].get<float>());
    } else {
        pose.rotation = Quaternion::Euler(-90, 0, 0);  // upright, face to the camera
    }
    return pose;
}

void NeedVector3(const nlohmann::json& v, const char* what) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw ScriptError(std::string(what) + " must be [x, y, z]");
}

// A card the content has no picture of can never be found: say so when the script is read.
void NeedKnownCard(const std::string& name) {
    // With the check off, or with a folder that is missing, unreadable or without .png files, the
    // name passes. Otherwise an unmatched name is an error that lists the cards there are.
    if (!ScriptRunner::checkContentNames) return;
    const std::filesystem::path cards = Folders::ContentDir() / "cards";
    std::error_code ec;
    if (!std::filesystem::is_directory(cards, ec)) return;
    std::string known;
    for (const auto& e : std::filesystem::directory_iterator(cards, ec)) {
        if (e.path().extension() != ".png") continue;
        if (e.path().stem() == name) return;
        known += (known.empty() ? "" : ", ") + e.path().stem().string();
    }
    if (known.empty()) return;
    throw ScriptError("no card named \"" + name + "\" (cards: " + known + ")");
}

}  // namespace

void ArSession::RegisterScriptSteps() {
    // Install calls this for each engine, but the steps are registered once per process.
    static bool done = false;
    if (done) return;
    done = true;
    ScriptRunner::RegisterStep(
        "card_found",
        [](const nlohmann::json& s) {
            if (!s["card_found"].is_string() || s["card_found"].get<std::string>().empty())
                throw ScriptError("card_found takes a target name");
            NeedKnownCard(s["card_found"].get<std::string>());
            if (s.contains("position")) NeedVector3(s["position"], "position");
            if (s.contains("rotation")) NeedVector3(s["rotation"], "rotation");
            if (s.contains("corners")) {
                const auto& c = s["corners"];
                bool ok = c.is_array() && c.size() == 4;
                for (std::size_t i = 0; ok && i < 4; ++i)
                    ok = c[i].is_array() && c[i].size() == 2 && c[i][0].is_number() && c[i][1].is_number();
                if (!ok) throw ScriptError("corners are four screen points [[x, y], ...]");
            }
        },
        [](const nlohmann::json& s, ScriptRunner&) {
            const std::string name = s["card_found"].get<std::string>();
            ArEvent e;
            e.type = ArEventType::Found;
            e.instanceId = ArSession::NextScriptInstanceId();
            e.targetName = name;
            e.pose = PoseFromScript(s, name);
            ArSession::Enqueue(e);
            return 1;
        });
    ScriptRunner::RegisterStep(
        "card_lost",
        [](const nlohmann::json& s) {
            if (!s["card_lost"].is_string() || s["card_lost"].get<std::string>().empty())
                throw ScriptError("card_lost takes a target name");
        },
        [](const nlohmann::json& s, ScriptRunner&) {
            const std::string name = s["card_lost"].get<std::string>();
            // The newest instance of that card.
            const auto& all = ArSession::instances();
            // Searched from the back, as Found appends. Only dispatched events count: a card_found
            // still in the queue is not seen here.
            auto it = std::find_if(all.rbegin(), all.rend(), [&](const ArInstance& i) { return i.targetName == name; });
            if (it == all.rend()) throw ScriptError("no card \"" + name + "\" is being tracked");
            ArEvent e;
            e.type = ArEventType::Lost;
            e.instanceId = it->id;
            e.targetName = name;
            e.pose = it->pose;
            ArSession::Enqueue(e);
            return 1;
        });
}

namespace {

}  // namespace

void ImageTarget::Describe(TypeInfo<ImageTarget>& t) {
    t.Field("targetName", &ImageTarget::targetName)
        .Field("picture", &ImageTarget::picture)
        .Field("physicalWidth", &ImageTarget::physicalWidth)
        .Field("targetFound", &ImageTarget::targetFound)
        .Field("targetLost", &ImageTarget::targetLost);
}

// The instance stays listed without a target until its Lost event, so TargetOf does not return a
// destroyed object.
void ImageTarget::OnDestroy() {
    for (auto& i : State().instances)
        if (i.target.get() == this) i.target = nullptr;
}

void ArSession::Install(Engine& engine) {
    auto& s = State();
    RegisterScriptSteps();
    RegisterArTypes(TypeRegistry::Instance());
    // A second call for the same engine must stop here, or Dispatch would be hooked twice per
    // frame.
    if (s.engine == &engine) return;
    s = ArState{};
    s.engine = &engine;
    engine.AddHook(FrameStage::Input, [] { ArSession::Dispatch(); });
    engine.AtShutdown([] { State() = ArState{}; });
}

void ArSession::Enqueue(ArEvent event) { State().queue.push_back(std::move(event)); }

int ArSession::AddSource(std::function<void(std::vector<ArEvent>&)> poll) {
    auto& s = State();
    s.sources.push_back(Source{s.nextSource, std::move(poll)});
    return s.nextSource++;
}

void ArSession::RemoveSource(int id) {
    std::erase_if(State().sources, [id](const Source& src) { return src.id == id; });
}

void ArSession::SetArCamera(Camera* camera) { State().camera = camera; }

Camera* ArSession::ArCamera() {
    if (Camera* c = State().camera.get()) return c;
    return Camera::main();
}

const std::vector<ArInstance>& ArSession::instances() { return State().instances; }

bool ArSession::IsSurfaceTrackingAvailable() { return Settings::GetBool("ar.surface_tracking", false); }

std::uint64_t ArSession::NextScriptInstanceId() { return State().nextScriptId++; }

ImageTarget* ArSession::FindFreeTarget(const std::string& name) {
    for (ImageTarget* t : AllTargets())
        if (t->targetName == name && !t->isTracked() && !t->IsDestroying()) return t;
    return nullptr;
}

// Poses are relative to the camera and are turned into world transforms only here, so camera
// movement alone does not reposition a target before its next event. Without any camera the pose
// is used as a world pose.
void ArSession::PlaceTarget(ImageTarget& target, const ArPose& pose) {
    target.pose_ = pose;
    Transform& tr = target.transform();
    if (Camera* cam = ArCamera()) {
        tr.SetPosition(cam->transform().TransformPoint(pose.position));
        tr.SetRotation(cam->transform().rotation() * pose.rotation);
    } else {
        tr.SetPosition(pose.position);
        tr.SetRotation(pose.rotation);
    }
}

void ArSession::Apply(const ArEvent& e) {
    auto& s = State();
    switch (e.type) {
        case ArEventType::Found: {
            ArInstance inst{e.instanceId, e.targetName, e.pose, nullptr};
            ImageTarget* target = FindFreeTarget(e.targetName);
            inst.target = target;
            s.instances.push_back(inst);
            if (!target) return;  // a further copy: reported, not shown
            // Set before the event fires, so handlers see the target as tracked and FindFreeTarget
            // no longer offers it.
            target->instance_ = e.instanceId;
            PlaceTarget(*target, e.pose);
            // Shown before it is reported found.
            target->gameObject().SetActive(true);
            target->targetFound.Invoke();
            return;
        }
        // An unknown id changes nothing; an instance without a target only has its stored pose
        // renewed.
        case ArEventType::Updated: {
            for (auto& i : s.instances)
                if (i.id == e.instanceId) i.pose = e.pose;
            if (ImageTarget* t = TargetOf(e.instanceId)) PlaceTarget(*t, e.pose);
            return;
        }
        case ArEventType::Lost: {
            // Looked up before the erase, because TargetOf searches the instances.
            ImageTarget* t = TargetOf(e.instanceId);
            std::erase_if(s.instances, [&](const ArInstance& i) { return i.id == e.instanceId; });
            if (!t) return;
            // Frees the target for the next Found of that name. Copies already listed without a
            // target are not moved onto it.
            t->instance_ = 0;
            // Hidden before it is reported lost.
            t->gameObject().SetActive(false);
            t->targetLost.Invoke();
            return;
        }
    }
}

// Sources append behind events already enqueued, so those are applied first. The swap empties the
// queue before anything is applied: an event that a targetFound or targetLost handler enqueues
// waits for the next Dispatch and cannot disturb the loop.
void ArSession::Dispatch() {
    auto& s = State();
    for (auto& src : s.sources) src.poll(s.queue);
    std::vector<ArEvent> events;
    events.swap(s.queue);
    for (const ArEvent& e : events) Apply(e);
}

}  // namespace platform
