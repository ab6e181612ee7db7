/*
 * Switches the gBGM object on and off, storing 1 for off and 0 for on, with the matching picture.
 */
#include "ui/btn_sound.h"

#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"

void btn_sound::Describe(platform::TypeInfo<btn_sound>& t) {
    t.Field("prsd", &btn_sound::prsd).Field("gBGM", &btn_sound::gBGM).Field("yha", &btn_sound::yha).Field("ren", &btn_sound::ren);
}

void btn_sound::ShowPicture(std::size_t index) {
    // An index past the end leaves the current picture in place.
    if (ren && index < yha.size()) ren->sprite = yha[index];
}

void btn_sound::Start() {
    // Nothing stored reads as 0, so gBGM then stays as the scene has it.
    if (platform::Prefs::GetInt(kPref, 0) != 1) return;
    if (gBGM) gBGM->SetActive(false);
    if (!yha.empty()) ShowPicture(1);
}

void btn_sound::OnRelease() {
    if (!prsd) return;
    prsd = false;
    if (gBGM && gBGM->activeSelf()) {
        gBGM->SetActive(false);
        platform::Prefs::SetInt(kPref, 1);
        ShowPicture(1);
    } else {
        if (gBGM) gBGM->SetActive(true);
        platform::Prefs::SetInt(kPref, 0);
        ShowPicture(0);
    }
}
