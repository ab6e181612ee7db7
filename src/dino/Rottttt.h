#pragma once
// Touch manipulation of the selected dinosaur in the card scene and in the library viewer: one
// finger turns it about its own vertical axis, two fingers scale it within the configured limits
// (a twist turns it about the world's vertical axis, moving both fingers moves it), the mouse
// wheel scales it in a window. In the library it slides the swipe bar out of the way while the
// dinosaur is enlarged. A gesture that starts over an interface element is left alone.
#include "dino/btn_comparison.h"
#include "library/SwipeControl.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vector2.h"

class Rottttt : public platform::Component {
public:
    static void Describe(platform::TypeInfo<Rottttt>& t);

    // Turned and scaled; its own object when unset.
    platform::Ref<platform::Transform> objRotate;
    bool zmble = true;
    platform::Ref<btn_comparison> bCom;
    // The library's swipe control, moved down out of view while the dinosaur is enlarged.
    platform::Ref<SwipeControl> slider;
    float rotationRate = 1;
    bool libs = false, arvr = false, rt_zm = false, animSldr = false;
    // Two-finger twist and move (off: two fingers only scale).
    bool twist = true;
    bool pan = true;

    // New uniform scale after a pinch from `previous` to `current` finger distance.
    static float PinchScale(float scale, float previousDistance, float currentDistance);
    // Change in degrees of the direction from finger a to finger b, in (-180, 180].
    static float TwistAngle(platform::Vector2 aBefore, platform::Vector2 bBefore, platform::Vector2 a, platform::Vector2 b);

    void Start() override;
    void Update() override;

private:
    platform::Transform* Target();
    void TwoFingers();
    void Wheel();
    void SlideBar();
    void ApplyScale(float scale);
    bool startedOverUi_ = false;
};
