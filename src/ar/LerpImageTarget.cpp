/*
 * Start seeds the last pose; each LateUpdate then reads the pose written to the transform, blends
 * it with the last one and keeps the result for the next frame.
 */
#include "ar/LerpImageTarget.h"

#include "platform/core/Transform.h"

void LerpImageTarget::Describe(platform::TypeInfo<LerpImageTarget>& t) {
    t.Field("isActive", &LerpImageTarget::isActive)
        .Field("_newPosition", &LerpImageTarget::_newPosition)
        .Field("_lastPosition", &LerpImageTarget::_lastPosition)
        .Field("_newRotation", &LerpImageTarget::_newRotation)
        .Field("_lastRotation", &LerpImageTarget::_lastRotation)
        .Field("_positionSmoothing", &LerpImageTarget::_positionSmoothing)
        .Field("_rotationSmoothing", &LerpImageTarget::_rotationSmoothing);
}

void LerpImageTarget::Start() {
    _lastPosition = transform().position();
    _lastRotation = transform().rotation();
}

void LerpImageTarget::LateUpdate() {
    platform::Transform& tr = transform();
    _newPosition = tr.position();
    _newRotation = tr.rotation();
    if (isActive) {
        // At 0.8 the position covers 80% of the gap, so for a still target 20% remains after one
        // frame and 4% after two.
        tr.SetPosition(platform::Vector3::Slerp(_lastPosition, _newPosition, _positionSmoothing));
        tr.SetRotation(platform::Quaternion::Slerp(_lastRotation, _newRotation, _rotationSmoothing));
    }
    _lastPosition = tr.position();
    _lastRotation = tr.rotation();
    // One unsmoothed frame is enough, since its pose has just become the last pose.
    isActive = true;
}
