/*
 * Plays a drawn action as an animation on several animators together with its sound. A release
 * while prsd is set leads to kena, which draws iAnim and notes it in tempIAnim; lanjutKena then
 * starts clip and animation and schedules balikinSFX, which returns both to idle. OnEnable goes
 * straight to lanjutKena with a fixed action.
 */
#include "holo/dinoHolo_action.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"

using platform::Log;

void dinoHolo_action::Describe(platform::TypeInfo<dinoHolo_action>& t) {
    t.Field("aSource", &dinoHolo_action::aSource)
        .Field("cObjs", &dinoHolo_action::cObjs)
        .Field("idle", &dinoHolo_action::idle)
        .Field("roar", &dinoHolo_action::roar)
        .Field("action", &dinoHolo_action::action)
        .Field("a1", &dinoHolo_action::a1)
        .Field("a2", &dinoHolo_action::a2)
        .Field("prsd", &dinoHolo_action::prsd)
        .Field("iAnim", &dinoHolo_action::iAnim)
        .Field("tempIAnim", &dinoHolo_action::tempIAnim)
        .Method("kena", &dinoHolo_action::kena)
        .Method("lanjutKena", &dinoHolo_action::lanjutKena)
        .Method("balikinSFX", &dinoHolo_action::balikinSFX);
}

// The numbering must match ClipOf, or an action would play with another one's sound.
const char* dinoHolo_action::StateOf(int a) {
    switch (a) {
        case 1: return "idle";
        case 2: return "roar";
        case 3: return "action";
        case 4: return "a1";
        case 5: return "a2";
        default: return "";
    }
}

std::shared_ptr<platform::AudioClip> dinoHolo_action::ClipOf(int a) const {
    switch (a) {
        case 1: return idle;
        case 2: return roar;
        case 3: return action;
        case 4: return a1;
        case 5: return a2;
        default: return nullptr;
    }
}

void dinoHolo_action::OnRelease() {
    if (!prsd) return;
    prsd = false;
    kena();
}

void dinoHolo_action::kena() {
    // Each retry starts over here, as a draw that repeats an action of the cycle is thrown away.
    for (;;) {
        Log::Info("kena madefake");
        platform::AudioSource* source = aSource.get();
        // An action's sound blocks a new draw until it ends, while the idle clip may be
        // interrupted.
        if (source && source->isPlaying() && source->clip != idle) return;
        iAnim = platform::Random::Range(1, 6);
        // Fewer than two slots means no cycle is under way. A new one has five slots, 0 marking a
        // free one: a draw of 3 gives 3,0,0,0,0.
        if (tempIAnim.size() < 2) {
            tempIAnim.assign(5, 0);
            tempIAnim[0] = iAnim;
            break;
        }
        // Slots fill from the front, so a used last slot means the cycle is complete. Shrinking
        // the list to one slot sends the next pass into the branch above, with a new draw.
        if (tempIAnim[4] != 0) {
            tempIAnim.assign(1, 0);
            continue;
        }
        bool placed = false, repeat = false;
        // The used slots come before the free ones, so a repeat is found first: with 3,1,0,0,0 a
        // draw of 1 is thrown away and a draw of 5 gives 3,1,5,0,0.
        for (int& slot : tempIAnim) {
            if (slot == iAnim) {
                repeat = true;
                break;
            }
            if (slot == 0) {
                slot = iAnim;
                placed = true;
                break;
            }
        }
        if (repeat || !placed) continue;
        break;
    }
    lanjutKena();
}

void dinoHolo_action::lanjutKena() {
    std::shared_ptr<platform::AudioClip> clip = ClipOf(iAnim);
    platform::AudioSource* source = aSource.get();
    // The copies are shown first: a controller whose object has never been active cannot reach
    // the model below it yet.
    if (transform().childCount() > 0) transform().GetChild(0)->gameObject().SetActive(true);
    if (iAnim >= 1 && iAnim <= 5) {
        if (source) source->clip = clip;
        for (const auto& animator : cObjs)
            if (animator) animator->CrossFadeInFixedTime(StateOf(iAnim), 0.5f, 0);
    }
    if (!source) return;
    source->Play();
    Log::Info(std::string("Audio Play ") + (source->isPlaying() ? "True" : "False") + " clip " + (source->clip ? source->clip->name() : ""));
    // A return left over from an earlier action would cut this one short.
    CancelInvoke("balikinSFX");
    Invoke("balikinSFX", source->clip ? source->clip->length() : 0.f);
}

void dinoHolo_action::balikinSFX() {
    for (const auto& animator : cObjs)
        if (animator) animator->SetBool("idle", true);
    // With idle back as the clip, kena accepts a new action even while the source is playing.
    if (aSource) aSource->clip = idle;
}

void dinoHolo_action::OnEnable() {
    // 2 is the roar. It is set without a draw, so it does not use up a slot in tempIAnim.
    iAnim = 2;
    lanjutKena();
}

void dinoHolo_action::OnDisable() { CancelInvoke("balikinSFX"); }
