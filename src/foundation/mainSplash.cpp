/*
 * Takes the app from its first frame to the main scene. Start seeds the language preferences, then
 * Update repeats Check for each permission until both hold and calls StartApp, with extracted
 * ending the polling.
 */
#include "foundation/mainSplash.h"

#include <string>

#include "foundation/Config.h"
#include "foundation/PrefKeys.h"
#include "foundation/SceneLoader.h"
#include "platform/device/Permissions.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

using platform::Permissions;
namespace PrefKeys = TesselKit::PrefKeys;

void mainSplash::Describe(platform::TypeInfo<mainSplash>& t) {
    t.Field("extracted", &mainSplash::extracted).Method("StartApp", &mainSplash::StartApp);
}

void mainSplash::Start() {
    // This one key stands for all three, so a language that is already stored is never
    // overwritten.
    if (platform::Prefs::HasKey(PrefKeys::kLang)) return;
    platform::Prefs::SetString(PrefKeys::kLang, PrefKeys::kDefaultLang);
    platform::Prefs::SetString(PrefKeys::kCurLang, PrefKeys::kDefaultLang);
    platform::Prefs::SetString(PrefKeys::kCurCountry, PrefKeys::kDefaultCountry);
}

bool mainSplash::Check(const char* permission, const char* label) {
    const bool permitted = Permissions::IsPermitted(permission);
    platform::Log::Info(std::string(label) + (permitted ? "True" : "False"));
    if (permitted) return true;
    // The callbacks may run after this call has returned, so they hold their own copy of the text.
    const std::string name = permission;
    Permissions::Request(permission, {[name] { platform::Log::Info("Permission " + name + " granted"); },
                                      [name] { platform::Log::Info("Permission " + name + " denied"); },
                                      nullptr});
    return false;
}

void mainSplash::Update() {
    if (extracted) return;
    // The camera is not asked for until storage is granted, so one pass makes at most one request.
    if (!Check(Permissions::kWriteExternalStorage, "Android external storage permission : ")) return;
    if (!Check(Permissions::kCamera, "Android camera permission : ")) return;
    // Set before the load, so a further frame cannot start it twice.
    extracted = true;
    StartApp();
}

void mainSplash::StartApp() {
    platform::Log::Info("Scene loading");
    SceneLoader::LoadScene(TesselKit::Config::SCENE_ARVR, 0);
}
