/*
 * Shows the stored waiting text, storing the default first when the key is absent, then starts
 * loading the scene in SCName; an empty name loads nothing.
 */
#include "localisation/tLang.h"

#include "foundation/PrefKeys.h"
#include "foundation/SceneLoader.h"
#include "platform/prefs/Prefs.h"

void tLang::Describe(platform::TypeInfo<tLang>& t) { t.Field("uText", &tLang::uText).Field("SCName", &tLang::SCName); }

void tLang::Start() {
    namespace keys = TesselKit::PrefKeys;
    if (!platform::Prefs::HasKey(keys::kPWait)) platform::Prefs::SetString(keys::kPWait, keys::kPWaitDefault);
    if (uText) uText->text = platform::Prefs::GetString(keys::kPWait);
    if (!SCName.empty()) StartRoutine(SceneLoader::LoadSceneAsync(SCName, 0));
}
