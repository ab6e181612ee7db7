/*
 * Carries out the tool entries of the AR menu. `rotd` is the single rotation state: bRotate flips
 * it, copies it to the image-target scene and applies it to the entries of `objs`, so they follow
 * one toggle. Rotation and support are also reported through the current analytics module.
 */
#include "ui/Menus/mainTools.h"

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "ar/EasyARImageTargetBehaviour.h"
#include "localisation/btn_setLang.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Application.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

void mainTools::Describe(platform::TypeInfo<mainTools>& t) {
    t.Field("rotd", &mainTools::rotd)
        .Field("Flags", &mainTools::Flags)
        .Field("UnlockedObjs", &mainTools::UnlockedObjs)
        .Field("objs", &mainTools::objs)
        .Method("bLang", &mainTools::bLang)
        .Method("bSwapCamera", &mainTools::bSwapCamera)
        .Method("bRotate", &mainTools::bRotate)
        .Method("FirebaseSelectMenuGetSupport", &mainTools::FirebaseSelectMenuGetSupport)
        .Method("bSupport", &mainTools::bSupport);
}

// Empty references in the list are skipped. Without `Flags` the unlocked objects are still shown,
// but no language is marked.
void mainTools::bLang() {
    for (auto& o : UnlockedObjs)
        if (o) o->SetActive(true);
    if (Flags) btn_setLang::MarkAll(*Flags);
}

// Switches between two poses instead of adding 90 degrees each time: from the initial false, the
// first call sets `rotd` and turns the objects, the second clears it and resets their rotation and
// position.
void mainTools::bRotate() {
    EasyARImageTargetBehaviour* scene = EasyARImageTargetBehaviour::Instance.get();
    rotd = !rotd;
    if (scene) scene->isDinoObjectRotated = rotd;
    for (auto& data : objs) {
        if (!data) continue;
        if (rotd) {
            data->Rotate90();
        } else {
            data->ResetRotation();
            data->ResetPosition();
        }
    }
    TesselKit::Analytics::FirebaseManager::CurrentAnalytics().SelectMenuRotate();
}

void mainTools::FirebaseSelectMenuGetSupport() { TesselKit::Analytics::FirebaseManager::CurrentAnalytics().SelectMenuGetSupport(); }

void mainTools::bSupport() {
    // Reported before the address is looked up, so the choice is counted even when no page is set.
    FirebaseSelectMenuGetSupport();
    const std::string page = platform::Settings::Get("support.url");
    if (page.empty()) platform::Log::Error("The support page address is not set (setting support.url)");
    else platform::Application::OpenURL(page);
}
