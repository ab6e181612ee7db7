#pragma once
// The simpler gyroscope camera: the camera it sits on follows the device's attitude; the scene
// can make the current heading the starting one with CalibrateYAngle.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class GyroCamera : public platform::Component {
public:
    static void Describe(platform::TypeInfo<GyroCamera>& t);

    float initialYAngle = 0;
    float appliedGyroYAngle = 0;
    float calibrationYAngle = 0;

    void Start() override;
    void Update() override;

    void CalibrateYAngle();
    void ApplyGyroRotation();
    void ApplyCalibration();
};
