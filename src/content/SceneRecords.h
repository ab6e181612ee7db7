#pragma once
// Small records kept in the fields of scene components (saved with the scene, not read from files).
#include <string>

#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

// One language's object of a per-language visibility switch.
struct LangObjEntry {
    std::string lang;  // language code
    platform::Ref<platform::SceneObject> obj;

    static void Describe(platform::TypeInfo<LangObjEntry>& t) {
        t.Field("lang", &LangObjEntry::lang).Field("obj", &LangObjEntry::obj);
    }
};

// The pressed and released look of one voice-over mode button.
struct BtnVO {
    platform::Ref<platform::SceneObject> btnOn;
    platform::Ref<platform::SceneObject> btnOff;

    static void Describe(platform::TypeInfo<BtnVO>& t) {
        t.Field("btnOn", &BtnVO::btnOn).Field("btnOff", &BtnVO::btnOff);
    }
};
