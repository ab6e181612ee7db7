/*
 * Shows one marker at a time on the globe and eases the globe to lAPos. Start indexes the markers
 * by object name, and Update looks up the key stored in Prefs whenever it changes.
 */
#include "dino/gloLookAt.h"

#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"

void gloLookAt::Describe(platform::TypeInfo<gloLookAt>& t) {
    t.Field("lAPos", &gloLookAt::lAPos)
        .Field("pointRoot", &gloLookAt::pointRoot)
        .Field("currentDisplayed", &gloLookAt::currentDisplayed)
        .Field("currentRendered", &gloLookAt::currentRendered);
}

void gloLookAt::Start() {
    // Starting from the present rotation keeps the globe still until another target is set.
    lAPos = transform().rotation();
    vp.clear();
    if (!pointRoot) return;
    for (int i = 0; i < pointRoot->childCount(); ++i) {
        platform::SceneObject& marker = pointRoot->GetChild(i)->gameObject();
        auto* r = marker.GetComponent<platform::MeshRenderer>();
        if (!r) continue;
        r->SetEnabled(false);
        vp[marker.name()] = r;
    }
}

void gloLookAt::Update() {
    const std::string current = platform::Prefs::GetString(TesselKit::PrefKeys::kCDino);
    if (current != currentDisplayed) {
        if (currentRendered) currentRendered->SetEnabled(false);
        currentRendered = nullptr;
        if (auto it = vp.find(current); it != vp.end() && it->second) {
            it->second->SetEnabled(true);
            currentRendered = it->second;
        }
        // Recorded even when no marker matches, so an unknown key is looked up once and not every
        // frame.
        currentDisplayed = current;
    }
    // The factor is a share of the remaining angle: at 60 frames per second 1/60 * 1.5 = 0.025, so
    // the turn slows as it nears lAPos.
    transform().SetRotation(platform::Quaternion::Slerp(transform().rotation(), lAPos, platform::Time::deltaTime() * 1.5f));
}
