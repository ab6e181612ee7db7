/*
 * Plays a randomly picked animation with its sound, then schedules the return to idle after the
 * clip's length. A press runs kena, which picks and starts; balikinSFX ends the action, either
 * from the timer or early from Update when the dinosaur walks in drive mode. The static onAction
 * carries that state between them.
 */
#include "dino/btn_action.h"

#include <algorithm>
#include <cmath>

#include "dino/btn_drive.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"

void btn_action::Describe(platform::TypeInfo<btn_action>& t) {
    t.Field("AAct", &btn_action::AAct)
        .Field("cObj", &btn_action::cObj)
        .Field("SFX", &btn_action::SFX)
        .Field("idle", &btn_action::idle)
        .Field("roar", &btn_action::roar)
        .Field("action", &btn_action::action)
        .Field("prsd", &btn_action::prsd)
        .Field("tName", &btn_action::tName)
        .Field("iAnim", &btn_action::iAnim)
        .Field("tempIAnim", &btn_action::tempIAnim)
        .Method("kena", &btn_action::kena)
        .Method("balikinSFX", &btn_action::balikinSFX);
}

void btn_action::OnRelease() {
    if (!prsd) return;
    prsd = false;
    kena();
}

void btn_action::kena() {
    if (!cObj) return;
    // An action or roar in progress runs to its end.
    if (SFX && SFX->isPlaying() && SFX->clip != idle) return;
    onAction = true;
    tName = cObj->gameObject().name();
    Pick();
    lanjutKena();
}

// A slot of 0 is free, as picks start at 1. From {0}, a pick of 3 gives {3, 0, 0}, then 1 gives
// {3, 1, 0}, and the third can only be 2, after which the list is {0} again.
void btn_action::Pick() {
    iAnim = platform::Random::Range(1, 4);
    if (tempIAnim.size() != 3) {  // a new cycle takes any pick
        tempIAnim = {iAnim, 0, 0};
        return;
    }
    const std::size_t slot = tempIAnim[1] == 0 ? 1 : 2;
    const auto used = [this, slot](int v) { return std::find(tempIAnim.begin(), tempIAnim.begin() + slot, v) != tempIAnim.begin() + slot; };
    while (used(iAnim)) iAnim = platform::Random::Range(1, 4);
    tempIAnim[slot] = iAnim;
    if (slot == 2) tempIAnim = {0};  // the cycle is complete
}

void btn_action::lanjutKena() {
    // Picks 1 and 3 both lead to "action", so a full cycle holds it twice and the roar once.
    const bool isRoar = iAnim == 2;
    if (SFX) SFX->clip = isRoar ? roar : action;
    cObj->CrossFadeInFixedTime(isRoar ? "roar" : "action", 0.5f, 0);
    float length = 0;
    if (SFX) {
        SFX->Play();
        if (SFX->clip) length = SFX->clip->length();
    }
    // A return still pending from an earlier action would cut this one short.
    CancelInvoke("balikinSFX");
    Invoke("balikinSFX", length);
    if (AAct) AAct->SetActive(true);
}

void btn_action::balikinSFX() {
    platform::Log::Info("BalikinSFX");
    // A return that comes after another dinosaur was selected leaves that one alone.
    if (!cObj || cObj->gameObject().name() != tName) return;
    cObj->SetBool("idle", true);
    if (SFX) SFX->clip = idle;
    if (AAct) AAct->SetActive(false);
    // While driving, the flag stays set so that Update can still react when the walk begins.
    if (!btn_drive::onDrive) onAction = false;
}

void btn_action::Update() {
    if (!btn_drive::onDrive || !onAction || !cObj) return;
    platform::Transform* dino = cObj->transform().parent();
    if (!dino || !dino->gameObject().GetComponent<platform::Rigidbody>()) return;
    const float maju = cObj->GetFloat("maju");
    if (!(maju > 0.2f || maju < -0.2f)) return;
    cObj->SetTrigger("jalan");
    // The return is done here at once, so the timed one must not follow it.
    CancelInvoke("balikinSFX");
    balikinSFX();
    if (SFX) SFX->Pause();
    onAction = false;
    platform::Log::Warning("onaction");
}
