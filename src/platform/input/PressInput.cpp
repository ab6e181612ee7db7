#include "platform/input/PressInput.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiRaycaster.h"

namespace platform {
namespace {

void Deliver(SceneObject* object, void (Component::*call)()) {
    if (!object || !object->activeInHierarchy()) return;
    for (Component* c : object->GetComponents<Component>()) (c->*call)();
}

// The enabled cameras that draw on the screen, the one drawn last (highest depth) first.
std::vector<Camera*> ScreenCamerasFrontFirst() {
    std::vector<Camera*> cams;
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled() && !c->targetTexture) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth > b->depth; });
    return cams;
}

// The camera that shows the object: the front-most one whose mask has its layer (else the main one).
Camera* CameraShowing(const SceneObject& object) {
    for (Camera* c : ScreenCamerasFrontFirst())
        if (object.layer >= 0 && object.layer < 32 && (c->cullingMask & (1 << object.layer))) return c;
    return Camera::main();
}

// Centre of the object's collider (else its renderer) seen through the camera that shows it.
std::optional<Vector2> WorldScreenPoint(SceneObject& object) {
    Camera* camera = CameraShowing(object);
    if (!camera) return std::nullopt;
    Bounds box;
    if (const Collider* c = object.GetComponent<Collider>(); c && c->attached()) box = c->bounds();
    else if (const Renderer* r = object.GetComponent<Renderer>(); r && r->isActiveAndEnabled()) box = r->bounds();
    else return std::nullopt;
    const Vector3 p = camera->WorldToScreenPoint(box.center);
    if (!(p.z > 0)) return std::nullopt;  // behind the camera
    return Vector2(p.x, p.y);
}

}  // namespace

std::function<bool(Vector2)> PressInput::isOverUi;

void InstallWorldHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    RegisterGraphicsTypes(TypeRegistry::Instance());
    RegisterPhysicsTypes(TypeRegistry::Instance());
    // UI elements are placed by whoever set the hook before; world objects by their bounds.
    auto previous = ScriptRunner::screenPointOf;
    ScriptRunner::screenPointOf = [previous](SceneObject& object) -> std::optional<Vector2> {
        if (previous)
            if (auto p = previous(object)) return p;
        return WorldScreenPoint(object);
    };
}

PressInput::PressInput() { InstallWorldHooks(); }

// Each camera finds only what it draws; the camera drawn last gets the first say, so a button
// an interface camera draws over the scene takes the press.
SceneObject* PressInput::ObjectAt(Vector2 screenPoint) {
    for (Camera* camera : ScreenCamerasFrontFirst()) {
        if (!camera->pixelRect().Contains(screenPoint)) continue;
        const int mask = camera->cullingMask & Physics::kDefaultRaycastLayers;
        if (!mask) continue;
        const Ray ray = camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
        RaycastHit hit;
        const float reach = std::max(0.f, camera->farClipPlane - camera->nearClipPlane);
        if (Physics::Raycast(ray, hit, reach, mask, QueryTriggerInteraction::Ignore)) return &hit.collider->gameObject();
    }
    return nullptr;
}

std::optional<PressInput::Pointer> PressInput::Tracked(const Input& input) const {
    if (source_ == Source::Mouse) return Pointer{input.mouse, input.mouseUp[0] || !input.mouseHeld[0]};
    if (source_ == Source::Touch) {
        auto it = std::find_if(input.touchList.begin(), input.touchList.end(),
                               [this](const Touch& t) { return t.fingerId == finger_; });
        if (it == input.touchList.end()) return std::nullopt;  // the finger is gone
        return Pointer{it->position, it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled};
    }
    return std::nullopt;
}

void PressInput::Update(const Input& input) {
    if (source_ != Source::None) {
        if (!pressed_) {
            source_ = Source::None;  // the pressed object was destroyed
        } else if (auto p = Tracked(input)) {
            Follow(p->position);
            if (p->released) Release();
        } else {
            Release();
        }
    }
    if (source_ != Source::None) return;
    if (input.mouseDown[0]) {
        Begin(Source::Mouse, 0, input.mouse);
        // Pressed and let go within the same frame.
        if (source_ == Source::Mouse && !input.mouseHeld[0]) Release();
        return;
    }
    for (const Touch& t : input.touchList) {
        // Finger -1 mirrors the mouse on desktops; the mouse path has it already.
        if (t.phase != TouchPhase::Began || t.fingerId < 0) continue;
        Begin(Source::Touch, t.fingerId, t.position);
        return;
    }
}

void PressInput::Begin(Source source, int finger, Vector2 position) {
    const bool overUi = isOverUi ? isOverUi(position) : !UiRaycaster::RaycastAll(position).empty();
    if (overUi) return;
    SceneObject* object = ObjectAt(position);
    if (!object) return;
    source_ = source;
    finger_ = finger;
    pressed_ = object;
    over_ = true;
    Deliver(object, &Component::OnPress);
}

void PressInput::Follow(Vector2 position) {
    const bool on = ObjectAt(position) == pressed_.get();
    if (over_ && !on) {
        over_ = false;
        Deliver(pressed_.get(), &Component::OnDragOff);
    } else if (on) {
        over_ = true;
    }
}

void PressInput::Release() {
    SceneObject* object = pressed_.get();
    source_ = Source::None;
    pressed_.reset();
    over_ = false;
    Deliver(object, &Component::OnRelease);
}

}  // namespace platform
