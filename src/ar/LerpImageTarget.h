#pragma once
// Smooths a card object's pose every frame (after all updates): the pose moves from the last
// smoothed pose towards the tracker's by spherical interpolation. The first frame after a loss
// takes the tracker's pose as it is.
#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class LerpImageTarget : public platform::Component {
public:
    static void Describe(platform::TypeInfo<LerpImageTarget>& t);

    bool isActive = false;
    platform::Vector3 _newPosition, _lastPosition;
    platform::Quaternion _newRotation = platform::Quaternion::identity;
    platform::Quaternion _lastRotation = platform::Quaternion::identity;
    float _positionSmoothing = 0.8f;
    float _rotationSmoothing = 0.3f;

    void Start() override;
    void LateUpdate() override;
};
