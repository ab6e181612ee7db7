/*
 * Counts taps that follow each other within 0.7 s; a press dragged off the model does not count.
 */
#include "dino/tCeuh.h"

#include "platform/core/SceneObject.h"

void tCeuh::Describe(platform::TypeInfo<tCeuh>& t) {
    t.Field("idle", &tCeuh::idle).Field("mceuh", &tCeuh::mceuh).Field("count", &tCeuh::count).Method("tunggu", &tCeuh::tunggu);
}

void tCeuh::OnRelease() {
    if (!prsd) return;
    prsd = false;
    // Taps 1 to 21 raise count to 21, so the 22nd makes the swap.
    if (count > 20) {
        if (idle) idle->SetActive(false);
        if (mceuh) mceuh->SetActive(true);
        count = 0;
    } else {
        ++count;
    }
    CancelInvoke("tunggu");
    Invoke("tunggu", 0.7f);
}
