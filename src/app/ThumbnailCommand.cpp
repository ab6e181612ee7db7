// kestrel thumbnails: pictures of the dinosaur models for the library's item list, drawn by the
// headless renderer (the same drawing as the app), one PNG per model.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Command.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Bounds.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"
#include "platform/render/RenderSystem.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using platform::Vector3;

// Goes to standard output with status 0 for --help, and to standard error with status 2 for bad
// arguments.
constexpr const char* kUsage =
    "usage: kestrel thumbnails --models DIR --out DIR [--size PIXELS] [--only ID ...]\n"
    "\n"
    "Draws every model DIR/<id>.glb (skeletons \"<id>_skeleton.glb\" and \"human.glb\" left out) from\n"
    "the front left, a little above, fitted to a square picture, and writes OUT/<id>.png.\n";

// Starts with the defaults: 192 pixels lies inside the 16 to 2048 that --size accepts, and an
// empty `only` means every model found.
struct Options {
    fs::path models, out;
    int size = 192;
    std::vector<std::string> only;
};

// Goes by the file name alone and is case-sensitive: "rex.glb" passes, while "rex_skeleton.glb",
// "human.glb" and "rex.GLB" do not.
bool IsDinosaurModel(const fs::path& file) {
    if (file.extension() != ".glb") return false;
    const std::string stem = file.stem().string();
    return stem != "human" && !stem.ends_with("_skeleton");
}

// The world box around everything drawn below `root`.
bool BoundsOf(platform::SceneObject& root, platform::Bounds& out) {
    // The first renderer's box is copied and later ones only widen it. Widening `out` from the
    // start would also keep whatever it held on entry. With no renderer below `root` the result is
    // false and `out` stays untouched.
    bool any = false;
    for (platform::Renderer* r : root.GetComponentsInChildren<platform::Renderer>()) {
        const platform::Bounds b = r->bounds();
        if (!any) {
            out = b;
            any = true;
        } else {
            // For an axis-aligned box, taking in its two opposite corners takes in the whole box.
            out.Encapsulate(b.min());
            out.Encapsulate(b.max());
        }
    }
    return any;
}

// Each call builds its own engine, renderer, light and camera for one model, draws a single frame
// and saves it. Every failure handled here is reported on standard error and returns false, so the
// caller can go on with the next model.
bool DrawOne(const fs::path& file, const fs::path& target, int size) {
    std::string error;
    auto model = platform::ModelImporter::LoadFile(file.string(), error);
    if (!model) {
        std::cerr << "kestrel thumbnails: " << error << "\n";
        return false;
    }
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    // The picture size is set before the renderer is installed, so the renderer starts with the
    // square resolution in place.
    platform::Screen::SetResolution(size, size);
    platform::RenderSystem* renderer = platform::RenderSystem::InstallHeadless(engine, &error);
    if (!renderer) {
        std::cerr << "kestrel thumbnails: no renderer: " << error << "\n";
        return false;
    }
    platform::SceneObject* root = model->Instantiate();
    platform::Bounds box;
    // A model without renderers has no box to aim the camera at, so it counts as a failure instead
    // of giving an empty picture.
    if (!root || !BoundsOf(*root, box)) {
        std::cerr << "kestrel thumbnails: " << file.string() << " draws nothing\n";
        return false;
    }
    auto* light = platform::SceneObject::Create("Light");
    light->AddComponent<platform::Light>();
    light->transform().SetEulerAngles(Vector3(40, 30, 0));

    auto* camObj = platform::SceneObject::Create("Camera");
    auto* cam = camObj->AddComponent<platform::Camera>();
    cam->clearFlags = platform::CameraClearFlags::SolidColor;
    cam->backgroundColor = platform::Color(0.93f, 0.90f, 0.80f, 1);
    cam->fieldOfView = 30;
    // From the front left and a little above; far enough for the box's bounding sphere.
    const Vector3 dir = Vector3(-1.f, 0.32f, 0.8f).normalized();  // models face +Z
    // The floor of 0.001 keeps the distance and the clip range above zero for a model whose box
    // has no size.
    const float radius = std::max(box.extents.magnitude(), 1e-3f);
    // A sphere touches the edges of the view at radius / sin(half the field of view); 0.92 then
    // moves the camera 8 percent closer. For radius 1 and 30 degrees that is 1 / 0.2588 * 0.92,
    // about 3.55.
    const float distance = radius / std::sin(cam->fieldOfView * 0.5f * 3.14159265f / 180.f) * 0.92f;
    camObj->transform().SetPosition(box.center + dir * distance);
    camObj->transform().LookAt(box.center);
    // The clip planes lie two radii either side of the centre: for radius 1 about 1.55 and 5.55.
    // The floor of one hundredth of the distance keeps the near plane positive if a much wider
    // field of view brings the camera closer than two radii.
    cam->nearClipPlane = std::max(distance - radius * 2, distance * 0.01f);
    cam->farClipPlane = distance + radius * 2;
    // The model, light and camera must all be in place by now, because this one frame is what
    // SavePng writes.
    engine.Frame();
    fs::create_directories(target.parent_path());
    if (!renderer->SavePng(target.string(), &error)) {
        std::cerr << "kestrel thumbnails: " << error << "\n";
        return false;
    }
    return true;
}

int RunThumbnails(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on only when a value follows. The option name is tested first in each branch,
        // so a name that does not match uses up nothing. An option at the very end without its
        // value falls through to the "unexpected argument" branch.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--models" && value(v)) o.models = v;
        else if (a == "--out" && value(v)) o.out = v;
        else if (a == "--size" && value(v)) {
            try {
                o.size = std::stoi(v);
            } catch (const std::exception&) {
                // std::stoi throws on text and on overflow; 0 is outside the range below, so one
                // message covers both cases.
                o.size = 0;
            }
            if (o.size < 16 || o.size > 2048) {
                std::cerr << "kestrel thumbnails: --size takes 16 to 2048 pixels\n";
                return 2;
            }
        } else if (a == "--only" && value(v)) o.only.push_back(v);
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "kestrel thumbnails: unexpected argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    std::error_code ec;
    // The error code keeps is_directory from throwing: a path that cannot be examined counts as no
    // directory and leads to the usage text.
    if (o.models.empty() || o.out.empty() || !fs::is_directory(o.models, ec)) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(o.models, ec))
        if (IsDinosaurModel(entry.path())) files.push_back(entry.path());
    // Directory order is unspecified, so sorting makes the order of drawing and of messages
    // repeatable.
    std::sort(files.begin(), files.end());
    int written = 0, failed = 0;
    for (const fs::path& f : files) {
        const std::string id = f.stem().string();
        if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), id) == o.only.end()) continue;
        // A failed model does not stop the rest; it only turns the final exit status into 1.
        if (DrawOne(f, o.out / (id + ".png"), o.size)) ++written;
        else ++failed;
    }
    std::cout << written << " pictures written to " << o.out.string() << (failed ? ", " + std::to_string(failed) + " failed" : "") << "\n";
    return failed ? 1 : 0;
}

}  // namespace

// RunThumbnails is local to this source file, so this registration is the way other code reaches
// it.
void RegisterThumbnailCommand() {
    RegisterCommand("thumbnails", "draw the library's pictures of the models: --models DIR --out DIR [--size PX] [--only ID]",
                RunThumbnails);
}

}  // namespace kestrel
