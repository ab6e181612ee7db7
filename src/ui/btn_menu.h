#pragma once
// The main menu button, a collider button: opens the menu panel (its blur clearing in) or closes
// it (blur back, the panel hidden 0.2 s later). The two animation flags are shared by every
// menu button of the run.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Material;
}

class btn_menu : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_menu>& t);

    static inline bool animate1 = false;  // opening
    static inline bool animate2 = false;  // closing

    platform::Ref<platform::Transform> menu;
    platform::Ref<platform::SceneObject> gIns;
    platform::Ref<platform::SceneObject> gLang;
    bool prsd = false;

    void Start() override;
    void Update() override;
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;

    void animBtn();
    // The delayed hide of the panel.
    void hideMenu();

private:
    platform::SceneObject* FirstChild() const;
    platform::Material* BlurMaterial() const;
};
