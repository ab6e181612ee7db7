/*
 * Toggles a comparison view through bCompare, which keeps no flag of its own and reads the open
 * state from gIDle and temp.
 */
#include "dino/btn_comparison.h"

#include "platform/core/SceneObject.h"

void btn_comparison::Describe(platform::TypeInfo<btn_comparison>& t) {
    t.Field("gIDle", &btn_comparison::gIDle)
        .Field("temp", &btn_comparison::temp)
        .Field("pos2", &btn_comparison::pos2)
        .Method("bCompare", &btn_comparison::bCompare);
}

void btn_comparison::bCompare() {
    platform::Transform* first = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    // Either figure being active counts as open, so a press with only temp shown closes the view;
    // opening leaves temp hidden.
    const bool open = (gIDle && gIDle->activeSelf()) || (temp && temp->activeSelf());
    if (open) {
        if (first) first->gameObject().SetActive(false);
        if (gIDle) gIDle->SetActive(false);
        if (temp) temp->SetActive(false);
        return;
    }
    if (pos2) pos2->SetLocalScale({1, 1, 1});
    if (first) first->gameObject().SetActive(true);
    if (gIDle) gIDle->SetActive(true);
    if (temp) temp->SetActive(false);
}
