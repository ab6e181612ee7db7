// kestrel model FILE: what a glTF model holds (nodes, joints, clips, triangles, real size) as
// JSON, and with --screenshot a headless picture of it in a lit three-quarter view, posed at a
// time of one of its clips.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ModelCommand.h"

#include "app/App.h"
#include "app/Command.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationMixer.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonInput.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Bounds.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/Screen.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Vector3;

constexpr const char* kUsage =
    "usage: kestrel model FILE [--clip NAME] [--time SECONDS] [--screenshot FILE] [--size WxH]\n"
    "\n"
    "Prints the model's nodes, joints, clips with their lengths, triangles, bounds and real size\n"
    "(the extras of its root nodes) as JSON. With --screenshot, also draws it headless in a lit\n"
    "three-quarter view (default 640x480), posed at --time seconds (default 0) of --clip.\n";

// Empty strings mean "not given": no clip leaves the model as loaded, no screenshot skips the
// drawing. The defaults here are also quoted in kUsage, so change both together.
struct Options {
    std::string file, clip, screenshot;
    float time = 0;
    int width = 640, height = 480;
};

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

// The world box around everything drawn below `root` (skinned meshes as posed).
bool BoundsOf(platform::SceneObject& root, platform::Bounds& out) {
    // The first box replaces whatever `out` held; merging into it instead would pull in the
    // caller's initial value. With no renderer below `root`, `out` stays untouched and the result
    // is false.
    bool any = false;
    for (platform::Renderer* r : root.GetComponentsInChildren<platform::Renderer>(true)) {
        const platform::Bounds b = r->bounds();
        if (!any) out = b;
        else {
            // Taking in both opposite corners of an axis-aligned box is enough to cover the whole
            // of it.
            out.Encapsulate(b.min());
            out.Encapsulate(b.max());
        }
        any = true;
    }
    return any;
}

// Names, indices and clips come from `model`, but the bounds come from the instantiated tree in
// its current pose, so RunModel calls this before Pose.
json Describe(const platform::Model& model, const std::string& file, platform::SceneObject& root) {
    json j;
    j["file"] = file;
    j["name"] = model.name();
    json nodes = json::array();
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const auto& n = model.nodes[i];
        json node = {{"name", n.name}, {"path", model.NodePath(static_cast<int>(i))}};
        // A negative mesh or skin index means the node has none, and the key is then left out.
        if (n.mesh >= 0) node["mesh"] = model.meshes[static_cast<std::size_t>(n.mesh)].name;
        if (n.skin >= 0) node["skin"] = n.skin;
        nodes.push_back(std::move(node));
    }
    j["nodes"] = std::move(nodes);
    json joints = json::array(), skins = json::array();
    for (const auto& s : model.skins) {
        json names = json::array();
        for (int jn : s.joints) {
            // A negative joint index becomes an empty name instead of being dropped, so the
            // position in the list still matches the skin's joint index.
            const std::string name = jn >= 0 ? model.nodes[static_cast<std::size_t>(jn)].name : std::string();
            names.push_back(name);
            // The top-level list is the union over all skins, by name and in order of first
            // appearance: skins (Hip, Knee) and (Hip, Toe) give Hip, Knee, Toe. Different nodes
            // sharing a name become one entry here but stay separate in "skins".
            if (std::find(joints.begin(), joints.end(), name) == joints.end()) joints.push_back(name);
        }
        skins.push_back({{"name", s.name}, {"joints", std::move(names)}});
    }
    j["joints"] = std::move(joints);
    j["skins"] = std::move(skins);
    json clips = json::array();
    for (const auto& c : model.clips)
        clips.push_back({{"name", c->name()}, {"length", c->length}, {"loop", c->isLooping()}, {"curves", c->curves.size()}});
    j["clips"] = std::move(clips);
    j["triangles"] = model.triangleCount();
    platform::Bounds box;
    // A model without renderers gets no "bounds" key at all, which readers of the JSON must allow
    // for.
    if (BoundsOf(root, box)) j["bounds"] = {{"min", Vec(box.min())}, {"max", Vec(box.max())}, {"size", Vec(box.size())}};
    json extras = json::object();
    for (int r : model.roots) {
        const std::string& text = model.nodes[static_cast<std::size_t>(r)].extras;
        if (text.empty()) continue;
        // Extras that do not parse are left out without failing the command. Results are keyed by
        // root name, so a later root of the same name replaces an earlier one.
        auto e = platform::ParseJson(text, nullptr, platform::JsonLimits{text.size(), 32});
        if (e) extras[model.nodes[static_cast<std::size_t>(r)].name] = std::move(*e);
    }
    j["extras"] = std::move(extras);
    return j;
}

// Poses the tree at `time` of `clip` (wrapped by the clip's mode).
void Pose(const std::shared_ptr<platform::AnimationClip>& clip, float time, platform::SceneObject& root) {
    // The mixer lives only for this call: one layer holding one clip, both at weight 1, so nothing
    // else blends in. Apply comes last and leaves the result in the tree, where BoundsOf and the
    // renderer then find it.
    platform::AnimationMixer mixer;
    const auto binding = mixer.Bind(clip, root);
    mixer.BeginLayer();
    // For a 2 s clip, time 5 becomes 1 s if the clip loops; otherwise it stays at the end, 2 s.
    mixer.Add(binding, clip->WrapTime(time, clip->isLooping() ? platform::WrapMode::Loop : platform::WrapMode::ClampForever), 1);
    mixer.EndLayer(1);
    mixer.Apply();
}

// Draws the tree as it stands, so any pose must be applied first. On failure it returns false with
// the reason in `error`, which RunModel prefixes with the file's name.
bool Screenshot(platform::Engine& engine, platform::SceneObject& root, const Options& o, std::string& error) {
    // The size is set before the renderer is installed and must match the aspect used for framing
    // below.
    platform::Screen::SetResolution(o.width, o.height);
    platform::RenderSettings::Reset();
    platform::RenderSystem* renderer = platform::RenderSystem::InstallHeadless(engine, &error);
    if (!renderer) {
        error = "no renderer: " + error;
        return false;
    }
    platform::Bounds box;
    if (!BoundsOf(root, box)) {
        error = "the model draws nothing";
        return false;
    }
    auto* light = platform::SceneObject::Create("Light");
    light->AddComponent<platform::Light>()->intensity = 1.05f;
    light->transform().SetEulerAngles(Vector3(45, 150, 0));  // from above, front left: onto the model's face
    platform::RenderSettings::ambientLight = platform::Color(0.38f, 0.38f, 0.42f, 1);

    auto* camObj = platform::SceneObject::Create("Camera");
    auto* cam = camObj->AddComponent<platform::Camera>();
    cam->clearFlags = platform::CameraClearFlags::SolidColor;
    cam->backgroundColor = platform::Color(0.78f, 0.82f, 0.86f, 1);
    cam->fieldOfView = 30;
    // Three-quarter view: in front (+Z, where models face), to the right and a little above.
    const Vector3 dir = Vector3(0.8f, 0.45f, 1.f).normalized();
    const float aspect = static_cast<float>(o.width) / static_cast<float>(o.height);
    // Half the box's diagonal is the radius of the sphere around it. The lower limit keeps the
    // distance above zero for a model that is a single point.
    const float radius = std::max(box.extents.magnitude(), 1e-4f);
    const float halfFov = cam->fieldOfView * 0.5f * 3.14159265f / 180.f;
    // A sphere fits a cone when distance is radius / sin(half angle), and the narrower of the two
    // directions decides. At 640x480 the half angles are 15 degrees vertically and about 19.7
    // horizontally, so fit is 0.259 and the distance about 3.9 radii; at 480x640 the horizontal
    // 11.4 degrees wins and it is about 5.1.
    const float fit = std::min(std::sin(halfFov), std::sin(std::atan(std::tan(halfFov) * aspect)));
    float distance = radius / fit;
    // Closer until the box's corners fill most of the picture (the sphere round it is loose).
    for (int pass = 0; pass < 3; ++pass) {
        // The camera has to be moved before measuring, because WorldToViewportPoint depends on
        // where it stands now.
        camObj->transform().SetPosition(box.center + dir * distance);
        camObj->transform().LookAt(box.center);
        float reach = 0;
        for (int c = 0; c < 8; ++c) {
            // The three bits of c pick max or min for x, y and z: c = 5 is max x, min y, max z.
            const Vector3 corner((c & 1) ? box.max().x : box.min().x, (c & 2) ? box.max().y : box.min().y,
                                 (c & 4) ? box.max().z : box.min().z);
            const Vector3 vp = cam->WorldToViewportPoint(corner);
            // Viewport coordinates run from 0 to 1, so this is 0 at the picture's centre and 1 at
            // its edge, for the corner farthest out.
            reach = std::max({reach, std::fabs(vp.x - 0.5f) * 2, std::fabs(vp.y - 0.5f) * 2});
        }
        if (reach <= 0) break;
        // Aims at corners 85% of the way to the edge: a reach of 0.6 scales the distance by about
        // 0.71. Perspective makes this an estimate, hence several passes, and the clamp limits how
        // far one pass can jump.
        distance *= std::clamp(reach / 0.85f, 0.5f, 1.5f);
    }
    // The loop changes the distance after placing the camera, so the last value still has to be
    // applied.
    camObj->transform().SetPosition(box.center + dir * distance);
    camObj->transform().LookAt(box.center);
    // Once the camera has moved in, distance minus two radii can be zero or negative; the near
    // plane then falls back to 1% of the distance, as it must stay positive.
    cam->nearClipPlane = std::max(distance - radius * 2, distance * 0.01f);
    cam->farClipPlane = distance + radius * 2;
    // The picture is drawn by this frame, so light, camera and clip planes must be set before it
    // and the PNG saved after it.
    engine.Frame();
    const fs::path target(o.screenshot);
    if (target.has_parent_path()) {
        std::error_code ec;
        // The error code is not checked here; if the folder is still missing, saving the PNG is
        // the step that fails and reports it.
        fs::create_directories(target.parent_path(), ec);
    }
    return renderer->SavePng(o.screenshot, &error);
}

// 0 with the options, -1 for help (shown), else the exit status.
int Parse(const std::vector<std::string>& args, Options& o, std::ostream& out, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value so the loop does not read it again as an argument. The next
        // argument is taken whatever it looks like, even with a leading dash.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        // Help ends parsing at once: mistakes after it go unnoticed, while one before it has
        // already returned 2.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return -1;
        } else if (a == "--clip") {
            if (!value(o.clip)) return 2;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return 2;
        } else if (a == "--time") {
            if (!value(v)) return 2;
            try {
                std::size_t used = 0;
                o.time = std::stof(v, &used);
                // stof stops at the first character it can't use, so "1.5s" gives used = 3 for 4
                // characters and is refused. It also accepts "inf" and "nan", which the finite
                // check turns away; text that is no number, or too large, throws.
                if (used != v.size() || !std::isfinite(o.time) || o.time < 0) return 2;
            } catch (const std::exception&) {
                return 2;
            }
        } else if (a == "--size") {
            if (!value(v) || !ParseScreenSize(v, o.width, o.height)) {
                err << "kestrel model: --size takes WxH, 16 to 4096 pixels a side\n";
                return 2;
            }
        } else if (!a.empty() && a[0] == '-') {
            err << "kestrel model: unknown option " << a << "\n";
            return 2;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            err << "kestrel model: one file only\n";
            return 2;
        }
    }
    return o.file.empty() ? 2 : 0;
}

// CommandMain passes only the arguments, so this ties RunModel to the process's standard streams.
int RunModelCommand(const std::vector<std::string>& args) { return RunModel(args, std::cout, std::cerr); }

}  // namespace

// Loads and checks everything before building the scene, then describes, poses and draws in that
// order. The JSON is written last, so a failed run leaves `out` empty.
int RunModel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    if (const int status = Parse(args, o, out, err); status != 0) {
        if (status < 0) return 0;
        err << kUsage;
        return status;
    }
    std::string error;
    auto model = platform::ModelImporter::LoadFile(o.file, error);
    if (!model) {
        err << "kestrel model: " << error << "\n";
        return 1;
    }
    std::shared_ptr<platform::AnimationClip> clip;
    if (!o.clip.empty()) {
        // There is no early exit, so among clips of the same name the last one is used.
        for (const auto& c : model->clips)
            if (c->name() == o.clip) clip = c;
        if (!clip) {
            std::string names;
            for (const auto& c : model->clips) names += (names.empty() ? "" : ", ") + c->name();
            err << "kestrel model: " << o.file << ": no clip \"" << o.clip << "\" (clips: " << (names.empty() ? "none" : names)
                      << ")\n";
            return 1;
        }
    }
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    platform::SceneObject* root = model->Instantiate();
    // Described before posing: "bounds" is the model as loaded, while "pose" carries its own box.
    json description = Describe(*model, o.file, *root);
    if (clip) {
        Pose(clip, o.time, *root);
        platform::Bounds posed;
        if (BoundsOf(*root, posed))
            description["pose"] = {{"clip", clip->name()}, {"time", o.time},
                                   {"bounds", {{"min", Vec(posed.min())}, {"max", Vec(posed.max())}}}};
    }
    if (!o.screenshot.empty()) {
        if (!Screenshot(engine, *root, o, error)) {
            err << "kestrel model: " << o.file << ": " << error << "\n";
            return 1;
        }
        // Added only after the PNG was saved, so the key's presence means the picture was written.
        description["screenshot"] = o.screenshot;
    }
    out << description.dump(2) << "\n";
    return 0;
}

void RegisterModelCommand() {
    RegisterCommand("model", "describe a glTF model as JSON, or draw it: FILE [--clip NAME] [--time S] [--screenshot PNG] [--size WxH]",
                RunModelCommand);
}

}  // namespace kestrel
