/*
 * Turns the pointer's gaze messages into a cross-fade between the skin and skeleton models.
 * sebelumkena starts the button highlight, kena swaps the button's faces and raises one fade flag,
 * and Update moves both alphas a little each frame until the incoming model is nearly opaque. Kn
 * is static, so gyPointer reads it without a reference to the button.
 */
#include "vr/trex_btn.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "vr/GazeHighlight.h"

void trex_btn::Describe(platform::TypeInfo<trex_btn>& t) {
    t.Field("trexSkin", &trex_btn::trexSkin)
        .Field("trexSkele", &trex_btn::trexSkele)
        .Field("bSkin", &trex_btn::bSkin)
        .Field("bSkel", &trex_btn::bSkel)
        .Field("skin", &trex_btn::skin)
        .Field("skinT", &trex_btn::skinT)
        .Field("skele", &trex_btn::skele)
        .Field("skeleT", &trex_btn::skeleT)
        .Field("sblmKn", &trex_btn::sblmKn)
        .Field("transSkin", &trex_btn::transSkin)
        .Field("transSkel", &trex_btn::transSkel)
        .Method("sebelumkena", &trex_btn::sebelumkena)
        .Method("kena", &trex_btn::kena)
        .Method("gajadikena", &trex_btn::gajadikena);
}

void trex_btn::Start() {
    if (bSkin) bSkin->SetActive(true);
    if (bSkel) bSkel->SetActive(false);
    skinLook_.Capture(trexSkin.get(), skin, skinT);
    skeleLook_.Capture(trexSkele.get(), skele, skeleT);
    skinLook_.ShowOpaque();
    skeleLook_.ShowFading(0);
    Kn = false;
}

void trex_btn::Update() {
    const float dt = platform::Time::deltaTime();
    if (sblmKn) gaze::RaiseHighlight(*this);
    if (transSkin) {
        skinLook_.SetAlpha(platform::Mathf::Lerp(skinLook_.alpha(), 1, 2 * dt));
        skeleLook_.SetAlpha(platform::Mathf::Lerp(skeleLook_.alpha(), 0, 2 * dt));
        // Lerp only nears its target, so the fade ends at 0.85 and jumps to opaque. At 60 frames a
        // second a step covers 1/30 of the remaining distance: 0.2 becomes about 0.227.
        if (skinLook_.alpha() >= 0.85f) {
            skinLook_.ShowOpaque();
            transSkin = false;
        }
    }
    if (transSkel) {
        skinLook_.SetAlpha(platform::Mathf::Lerp(skinLook_.alpha(), 0.2f, 2 * dt));
        skeleLook_.SetAlpha(platform::Mathf::Lerp(skeleLook_.alpha(), 1, 2 * dt));
        if (skeleLook_.alpha() >= 0.85f) {
            skeleLook_.ShowOpaque();
            transSkel = false;
        }
    }
}

void trex_btn::sebelumkena() { sblmKn = true; }

void trex_btn::kena() {
    // The active face records which model is showing. Clearing the opposite flag stops a fade
    // still under way from pulling the alphas back.
    if (bSkin && bSkin->activeSelf()) {
        bSkin->SetActive(false);
        if (bSkel) bSkel->SetActive(true);
        skinLook_.ShowFading(1);
        skeleLook_.ShowFading(0);
        transSkin = false;
        transSkel = true;
    } else if (bSkel && bSkel->activeSelf()) {
        bSkel->SetActive(false);
        if (bSkin) bSkin->SetActive(true);
        skinLook_.SetAlpha(0.2f);
        skeleLook_.SetAlpha(1);
        transSkel = false;
        transSkin = true;
    }
    sblmKn = false;
    Kn = true;
    gaze::SetHighlight(*this, 0);
}

void trex_btn::gajadikena() {
    sblmKn = false;
    Kn = false;
    gaze::SetHighlight(*this, 0);
}

// Kn outlives the button; left up, it would make gyPointer act as if BTN_1 were still selected.
void trex_btn::OnDestroy() { Kn = false; }
