/*
 * Opens the language panel, then has the flag buttons check again which of them is the current
 * language.
 */
#include "localisation/btn_lang.h"

#include "localisation/btn_setLang.h"
#include "platform/core/SceneObject.h"

void btn_lang::Describe(platform::TypeInfo<btn_lang>& t) {
    t.Field("gLang", &btn_lang::gLang).Field("Flags", &btn_lang::Flags).Method("bLang", &btn_lang::bLang);
}

void btn_lang::bLang() {
    if (gLang) gLang->SetActive(true);
    if (Flags) btn_setLang::MarkAll(*Flags);
}
