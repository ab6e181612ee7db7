/*
 * Tells a tap from a long press with the pending balikIdle call as its timer: OnPress starts it,
 * OnDragOff cancels it, and OnRelease toggles only while it still waits.
 */
#include "dino/mainAnimatr.h"

void mainAnimatr::Describe(platform::TypeInfo<mainAnimatr>& t) {
    t.Field("anim", &mainAnimatr::anim).Field("pijit", &mainAnimatr::pijit).Method("balikIdle", &mainAnimatr::balikIdle);
}

void mainAnimatr::OnPress() {
    pijit = true;
    CancelInvoke("balikIdle");
    Invoke("balikIdle", 0.5f);
}

void mainAnimatr::OnDragOff() {
    pijit = false;
    CancelInvoke("balikIdle");
}

void mainAnimatr::OnRelease() {
    // Only a tap shorter than 0.5 s toggles: a longer one has already gone back to idle.
    if (pijit && IsInvoking("balikIdle") && anim) {
        if (anim->GetCurrentAnimatorStateInfo(0).IsName("anim1")) anim->SetBool("idle", true);
        else anim->SetBool("anim1", true);
        CancelInvoke("balikIdle");
        // Clears "idle" after 0.1 s, so that bool acts as a short pulse.
        Invoke("balikIdle", 0.1f);
    }
    pijit = false;
}

void mainAnimatr::balikIdle() {
    if (!anim) return;
    anim->SetInteger("clip", 0);
    anim->SetBool("idle", false);
}
