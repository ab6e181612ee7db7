/*
 * Prepares the class-wide texts and voice-over sets that the dinosaur entries of a viewer scene
 * use. Start takes the sets from the current data pack, starts a routine that checks them, picks
 * the text record and only then calls SetData on each entry. The routine first restores sets whose
 * instances are gone, then looks for a language bundle on disk and loads it asynchronously, so
 * that its last step can run after the entries were filled.
 */
#include "localisation/mainLangLib.h"

#include <filesystem>

#include "content/DataPack.h"
#include "content/LocalDataManager.h"
#include "foundation/Config.h"
#include "foundation/PrefKeys.h"
#include "content/ContentPaths.h"
#include "platform/assets/AssetBundle.h"
#include "platform/net/WebRequest.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

using platform::Log;
using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

void mainLangLib::Describe(platform::TypeInfo<mainLangLib>& t) {
    t.Field("dino_desc", &mainLangLib::dino_desc)
        .Field("lv", &mainLangLib::lv)
        .Field("vo_mode", &mainLangLib::vo_mode)
        .Method("GetVOSet", &mainLangLib::GetVOSet)
        .Method("checkVOSet", &mainLangLib::StartCheckVOSet);
}

std::string mainLangLib::CurrentLanguage() {
    const std::string stored = Prefs::GetString(keys::kLang);
    return LocalDataManager::langData.count(stored) ? stored : std::string("eng");
}

void mainLangLib::Start() {
    if (dino_desc) dino_desc->text.clear();
    GetVOSet();
    // A fine physics step for the viewer's colliders.
    platform::Time::SetFixedDeltaTime(0.002f);
    Log::Info("displaying dino : " + Prefs::GetString(keys::kCDino));
    const std::string language = CurrentLanguage();
    Log::Info("mainLangLib currentLang: " + language + ", compare string are same " + (language == "eng" ? "True" : "False"));
    StartCheckVOSet(language);
    // CurrentLanguage returns a stored code only when its texts are loaded, so the else branch
    // means that the fallback "eng" is itself absent; an empty record then replaces the one of an
    // earlier scene.
    if (auto it = LocalDataManager::langData.find(language); it != LocalDataManager::langData.end()) {
        lang = it->second;
    } else {
        Log::Warning("mainLangLib: no texts loaded for " + language);
        lang = TesselKit::Tesselang::LanguagesData();
    }
    // Every dinosaur entry of the scene fills itself (found by type name: the entries belong to
    // the presentation code, which builds on this component).
    platform::Scene* scene = gameObject().scene();
    if (!scene) return;
    // The shared texts must be in place before this loop, since SetData is called at once on each
    // match. The match is on the reflected type name, so renaming bDino in its type description
    // would silently leave the entries unfilled.
    for (const auto& root : scene->rootObjects())
        for (platform::Component* c : root->GetComponentsInChildren<platform::Component>(true))
            if (c->Type() && c->Type()->name() == "bDino") c->CallMethod("SetData");
}

void mainLangLib::GetVOSet() {
    if (!Prefs::HasKey(keys::kVoMode)) Prefs::SetInt(keys::kVoMode, 1);
    vo_mode = Prefs::GetInt(keys::kVoMode);
    LocalDataManager* manager = LocalDataManager::instance.get();
    // With no manager or no data pack both class-wide sets are cleared, so nothing from an earlier
    // pack stays in use.
    DataPack* pack = manager ? manager->dataPack.get() : nullptr;
    if (!pack) {
        currDescSet = nullptr;
        currTitleSet = nullptr;
        Log::Info("DataPack is null:  ");
        return;
    }
    // A set counts only when its availability flag is on; otherwise an empty reference is taken,
    // whatever the object field holds.
    currDescSet = pack->dPackAvailable ? pack->dPackObj : platform::Ref<VOPack>();
    currTitleSet = pack->tPackAvailable ? pack->tPackObj : platform::Ref<VOPack>();
}

void mainLangLib::SetDesc(const std::shared_ptr<platform::Sprite>& sLv) {
    if (lv) lv->sprite = sLv;
}

void mainLangLib::CheckPackSets(const std::string& language) {
    LocalDataManager* manager = LocalDataManager::instance.get();
    DataPack* pack = manager ? manager->dataPack.get() : nullptr;
    if (!pack) return;
    const int mode = Prefs::GetInt(keys::kVoMode, 1);
    // An unoffered mode is only logged and changes nothing. An empty map gives no message.
    if (!pack->audioSetMap.empty() && !pack->audioSetMap.count(static_cast<AudioSetMode>(mode)))
        Log::Info("checkVOSet: " + language + " offers no voice-over set " + std::to_string(mode) +
                  ", the pack's own sets stay");
    // A set the pack names whose instance is gone (destroyed with a scene or by hand) is made
    // again, so the viewer does not lose its read-out for the rest of the run.
    const bool titleGone = pack->titleVOPack && !(pack->tPackAvailable && pack->tPackObj);
    const bool descGone = pack->descVOPack && !(pack->dPackAvailable && pack->dPackObj);
    // A pack that names no set of a kind is not missing one. If it names both and only the title
    // instance is gone, the whole pack is still disposed and instanced again.
    if (titleGone || descGone) {
        Log::Warning("checkVOSet: the voice-over sets of " + language + " are made again");
        pack->Dispose(true);
        pack->InstancingPack();
    }
    // The pack's references may have just been replaced, so the class-wide ones are read again
    // before the language check below uses them.
    GetVOSet();
    // A pack of another language standing in (the built-in English one) reads its own voice.
    if (currDescSet && currDescSet->lang != language)
        Log::Info("checkVOSet: no description voice-over of " + language + ", reading " + currDescSet->lang);
}

// The code is taken by value because the routine goes on after its caller has returned, when a
// reference could dangle.
platform::Routine mainLangLib::checkVOSet(std::string language) {
    // The code becomes part of a path.
    if (!TesselKit::IsLanguageCode(language)) co_return;
    CheckPackSets(language);
    const std::filesystem::path file =
        std::filesystem::path(TesselKit::Config::STREAMING_PATH()) / "language/bundles/OSX/dino_lang" / ("lang_" + language);
    // The error_code form does not throw; a path that cannot be examined is treated like a bundle
    // that does not exist.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) co_return;
    // The component can be destroyed while the bundle loads, so this reference is tested first
    // after the wait.
    platform::Ref<mainLangLib> self(this);
    auto request = platform::WebRequest::GetAssetBundle("file://" + file.string());
    co_await request->Send();
    if (!self || !request->succeeded()) co_return;
    auto bundle = std::dynamic_pointer_cast<platform::AssetBundle>(request->assetBundle());
    if (!bundle) co_return;
    if (bundle->Contains("vo_desc_" + language) && currDescSet) platform::Destroy(&currDescSet->gameObject());
    bundle->Unload(false);
}
