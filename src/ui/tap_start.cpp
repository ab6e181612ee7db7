/*
 * Runs the intro in stages: Start sizes the background and parks the menu off to the right, a
 * press sets prsd, and the release seen in Update sets mblur, after which each Update eases the
 * blur, the dinosaur and the menu a step further. The static shown makes later starts go straight
 * to hideIntro, which switches off the parent object.
 */
#include "ui/tap_start.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Graphic.h"

namespace {
constexpr const char* kBlur = "_BlurAmount";
}

void tap_start::Describe(platform::TypeInfo<tap_start>& t) {
    t.Field("cam", &tap_start::cam)
        .Field("BG", &tap_start::BG)
        .Field("dinoGeser", &tap_start::dinoGeser)
        .Field("menu2", &tap_start::menu2)
        .Field("prsd", &tap_start::prsd)
        .Field("mblur", &tap_start::mblur)
        .Field("quadHeight", &tap_start::quadHeight)
        .Field("quadWidth", &tap_start::quadWidth)
        .Method("hideIntro", &tap_start::hideIntro);
}

void tap_start::SetBlur(float value, bool lerp, float factor) {
    platform::Material* mat = nullptr;
    if (auto* r = GetComponent<platform::Renderer>()) mat = r->material().get();
    else if (auto* g = GetComponent<platform::Graphic>(); g && g->material) mat = g->material.get();
    // A plain (dimmed) panel has no blur: setting the amount would make the renderer blur it.
    if (!mat || !mat->HasProperty(kBlur)) return;
    // With lerp set, value is a target and factor the share of the remaining distance covered in
    // this call; otherwise factor is ignored.
    mat->SetFloat(kBlur, lerp ? platform::Mathf::Lerp(mat->GetFloat(kBlur), value, factor) : value);
}

void tap_start::Start() {
    if (shown) {
        hideIntro();
        return;
    }
    shown = true;
    SetBlur(0, false, 0);
    if (!cam) return;
    // orthographicSize is half the view height: 5 on a 1920 x 1080 screen gives a view 10 high and
    // 17.8 wide, and the menu waits at x 10.7, past the right edge at 8.9 for a camera at x 0.
    quadHeight = 2 * cam->orthographicSize;
    quadWidth = quadHeight * static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
    if (BG) BG->SetLocalScale(platform::Vector3(quadWidth, quadHeight, 1));
    if (menu2) menu2->SetPosition(platform::Vector3(quadWidth * 0.6f, 0, 0));
}

void tap_start::Update() {
    const float dt = platform::Time::deltaTime();
    // The blur starts on the release, and mblur then blocks this branch, so the tap is taken once.
    if (prsd && !mblur && platform::Input::GetMouseButtonUp(0)) {
        prsd = false;
        mblur = true;
        if (auto* box = GetComponent<platform::BoxCollider>()) box->SetEnabled(false);
    }
    if (!mblur) return;
    SetBlur(1, true, dt * 2.5f);
    if (platform::Transform* d = dinoGeser.get()) {
        const platform::Vector3 p = d->localPosition();
        d->SetLocalPosition(platform::Vector3(platform::Mathf::Lerp(p.x, -1.75f, dt * 1.5f), platform::Mathf::Lerp(p.y, -0.5f, dt * 1.5f), 0));
        const float s = platform::Mathf::Lerp(d->localScale().x, 5.75f, dt * 1.5f);
        d->SetLocalScale(platform::Vector3(s, s, s));
        if (auto* box = d->gameObject().GetComponent<platform::BoxCollider>()) box->SetEnabled(true);
    }
    if (platform::Transform* m = menu2.get()) {
        m->gameObject().SetActive(true);
        const platform::Vector3 p = m->position();
        m->SetPosition(platform::Vector3::Lerp(p, platform::Vector3(quadWidth * 0.2f, 0, 0), dt * 2.5f));
    }
    // Update gets here every frame after the tap; without the check each frame would queue another
    // call.
    if (!IsInvoking("hideIntro")) Invoke("hideIntro", 6);
}

void tap_start::hideIntro() {
    if (platform::SceneObject* p = gameObject().parent()) p->SetActive(false);
}
