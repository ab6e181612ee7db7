#pragma once
// Tap toggle on a model: a short tap switches its controller between "anim1" and idle.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainAnimatr : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainAnimatr>& t);

    platform::Ref<platform::Animator> anim;
    bool pijit = false;  // pressed

    void balikIdle();

    void OnPress() override;
    void OnDragOff() override;
    void OnRelease() override;
};
