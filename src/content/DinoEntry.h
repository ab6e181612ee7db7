#pragma once
// One dinosaur model of the holo scene with the local pose it had when the entry was made.
#include "platform/core/Reflection.h"
#include "platform/core/MathFields.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Vector3.h"

namespace TesselKit::Assets {

class DinoEntry {
public:
    platform::Ref<platform::SceneObject> dinoObj;
    bool isEdu = false;  // the object carries the tag "edu" (the educational set)
    platform::Vector3 rotation;  // local Euler angles
    platform::Vector3 position;  // local position
    platform::Vector3 scale{1, 1, 1};  // local scale

    DinoEntry() = default;
    // Records the object's local rotation, position and scale and whether it is tagged "edu".
    explicit DinoEntry(platform::SceneObject* obj);

    // Hiding (false) first restores the recorded pose; then shows or hides the object.
    void SetActive(bool value);
    // Restores the recorded local position, Euler angles and scale.
    void RstTransform();

    static void Describe(platform::TypeInfo<DinoEntry>& t);
};

}  // namespace TesselKit::Assets
