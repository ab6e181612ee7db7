/*
 * Hides all direct children, builds a map from language code to entry, then switches on a single
 * object for the stored language.
 */
#include "localisation/LangBasedVisibility.h"

#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

void LangBasedVisibility::Describe(platform::TypeInfo<LangBasedVisibility>& t) {
    t.Field("defaultBtn", &LangBasedVisibility::defaultBtn).Field("objEntries", &LangBasedVisibility::objEntries);
}

void LangBasedVisibility::Start() {
    platform::Transform& self = transform();
    // Runs before the choice is made, because the chosen object may itself be one of these
    // children.
    for (int i = 0; i < self.childCount(); ++i) self.GetChild(i)->gameObject().SetActive(false);
    for (const LangObjEntry& e : objEntries) {
        // Codes must be unique: a repeated one is reported and the first entry kept.
        if (!entryMap.emplace(e.lang, e).second) platform::Log::Error("LangBasedVisibility: language listed twice: " + e.lang);
    }
    const std::string lang = platform::Prefs::GetString(TesselKit::PrefKeys::kLang);
    auto it = entryMap.find(lang);
    // The default button serves only languages without an entry; a listed language whose object is
    // empty shows nothing.
    platform::SceneObject* shown = it != entryMap.end() ? it->second.obj.get() : defaultBtn.get();
    if (shown) shown->SetActive(true);
}
