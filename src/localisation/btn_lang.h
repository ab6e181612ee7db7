#pragma once
// The button that opens the language panel; the underline moves under the current language.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_lang : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_lang>& t);

    platform::Ref<platform::SceneObject> gLang;
    platform::Ref<platform::SceneObject> Flags;

    void bLang();
};
