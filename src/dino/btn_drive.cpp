/*
 * Switches between driving and normal viewing by enabling the joystick images, swapping dStart for
 * dStop and steering the selected Animator. DriveMode publishes the state in the static onDrive
 * and curDin, and NormalMode clears both. A new anim has to be set after NormalMode has run, since
 * that call sends the current one back to idle.
 */
#include "dino/btn_drive.h"

#include "dino/smFllow.h"
#include "foundation/Config.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

void btn_drive::Describe(platform::TypeInfo<btn_drive>& t) {
    t.Field("iBtns", &btn_drive::iBtns)
        .Field("menu", &btn_drive::menu)
        .Field("dStart", &btn_drive::dStart)
        .Field("dStop", &btn_drive::dStop)
        .Field("gSCMode", &btn_drive::gSCMode)
        .Field("anim", &btn_drive::anim)
        .Field("sMFollow", &btn_drive::sMFollow)
        .Field("prsd", &btn_drive::prsd)
        .Method("ToggleDriveMode", &btn_drive::ToggleDriveMode)
        .Method("DriveMode", &btn_drive::DriveMode)
        .Method("NormalMode", &btn_drive::NormalMode)
        .Method("EndDrive", &btn_drive::EndDrive);
}

namespace {

void EnableAll(const std::vector<platform::Ref<platform::Image>>& images, bool on) {
    for (const auto& i : images)
        if (i) i->SetEnabled(on);
}

void Show(const platform::Ref<platform::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}

}  // namespace

void btn_drive::Awake() { EnableAll(iBtns, false); }

// The first joystick image, not onDrive, tells the current mode; with no first image a press goes
// to DriveMode.
void btn_drive::ToggleDriveMode() {
    if (!iBtns.empty() && iBtns.front() && iBtns.front()->enabled()) NormalMode();
    else DriveMode();
}

void btn_drive::DriveMode() {
    onDrive = true;
    EnableAll(iBtns, true);
    platform::Transform* dino = nullptr;
    if (platform::Animator* a = anim.get()) {
        a->SetTrigger("jalan");
        // The Animator sits under the dinosaur and the dinosaur under its card; a missing level
        // leaves curDin empty, yet the rest of the switch still happens.
        dino = a->transform().parent();
    }
    platform::Transform* card = dino ? dino->parent() : nullptr;
    curDin = card ? card->gameObject().name() : "";
    Show(dStart, false);
    Show(dStop, true);
    // Undoes any pinch: the walk is sized for the default scale.
    if (dino) dino->SetLocalScale(TesselKit::Config::DINO_DEFAULT_SCALE);
    Show(menu, false);
}

void btn_drive::NormalMode() {
    // Saved before the flag is cleared: NormalMode also runs on a plain selection, where there is
    // no walk to stop.
    const bool wasDriving = onDrive;
    onDrive = false;
    EnableAll(iBtns, false);
    curDin = "";
    Show(dStart, true);
    Show(dStop, false);
    if (!(gSCMode && gSCMode->activeSelf())) Show(menu, true);
    // The walk loops with no way out of its own: the driven dinosaur stands still again.
    if (wasDriving && anim) anim->CrossFadeInFixedTime("idle", 0.25f, 0);
}

void btn_drive::EndDrive() {
    if (onDrive) NormalMode();
}
