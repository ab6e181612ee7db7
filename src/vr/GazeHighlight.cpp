/*
 * Fades a gaze button's highlight without keeping state: RaiseHighlight reads the alpha back from
 * the material through Highlight and writes it through SetHighlight. A button with no child, or
 * whose first child has no renderer, reads as 0 and ignores writes.
 */
#include "vr/GazeHighlight.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/math/Mathf.h"

namespace gaze {
namespace {

platform::Renderer* FirstChildRenderer(const platform::Component& button) {
    if (button.transform().childCount() == 0) return nullptr;
    return button.transform().GetChild(0)->gameObject().GetComponent<platform::Renderer>();
}

}  // namespace

void SetHighlight(platform::Component& button, float alpha) {
    platform::Renderer* r = FirstChildRenderer(button);
    if (!r) return;
    auto m = r->material();
    platform::Color c = m->color();
    c.a = alpha;
    m->SetColor(c);
}

float Highlight(const platform::Component& button) {
    platform::Renderer* r = FirstChildRenderer(button);
    return r && r->sharedMaterial() ? r->sharedMaterial()->color().a : 0.f;
}

void RaiseHighlight(platform::Component& button) {
    // At 60 frames a second one step covers 1.25% of the gap to 0.5, so a second from 0 gives
    // about 0.26.
    SetHighlight(button, platform::Mathf::Lerp(Highlight(button), 0.5f, platform::Time::deltaTime() * 0.75f));
}

}  // namespace gaze
