/*
 * Forwards a change of state to the scene object; Toggle goes through the virtual IsActive and
 * SetActive, so overrides take part.
 */
#include "foundation/TKGameObject.h"

#include "platform/core/SceneObject.h"

namespace TesselKit {

void TKGameObject::Describe(platform::TypeInfo<TKGameObject>& t) {
    t.Field("isActive", &TKGameObject::isActive)
        .Method("Toggle", &TKGameObject::Toggle)
        .Method("SetActive", static_cast<void (TKGameObject::*)(bool)>(&TKGameObject::SetActive));
}

void TKGameObject::Toggle() { SetActive(!IsActive()); }

void TKGameObject::SetActive(bool value) {
    // Leaves isActive itself unchanged.
    if (value != isActive) gameObject().SetActive(value);
}

}  // namespace TesselKit
