/*
 * Resets a menu by switching two object lists and restoring one picture.
 */
#include "ui/btn_Menu.h"

#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

void btn_Menu::Describe(platform::TypeInfo<btn_Menu>& t) {
    t.Field("gActv", &btn_Menu::gActv)
        .Field("gDeactv", &btn_Menu::gDeactv)
        .Field("iMenu", &btn_Menu::iMenu)
        .Field("sMenu", &btn_Menu::sMenu)
        .Method("rstMenu", &btn_Menu::rstMenu);
}

void btn_Menu::rstMenu() {
    platform::Log::Info("rstMenu");
    // The activating pass runs first, so an object in both lists ends up hidden.
    for (auto& o : gActv)
        if (o) o->SetActive(true);
    for (auto& o : gDeactv)
        if (o) o->SetActive(false);
    if (iMenu) iMenu->sprite = sMenu;
}
