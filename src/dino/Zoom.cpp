/*
 * Compares the two touches' previous and current measures each frame and subtracts the scaled
 * difference from the local scale of objRotate, or of its own object when none is set.
 */
#include "dino/Zoom.h"

#include <algorithm>

#include "dino/PinchMeasure.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using platform::Vector3;

void Zoom::Describe(platform::TypeInfo<Zoom>& t) {
    t.Field("objRotate", &Zoom::objRotate).Field("minScl", &Zoom::minScl).Field("maxScl", &Zoom::maxScl);
}

void Zoom::Update() {
    if (platform::Input::touchCount() != 2) return;
    platform::Transform* target = objRotate ? objRotate.get() : &transform();
    const platform::Touch a = platform::Input::GetTouch(0), b = platform::Input::GetTouch(1);
    const float change = PinchMeasure::Previous(a, b) - PinchMeasure::Current(a, b);
    // Measures of 100 before and 120 now give a change of -20, so each axis grows by 0.2.
    const Vector3 s = target->localScale() - Vector3(change, change, change) * 0.01f;
    // std::clamp requires minScl to be no greater than maxScl.
    target->SetLocalScale(Vector3(std::clamp(s.x, minScl, maxScl), std::clamp(s.y, minScl, maxScl), std::clamp(s.z, minScl, maxScl)));
}
