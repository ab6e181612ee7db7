/*
 * Renders a 3D model file without a window and returns it as a cropped BGRA image with a
 * transparent background. Start must succeed before Render, which refuses to run without a
 * renderer. Each Render loads the model, frames it by its rest bounds, draws it over black and
 * then over white, and derives colour and opacity from the two results. The engine is reused
 * between calls, so objects added for one picture are removed again before the next.
 */
#include "ModelPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace kestrel::cards {

using namespace platform;

// The renderer pointer stays null until Start succeeds, and Render uses it as the started flag.
struct ModelPictures::Impl {
    Engine engine;
    RenderSystem* renderer = nullptr;
    cv::Size size;
};

ModelPictures::ModelPictures() : impl_(std::make_unique<Impl>()) {}
// The body runs before impl_ is destroyed, so the static Screen state is reset while the engine
// still exists.
ModelPictures::~ModelPictures() { Screen::Reset(); }

bool ModelPictures::Start(cv::Size size, std::string* error) {
    impl_->size = size;
    Screen::SetResolution(size.width, size.height);
    // Reset comes before the ambient colour is set, or it would wipe that value.
    RenderSettings::Reset();
    RenderSettings::ambientLight = Color(0.45f, 0.45f, 0.48f, 1);
    impl_->renderer = RenderSystem::InstallHeadless(impl_->engine, error);
    return impl_->renderer != nullptr;
}

namespace {

// Bounds of the model's meshes in its rest pose, without the ground shadow.
bool RestBounds(const Model& model, Vector3& lo, Vector3& hi) {
    // Inverted start values let the first vertex replace both corners. With no vertex they stay
    // inverted, so the corners are usable only when the result is true.
    const float inf = std::numeric_limits<float>::max();
    lo = Vector3(inf, inf, inf);
    hi = Vector3(-inf, -inf, -inf);
    bool any = false;
    for (const auto& node : model.nodes) {
        if (node.mesh < 0 || node.name == "shadow") continue;
        for (const auto& prim : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            for (const auto& v : prim.mesh->vertices()) {
                lo = Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
                hi = Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
                any = true;
            }
    }
    return any;
}

cv::Mat ToMat(const Texture2D& t) {
    // RGBA rows from the bottom up -> BGR rows from the top down
    cv::Mat out(t.height(), t.width(), CV_8UC3);
    const auto& raw = t.rawData();
    for (int y = 0; y < t.height(); ++y) {
        // The source row is mirrored: with height 4, output row 0 reads source row 3. The cast
        // comes first so the offset is computed in size_t.
        const std::uint8_t* src = raw.data() + static_cast<std::size_t>(t.height() - 1 - y) * t.width() * 4;
        auto* dst = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < t.width(); ++x) dst[x] = cv::Vec3b(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
    }
    return out;
}

}  // namespace

cv::Mat ModelPictures::Render(const std::filesystem::path& file, std::string* error) {
    if (!impl_->renderer) {
        if (error) *error = "the renderer is not started";
        return {};
    }
    std::string why;
    auto model = ModelImporter::LoadFile(file.string(), why);
    if (!model) {
        if (error) *error = why;
        return {};
    }
    Vector3 lo, hi;
    if (!RestBounds(*model, lo, hi)) {
        if (error) *error = file.string() + ": the model has no mesh";
        return {};
    }
    SceneObject* root = model->Instantiate();
    const Vector3 centre = (lo + hi) * 0.5f;
    // Half the box diagonal gives a sphere that holds the model from any viewing angle: a 2 x 2 x
    // 1 box has diagonal 3 and radius 1.5.
    const float radius = (hi - lo).magnitude() * 0.5f;

    SceneObject* camObject = SceneObject::Create("card camera");
    auto* cam = camObject->AddComponent<Camera>();
    cam->fieldOfView = 30.f;
    // Both clip planes scale with the radius, so tiny and huge models are framed alike.
    cam->nearClipPlane = radius * 0.05f;
    cam->farClipPlane = radius * 20.f;
    cam->clearFlags = CameraClearFlags::SolidColor;
    // From the animal's right, a little in front and above: the head (+Z) on the right of the picture.
    const Vector3 dir = Vector3(1.f, 0.32f, 0.42f).normalized();
    // A sphere touches a cone of half angle 15 degrees, half the field of view, at radius /
    // sin(15). The factor adds a 2% margin: radius 1 gives about 3.94.
    const float distance = radius / std::sin(15.f * 3.14159265f / 180.f) * 1.02f;
    camObject->transform().SetPosition(centre + dir * distance);
    camObject->transform().LookAt(centre);

    SceneObject* sun = SceneObject::Create("card light");
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->intensity = 1.05f;
    sun->transform().SetForward(Vector3(-0.55f, -0.75f, -0.35f).normalized());

    // Once on black and once on white: what differs is the background showing through.
    cam->backgroundColor = Color::black;
    impl_->engine.Frame();
    auto onBlack = impl_->renderer->ReadPixels();
    // Only the background may change between the two frames, since any other difference would be
    // read as transparency.
    cam->backgroundColor = Color::white;
    impl_->engine.Frame();
    auto onWhite = impl_->renderer->ReadPixels();

    Destroy(root);
    Destroy(camObject);
    Destroy(sun);
    // Cleanup precedes the readback check, so the failure path also removes the objects.
    impl_->engine.Frame();
    if (!onBlack || !onWhite) {
        if (error) *error = "the frame could not be read back";
        return {};
    }
    const cv::Mat b = ToMat(*onBlack), w = ToMat(*onWhite);
    cv::Mat out(b.size(), CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // The crop box starts inverted; x1 still at -1 afterwards means no pixel was kept.
    int x0 = b.cols, y0 = b.rows, x1 = -1, y1 = -1;
    for (int y = 0; y < b.rows; ++y)
        for (int x = 0; x < b.cols; ++x) {
            const cv::Vec3b cb = b.at<cv::Vec3b>(y, x), cw = w.at<cv::Vec3b>(y, x);
            const int seen = (int(cw[0]) - cb[0] + int(cw[1]) - cb[1] + int(cw[2]) - cb[2]) / 3;  // 255 = background
            // Opaque pixels match in both frames, giving 255; bare background differs by 255,
            // giving 0. The clamp absorbs small negative differences.
            const int alpha = std::clamp(255 - seen, 0, 255);
            // Skipped pixels stay fully transparent and don't widen the crop, and the division
            // below never sees zero.
            if (alpha < 8) continue;
            cv::Vec4b& o = out.at<cv::Vec4b>(y, x);
            // Over black the colour is already scaled by alpha, so this undoes it: 100 on black
            // and 227 on white give alpha 128 and colour 199.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(std::min(255, cb[c] * 255 / alpha));
            o[3] = static_cast<std::uint8_t>(alpha);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) {
        if (error) *error = file.string() + ": nothing of the model is in view";
        return {};
    }
    // Both corners are inclusive, hence the + 1. The clone gives the result its own compact buffer
    // instead of a view into the full frame.
    return out(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1)).clone();
}

}  // namespace kestrel::cards
