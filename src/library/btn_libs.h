#pragma once
// The library menu of the card scene: a toggle that slides the panel of dinosaur buttons in and
// out, and the buttons that open the library on a dinosaur.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_libs : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_libs>& t);

    bool mncul = false;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Animator> animMenuLib;

    // Opens the library on the dinosaur button `go` (its index among the shown buttons).
    void bLibs(platform::SceneObject* go);
    // Opens the library on index `num` (bound as "bLibsIndex": methods are found by name only).
    void bLibsIndex(int num);
    void geser();
    void geserKah();

    void Start() override;

private:
    void Slide(bool in);
};
