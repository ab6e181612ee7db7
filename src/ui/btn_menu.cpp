/*
 * Opens and closes a menu panel through two shared flags that Update turns into a blur animation.
 * A completed press hides gIns and gLang and calls animBtn, which picks the direction; Update then
 * moves the blur and switches the panel's first child to match.
 */
#include "ui/btn_menu.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Graphic.h"

namespace {
constexpr const char* kBlur = "_BlurAmount";
}

void btn_menu::Describe(platform::TypeInfo<btn_menu>& t) {
    t.Field("menu", &btn_menu::menu)
        .Field("gIns", &btn_menu::gIns)
        .Field("gLang", &btn_menu::gLang)
        .Field("prsd", &btn_menu::prsd)
        .Method("animBtn", &btn_menu::animBtn)
        .Method("hideMenu", &btn_menu::hideMenu);
}

platform::SceneObject* btn_menu::FirstChild() const {
    platform::Transform* m = menu.get();
    return m && m->childCount() > 0 ? &m->GetChild(0)->gameObject() : nullptr;
}

platform::Material* btn_menu::BlurMaterial() const {
    platform::Transform* m = menu.get();
    if (!m) return nullptr;
    // A Graphic without a material falls through to the Renderer.
    if (auto* g = m->gameObject().GetComponent<platform::Graphic>(); g && g->material) return g->material.get();
    if (auto* r = m->gameObject().GetComponent<platform::Renderer>()) return r->material().get();
    return nullptr;
}

void btn_menu::Start() {
    // The static flags can survive from an earlier scene; left set to opening, they would make
    // Update activate the child of a hidden menu.
    if (menu && !menu->gameObject().activeSelf() && (animate1 || animate2)) animate1 = animate2 = false;
}

void btn_menu::OnRelease() {
    if (!prsd) return;
    prsd = false;
    if (gIns && gIns->activeSelf()) gIns->SetActive(false);
    if (gLang && gLang->activeSelf()) gLang->SetActive(false);
    if (!(animate1 && animate2)) animBtn();
}

void btn_menu::animBtn() {
    platform::SceneObject* first = FirstChild();
    if (!menu) return;
    if (!first || !first->activeSelf()) {
        menu->gameObject().SetActive(true);
        // Without this, a hide still pending from a close under 0.2 s ago would shut the reopened
        // panel.
        CancelInvoke("hideMenu");
        animate1 = true;
        animate2 = false;
    } else {
        if (!IsInvoking("hideMenu")) Invoke("hideMenu", 0.2f);
        animate1 = false;
        animate2 = true;
    }
}

void btn_menu::hideMenu() {
    if (menu) menu->gameObject().SetActive(false);
}

void btn_menu::Update() {
    if (animate1 == animate2) return;
    const float target = animate1 ? 0.f : 1.f;
    const float rate = animate1 ? 15.f : 10.f;
    if (platform::Material* mat = BlurMaterial())
        mat->SetFloat(kBlur, platform::Mathf::Lerp(mat->GetFloat(kBlur), target, platform::Time::deltaTime() * rate));
    if (platform::SceneObject* first = FirstChild()) first->SetActive(animate1);
}
