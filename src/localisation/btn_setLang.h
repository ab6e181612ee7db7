#pragma once
// On every flag button and on the confirm button of the language panel: a flag marks its
// language (the underline moves under it); confirming a different language stores it, reloads
// the content for it and passes through the loading scene back into the AR scene.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_setLang : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_setLang>& t);

    platform::Ref<platform::SceneObject> lineBawah;
    platform::Ref<platform::SceneObject> _loadingPanel;
    platform::Ref<platform::SceneObject> _selectLanguagePanel;

    static inline std::string nLang;
    static inline std::string nCountry;

    // Puts the underline under this button when it is the current language's.
    void Start() override;
    void vSetLang();

    // Start() of every active flag button under `flags`.
    static void MarkAll(platform::SceneObject& flags);

private:
    platform::Routine restartLang();
    void Underline();
};
