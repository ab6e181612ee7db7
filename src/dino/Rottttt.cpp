#include "dino/Rottttt.h"

#include <algorithm>
#include <cmath>

#include "dino/btn_drive.h"
#include "foundation/Config.h"
#include "foundation/GeneralFunction.h"
#include "foundation/SceneLoader.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Vector3.h"

using platform::Input;
using platform::TouchPhase;
using platform::Vector2;
using platform::Vector3;
using TesselKit::Config;

void Rottttt::Describe(platform::TypeInfo<Rottttt>& t) {
    t.Field("objRotate", &Rottttt::objRotate)
        .Field("zmble", &Rottttt::zmble)
        .Field("bCom", &Rottttt::bCom)
        .Field("slider", &Rottttt::slider)
        .Field("rotationRate", &Rottttt::rotationRate)
        .Field("libs", &Rottttt::libs)
        .Field("arvr", &Rottttt::arvr)
        .Field("rt_zm", &Rottttt::rt_zm)
        .Field("animSldr", &Rottttt::animSldr)
        .Field("twist", &Rottttt::twist)
        .Field("pan", &Rottttt::pan);
}

float Rottttt::PinchScale(float scale, float previousDistance, float currentDistance) {
    return std::clamp(scale + (previousDistance - currentDistance) * -0.01f, Config::DINO_MIN_SCALE, Config::DINO_MAX_SCALE);
}

float Rottttt::TwistAngle(Vector2 aBefore, Vector2 bBefore, Vector2 a, Vector2 b) {
    const Vector2 before = bBefore - aBefore, now = b - a;
    if (before.sqrMagnitude() < 1e-6f || now.sqrMagnitude() < 1e-6f) return 0;
    float deg = (std::atan2(now.y, now.x) - std::atan2(before.y, before.x)) * 180.f / 3.14159265f;
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

platform::Transform* Rottttt::Target() { return objRotate ? objRotate.get() : &transform(); }

void Rottttt::Start() {
    rotationRate = 1;
    platform::Scene* scene = SceneLoader::GetActiveScene();
    const std::string name = scene ? scene->name() : std::string();
    if (name == Config::SCENE_ARVR) {
        arvr = true;
        rt_zm = true;
    } else if (name == Config::SCENE_LIBRARY) {
        libs = true;
    }
}

void Rottttt::ApplyScale(float s) {
    Target()->SetLocalScale(Vector3(s, s, s));
    if (btn_comparison* compare = bCom.get()) {
        const bool open = compare->transform().childCount() > 0 && compare->transform().GetChild(0)->gameObject().activeSelf();
        if (s >= 1.01f && open) {
            compare->transform().GetChild(0)->gameObject().SetActive(false);
            if (compare->gIDle) compare->gIDle->SetActive(false);
            if (compare->temp) compare->temp->SetActive(false);
        }
    }
    animSldr = true;
}

void Rottttt::TwoFingers() {
    const platform::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    const Vector2 aBefore = a.position - a.deltaPosition, bBefore = b.position - b.deltaPosition;
    const float previous = (aBefore - bBefore).magnitude();
    const float current = (a.position - b.position).magnitude();
    platform::Transform* target = Target();
    ApplyScale(PinchScale(target->localScale().x, previous, current));
    if (twist) {
        // Screen angles grow anticlockwise; seen from above that is a turn to the left.
        const float deg = TwistAngle(aBefore, bBefore, a.position, b.position);
        if (deg != 0) target->Rotate(Vector3(0, 1, 0), -deg, platform::Space::World);
    }
    if (pan) {
        platform::Camera* cam = platform::Camera::main();
        const Vector2 mid = (a.position + b.position) * 0.5f, midBefore = (aBefore + bBefore) * 0.5f;
        if (cam && (mid - midBefore).sqrMagnitude() > 0) {
            const float depth = cam->WorldToScreenPoint(target->position()).z;
            const Vector3 now = cam->ScreenToWorldPoint(Vector3(mid.x, mid.y, depth));
            const Vector3 before = cam->ScreenToWorldPoint(Vector3(midBefore.x, midBefore.y, depth));
            target->SetPosition(target->position() + (now - before));
        }
    }
}

void Rottttt::Wheel() {
    const float wheel = Input::mouseScrollDelta().y;
    if (wheel == 0 || !zmble || TesselKit::GeneralFunction::IsPointerOverUIObject()) return;
    const Vector2 m = Input::mousePosition();
    const float w = static_cast<float>(platform::Screen::width()), h = static_cast<float>(platform::Screen::height());
    if (libs && (m.y <= 0.2f * h || m.x >= 0.725f * w)) return;
    if (!arvr && !libs) return;
    ApplyScale(std::clamp(Target()->localScale().x + wheel * 0.1f, Config::DINO_MIN_SCALE, Config::DINO_MAX_SCALE));
}

void Rottttt::SlideBar() {
    SwipeControl* bar = slider.get();
    if (!bar) {
        animSldr = false;
        return;
    }
    platform::Transform& t = bar->transform();
    Vector3 p = t.localPosition();
    const float scale = Target()->localScale().x;
    float goal;
    if (scale >= 1.4f && p.y <= -3.97f) {
        bar->controlEnabled = false;
        goal = -6;
    } else if (scale < 1.4f && p.y <= -3.97f) {
        bar->controlEnabled = true;
        goal = -3.97f;
    } else {
        animSldr = false;
        return;
    }
    p.y = p.y + (goal - p.y) * std::clamp(platform::Time::deltaTime() * 2.5f, 0.f, 1.f);
    t.SetLocalPosition(p);
}

void Rottttt::Update() {
    const int count = Input::touchCount();
    if (count > 0 && Input::GetTouch(0).phase == TouchPhase::Began)
        startedOverUi_ = TesselKit::GeneralFunction::IsPointerOverUIObject();
    if (count == 0) startedOverUi_ = false;
    if (libs) {
        const float w = static_cast<float>(platform::Screen::width()), h = static_cast<float>(platform::Screen::height());
        rt_zm = count >= 1 && Input::GetTouch(0).position.y > 0.2f * h && Input::GetTouch(0).position.x < 0.725f * w;
    }
    const bool selected = gameObject().CompareTag("selected");
    if (selected && !btn_drive::onDrive) {
        if (count >= 1 && rt_zm && !startedOverUi_) {
            if (count == 1 && Input::GetTouch(0).phase == TouchPhase::Moved)
                Target()->Rotate(Vector3(0, -(Input::GetTouch(0).deltaPosition.x * rotationRate), 0), platform::Space::Self);
            else if (zmble && count == 2)
                TwoFingers();
        }
        if (count == 0) Wheel();
    }
    if (animSldr) SlideBar();
}
