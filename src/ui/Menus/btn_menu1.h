#pragma once
// The animated sub-menu button, a collider button: slides the sub-menu open (closing the fun fact
// and putting the fun-fact button back to its closed picture) or hides it again.
#include "dino/btn_FFact.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_menu1 : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_menu1>& t);

    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::SceneObject> PFFact;
    platform::Ref<btn_FFact> bF;
    bool prsd = false;

    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
};
