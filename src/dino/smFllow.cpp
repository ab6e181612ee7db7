/*
 * Eases each button in objPos towards the place of the same index in targetPos. awal resets the
 * flight, but the component must also be enabled, as LateUpdate disables it on arrival; the height
 * of pair 0 alone decides when that is.
 */
#include "dino/smFllow.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

void smFllow::Describe(platform::TypeInfo<smFllow>& t) {
    t.Field("objPos", &smFllow::objPos)
        .Field("targetPos", &smFllow::targetPos)
        .Field("basePos", &smFllow::basePos)
        .Method("awal", &smFllow::awal);
}

void smFllow::awal() {
    const std::size_t n = std::min(objPos.size(), targetPos.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (targetPos[i]) targetPos[i]->gameObject().SetActive(true);
        // The lift of 0.001 keeps buttons off a place level with basePos, so the height test in
        // LateUpdate does not end the flight at once.
        if (objPos[i] && basePos) objPos[i]->SetPosition(basePos->position() + platform::Vector3(0, 0.001f, 0));
    }
}

void smFllow::LateUpdate() {
    if (objPos.empty() || targetPos.empty() || !objPos[0] || !targetPos[0]) return;
    if (platform::Mathf::Approximately(objPos[0]->position().y, targetPos[0]->position().y)) {
        SetEnabled(false);
        return;
    }
    // At 60 frames per second k is 0.1, a tenth of the remaining way per frame.
    const float k = platform::Time::deltaTime() * 6;
    const std::size_t n = std::min(objPos.size(), targetPos.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!objPos[i] || !targetPos[i]) continue;
        // A button that is switched off does not fly and its place is hidden too, until awal shows
        // every place again.
        if (objPos[i]->gameObject().activeSelf())
            objPos[i]->SetPosition(platform::Vector3::Lerp(objPos[i]->position(), targetPos[i]->position(), k));
        else
            targetPos[i]->gameObject().SetActive(false);
    }
}
