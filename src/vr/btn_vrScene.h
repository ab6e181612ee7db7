#pragma once
// A gaze button of the VR menu: a completed gaze asks the menu to load its scene; while the
// dwell runs its highlight rises; the selection clicks.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "vr/vrMenu.h"

class btn_vrScene : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_vrScene>& t);
    static inline const char* kSound = "button_tap";

    platform::Ref<vrMenu> menu;
    std::string scName;
    bool sblmKn = false;

    void Update() override;
    void sebelumkena();
    void kena();
    void gajadikena();
};
