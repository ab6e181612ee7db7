/*
 * Adjusts its own local scale while there are exactly two touches, by the change in their measure
 * times zoomSpeed, and holds each axis within minSize and maxSize.
 */
#include "dino/ZoomControl.h"

#include <algorithm>

#include "dino/PinchMeasure.h"
#include "foundation/GeneralFunction.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using platform::Vector3;

void ZoomControl::Describe(platform::TypeInfo<ZoomControl>& t) {
    t.Field("zoomSpeed", &ZoomControl::zoomSpeed).Field("minSize", &ZoomControl::minSize).Field("maxSize", &ZoomControl::maxSize);
}

void ZoomControl::Update() {
    if (platform::Input::touchCount() != 2 || TesselKit::GeneralFunction::IsPointerOverUIObject()) return;
    const platform::Touch a = platform::Input::GetTouch(0), b = platform::Input::GetTouch(1);
    const float change = PinchMeasure::Previous(a, b) - PinchMeasure::Current(a, b);
    // At the default speed, measures of 100 before and 140 now give a change of -40 and add 0.1 to
    // each axis.
    const Vector3 s = transform().localScale() - Vector3(change, change, change) * zoomSpeed;
    transform().SetLocalScale(Vector3(std::clamp(s.x, minSize, maxSize), std::clamp(s.y, minSize, maxSize), std::clamp(s.z, minSize, maxSize)));
}
