#pragma once
// Turns, tilts, scales and moves an object by touch: one finger turns it about its own vertical
// axis and tilts it about the world's x axis; two fingers scale it within minScl..maxScl and
// move it with the pointer at its depth.
#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"
#include "platform/math/Vector3.h"

class ObjSclPanCtrlr : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ObjSclPanCtrlr>& t);

    platform::Ref<platform::Camera> cam;
    // Its own object when unset.
    platform::Ref<platform::Transform> objRotate;
    float maxScl = 1, minScl = 1;
    float rotationRate = 1;
    platform::Vector3 screenPoint, offset;

    void Update() override;
};
