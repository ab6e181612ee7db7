/*
 * Remembers a scene object's local pose and puts it back on demand. The constructor takes the
 * snapshot once, and RstTransform and SetActive(false) write it back. The object is held by
 * reference and looked up on each call, so an entry whose object is missing does nothing.
 */
#include "content/DinoEntry.h"

#include "platform/core/Transform.h"

namespace TesselKit::Assets {

DinoEntry::DinoEntry(platform::SceneObject* obj) : dinoObj(obj) {
    if (!obj) return;
    const platform::Transform& t = obj->transform();
    rotation = t.localEulerAngles();
    position = t.localPosition();
    scale = t.localScale();
    isEdu = obj->CompareTag("edu");
}

void DinoEntry::SetActive(bool value) {
    platform::SceneObject* obj = dinoObj.get();
    if (!obj) return;
    // Restored before hiding, so that the object has its recorded pose when it is next shown.
    if (!value) RstTransform();
    obj->SetActive(value);
}

void DinoEntry::RstTransform() {
    platform::SceneObject* obj = dinoObj.get();
    if (!obj) return;
    platform::Transform& t = obj->transform();
    t.SetLocalPosition(position);
    t.SetLocalEulerAngles(rotation);
    t.SetLocalScale(scale);
}

void DinoEntry::Describe(platform::TypeInfo<DinoEntry>& t) {
    t.Field("dinoObj", &DinoEntry::dinoObj)
        .Field("isEdu", &DinoEntry::isEdu)
        .Field("rotation", &DinoEntry::rotation)
        .Field("position", &DinoEntry::position)
        .Field("scale", &DinoEntry::scale);
}

}  // namespace TesselKit::Assets
