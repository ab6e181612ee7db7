/*
 * Handles both the flag buttons and the confirm button of the language panel, told apart by object
 * name. A flag press only notes the choice in nLang and nCountry and moves the underline. Confirm
 * stores the choice, refreshes the right-to-left setting and starts restartLang, which checks the
 * language's resources and reloads.
 */
#include "localisation/btn_setLang.h"

#include <algorithm>
#include <cctype>

#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "foundation/PrefKeys.h"
#include "foundation/SceneLoader.h"
#include "localisation/LocalisedText.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace keys = TesselKit::PrefKeys;
using platform::Prefs;

void btn_setLang::Describe(platform::TypeInfo<btn_setLang>& t) {
    t.Field("lineBawah", &btn_setLang::lineBawah)
        .Field("_loadingPanel", &btn_setLang::_loadingPanel)
        .Field("_selectLanguagePanel", &btn_setLang::_selectLanguagePanel)
        .Method("vSetLang", &btn_setLang::vSetLang);
}

void btn_setLang::MarkAll(platform::SceneObject& flags) {
    // Start is called again each time the panel opens, so it should hold only work that can be
    // repeated.
    for (btn_setLang* b : flags.GetComponentsInChildren<btn_setLang>(false)) b->Start();
}

void btn_setLang::Underline() {
    if (!lineBawah) return;
    // The new parent comes first, since the local position below is measured from it: 56 units
    // under this button.
    lineBawah->transform().SetParent(&transform(), false);
    lineBawah->transform().SetLocalPosition(platform::Vector3(0, -56, 0));
}

void btn_setLang::Start() {
    if (gameObject().name() == Prefs::GetString(keys::kLang)) Underline();
}

void btn_setLang::vSetLang() {
    if (gameObject().name() != "Confirm") {
        nLang = gameObject().name();
        platform::Log::Info("set nLang " + nLang);
        // The country is the name of the button's first child. The value "text" blocks this and
        // also keeps Confirm from storing a country.
        if (nCountry != "text" && transform().childCount() > 0) nCountry = transform().GetChild(0)->gameObject().name();
        Underline();
        return;
    }
    if (LocalDataManager* data = LocalDataManager::instance.get(); data && data->isHandleAvailable) {
        platform::AssetCatalogue::Release(data->addressableHandle);
        // Dropping the handle and clearing the flag keeps a later press from releasing it twice.
        data->addressableHandle.reset();
        data->isHandleAvailable = false;
    }
    if (_loadingPanel) _loadingPanel->SetActive(true);
    Prefs::SetString(keys::kLang, nLang);
    platform::Log::Info("Confirm, nLang: " + nLang + ", curlang: " + Prefs::GetString(keys::kCurLang));
    // Also true for an empty string, so confirming without a choice just closes the panels. The
    // unsigned char matters because isspace is undefined for negative values.
    const bool blank = std::all_of(nLang.begin(), nLang.end(), [](unsigned char c) { return std::isspace(c); });
    // Has to be compared before "curlang" is overwritten below, or every choice would look
    // unchanged.
    if (nLang == Prefs::GetString(keys::kCurLang) || blank) {
        if (_loadingPanel) _loadingPanel->SetActive(false);
        if (_selectLanguagePanel) _selectLanguagePanel->SetActive(false);
        return;
    }
    Prefs::SetString(keys::kCurLang, nLang);
    Prefs::SetString(keys::kLang, nLang);
    if (nCountry != "text") Prefs::SetString(keys::kCurCountry, nCountry);
    // Reads "lang" back from the preferences, so it must follow the line that stores it.
    localisation::UpdateRtlPreference();
    platform::Log::Info("new lang confirmed : " + nLang);
    StartRoutine(restartLang());
}

platform::Routine btn_setLang::restartLang() {
    const std::string lang = Prefs::GetString(keys::kLang);
    platform::Log::Info("CheckResource lang : " + lang);
    // The scene change waits until the check has finished; without a loader the routine goes
    // straight on.
    if (ResourceLoader* loader = ResourceLoader::instance.get()) co_await loader->CheckResource(lang);
    co_await platform::NextFrame();
    SceneLoader::LoadScene("dino_loading_AR", 0);
}
