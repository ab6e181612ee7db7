/*
 * Turns gaze events into a highlight and a scene change: sebelumkena sets sblmKn so that Update
 * raises the highlight, and kena or gajadikena clears it and drops the highlight to 0. Only kena
 * goes on to the menu.
 */
#include "vr/btn_vrScene.h"

#include "platform/log/Log.h"
#include "ui/AudioController.h"
#include "vr/GazeHighlight.h"

void btn_vrScene::Describe(platform::TypeInfo<btn_vrScene>& t) {
    t.Field("menu", &btn_vrScene::menu)
        .Field("scName", &btn_vrScene::scName)
        .Field("sblmKn", &btn_vrScene::sblmKn)
        .Method("sebelumkena", &btn_vrScene::sebelumkena)
        .Method("kena", &btn_vrScene::kena)
        .Method("gajadikena", &btn_vrScene::gajadikena);
}

void btn_vrScene::Update() {
    if (sblmKn) gaze::RaiseHighlight(*this);
}

void btn_vrScene::sebelumkena() { sblmKn = true; }

void btn_vrScene::kena() {
    sblmKn = false;
    gaze::SetHighlight(*this, 0);
    // A button with no scene name stops here, without the click sound.
    if (scName.empty()) return;
    TesselKit::AudioController::PlayAudio(TesselKit::Enum::AudioType::SFX, kSound);
    if (menu) menu->StartScene(scName);
    else platform::Log::Warning("The gaze button " + gameObject().name() + " has no menu to load " + scName);
}

void btn_vrScene::gajadikena() {
    sblmKn = false;
    gaze::SetHighlight(*this, 0);
}
