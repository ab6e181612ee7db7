#include "dino/RotationControl.h"

#include "foundation/GeneralFunction.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

void RotationControl::Describe(platform::TypeInfo<RotationControl>& t) {
    t.Field("rotationSpeed", &RotationControl::rotationSpeed);
}

void RotationControl::Update() {
    if (platform::Input::touchCount() != 1) return;
    const platform::Touch touch = platform::Input::GetTouch(0);
    if (touch.tapCount != 1 || touch.phase != platform::TouchPhase::Moved || TesselKit::GeneralFunction::IsPointerOverUIObject()) return;
    transform().Rotate(platform::Vector3(0, -(touch.deltaPosition.x * rotationSpeed), 0), platform::Space::Self);
}
