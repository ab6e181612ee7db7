/*
 * Swaps material lists on the renderers found by Capture: ShowOpaque puts on one list, ShowFading
 * the other, and SetAlpha writes the alpha into each fading material. Capture must come first,
 * since the rest work on parts_ and change nothing on the model while it is empty.
 */
#include "vr/ModelLook.h"

namespace {

std::shared_ptr<platform::Material> FadeCopy(const std::shared_ptr<platform::Material>& m) {
    auto copy = m ? m->Clone() : std::make_shared<platform::Material>();
    copy->SetFloat("_Mode", 2);
    return copy;
}

}  // namespace

void ModelLook::Capture(platform::SceneObject* root, std::shared_ptr<platform::Material> opaque,
                        std::shared_ptr<platform::Material> fade) {
    parts_.clear();
    if (!root) return;
    for (platform::Renderer* r : root->GetComponentsInChildren<platform::Renderer>(true)) {
        Part p;
        p.renderer = r;
        // Without a given opaque material this takes what the renderer wears now, so capture while
        // the fading list is not on show.
        p.opaque = opaque ? std::vector<std::shared_ptr<platform::Material>>{opaque} : r->sharedMaterials();
        for (const auto& m : p.opaque) p.fade.push_back(fade ? fade : FadeCopy(m));
        parts_.push_back(std::move(p));
    }
}

void ModelLook::ShowOpaque() {
    fading_ = false;
    for (Part& p : parts_)
        if (p.renderer) p.renderer->SetSharedMaterials(p.opaque);
}

void ModelLook::ShowFading(float alpha) {
    fading_ = true;
    for (Part& p : parts_)
        if (p.renderer) p.renderer->SetSharedMaterials(p.fade);
    SetAlpha(alpha);
}

void ModelLook::SetAlpha(float alpha) {
    alpha_ = alpha;
    for (Part& p : parts_)
        for (const auto& m : p.fade) {
            platform::Color c = m->color();
            c.a = alpha;
            m->SetColor(c);
        }
}
