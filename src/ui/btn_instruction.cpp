/*
 * Shows or hides the instructions on a completed press and keeps the menu's shared state in step.
 */
#include "ui/btn_instruction.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "ui/btn_menu.h"

void btn_instruction::Describe(platform::TypeInfo<btn_instruction>& t) {
    t.Field("prsd", &btn_instruction::prsd).Field("gInstruction", &btn_instruction::gInstruction).Field("menu", &btn_instruction::menu);
}

void btn_instruction::Start() {
    if (gameObject().name() != "bInstruction") return;
    // The first start leaves the instructions as the scene has them; later ones hide them, because
    // the static flag outlives the object.
    if (awal) {
        if (gInstruction) gInstruction->SetActive(false);
    } else {
        awal = true;
    }
    if (platform::SceneObject* p = gameObject().parent()) p->SetActive(false);
}

void btn_instruction::OnRelease() {
    if (!prsd) return;
    prsd = false;
    if (!gInstruction) return;
    if (!gInstruction->activeSelf()) {
        gInstruction->SetActive(true);
        btn_menu::animate1 = false;
        btn_menu::animate2 = true;
        if (platform::Transform* m = menu.get()) {
            m->gameObject().SetActive(false);
            // btn_menu::animBtn reads this child to tell open from closed, so hiding it makes the
            // next menu press open the panel.
            if (m->childCount() > 0) m->GetChild(0)->gameObject().SetActive(false);
        }
    } else {
        gInstruction->SetActive(false);
    }
}
