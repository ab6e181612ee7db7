/*
 * Swaps body and skele on a press, while LateUpdate keeps the button's visibility in step with the
 * two references that tap_dino hands over. Each change of visibility restarts the flight of the
 * floating buttons.
 */
#include "dino/btn_skeleton.h"

#include "dino/smFllow.h"
#include "platform/core/SceneObject.h"

void btn_skeleton::Describe(platform::TypeInfo<btn_skeleton>& t) {
    t.Field("skele", &btn_skeleton::skele)
        .Field("body", &btn_skeleton::body)
        .Field("gBSkele", &btn_skeleton::gBSkele)
        .Field("tempDrve", &btn_skeleton::tempDrve)
        .Field("sMFollow", &btn_skeleton::sMFollow)
        .Method("bSkele", &btn_skeleton::bSkele)
        .Method("ForceRefresh", &btn_skeleton::ForceRefresh);
}

void btn_skeleton::bSkele() {
    if (!skele || !body) return;
    const bool showSkeleton = !skele->activeSelf();
    skele->SetActive(showSkeleton);
    body->SetActive(!showSkeleton);
}

// smFllow disables itself on arrival, so it is enabled here before awal puts the buttons back at
// the start.
void btn_skeleton::ForceRefresh() {
    if (!sMFollow) return;
    sMFollow->SetEnabled(true);
    sMFollow->awal();
    sMFollow->SetEnabled(true);
}

void btn_skeleton::LateUpdate() {
    if (!gBSkele) return;
    // With just one model set, neither branch runs and the button keeps its state.
    const bool both = skele && body, neither = !skele && !body;
    if (both && !gBSkele->activeSelf()) {
        gBSkele->SetActive(true);
        ForceRefresh();
    } else if (neither && gBSkele->activeSelf()) {
        gBSkele->SetActive(false);
        ForceRefresh();
    }
}
