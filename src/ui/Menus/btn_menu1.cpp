/*
 * Toggles a sub-menu on a completed press: OnPress arms `prsd`, OnDragOff disarms it, and
 * OnRelease acts only while it is armed. The Animator's current state decides the direction, so
 * there is no separate open flag to fall out of step.
 */
#include "ui/Menus/btn_menu1.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

void btn_menu1::Describe(platform::TypeInfo<btn_menu1>& t) {
    t.Field("anim", &btn_menu1::anim).Field("PFFact", &btn_menu1::PFFact).Field("bF", &btn_menu1::bF).Field("prsd", &btn_menu1::prsd);
}

void btn_menu1::OnRelease() {
    if (!prsd) return;
    prsd = false;
    platform::Animator* a = anim.get();
    if (!a) return;
    // Any state other than the hidden one counts as open and leads to hiding.
    if (a->GetCurrentAnimatorStateInfo(0).IsName("BTN_Menu1_Hde")) {
        a->Play("BTN_Menu1_Opn");
        if (PFFact) PFFact->SetActive(false);
        if (btn_FFact* f = bF.get(); f && f->ren && !f->yha.empty()) f->ren->sprite = f->yha[0];
    } else {
        a->Play("BTN_Menu1_Hde");
    }
}
