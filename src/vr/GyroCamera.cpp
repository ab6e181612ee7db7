/*
 * Sets the camera's rotation anew from the gyroscope attitude in each Update, then turns it back
 * by a stored yaw. Start keeps the scene's initial heading, ApplyGyroRotation records the raw
 * heading, and CalibrateYAngle stores their difference for ApplyCalibration to remove.
 */
#include "vr/GyroCamera.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/gyro/Gyroscope.h"

void GyroCamera::Describe(platform::TypeInfo<GyroCamera>& t) {
    t.Field("initialYAngle", &GyroCamera::initialYAngle)
        .Field("appliedGyroYAngle", &GyroCamera::appliedGyroYAngle)
        .Field("calibrationYAngle", &GyroCamera::calibrationYAngle)
        .Method("CalibrateYAngle", &GyroCamera::CalibrateYAngle)
        .Method("ApplyGyroRotation", &GyroCamera::ApplyGyroRotation)
        .Method("ApplyCalibration", &GyroCamera::ApplyCalibration);
}

void GyroCamera::Start() {
    if (platform::Gyroscope::IsSupported() && !platform::Gyroscope::enabled()) platform::Gyroscope::SetEnabled(true);
    platform::Time::SetTargetFrameRate(60);
    initialYAngle = transform().eulerAngles().y;
}

void GyroCamera::Update() {
    // Without a gyroscope the attitude is the identity, which would point the camera at the floor.
    if (!platform::Gyroscope::IsSupported()) return;
    ApplyGyroRotation();
    ApplyCalibration();
}

void GyroCamera::ApplyGyroRotation() {
    transform().SetRotation(platform::Gyroscope::attitude());
    transform().Rotate(platform::Vector3(0, 0, 180), platform::Space::Self);
    transform().Rotate(platform::Vector3(90, 0, 0), platform::Space::World);
    // Read before ApplyCalibration turns the camera, so the value stays the raw heading that
    // CalibrateYAngle needs.
    appliedGyroYAngle = transform().eulerAngles().y;
}

void GyroCamera::ApplyCalibration() {
    transform().Rotate(platform::Vector3(0, 1, 0), -calibrationYAngle, platform::Space::World);
}

// With an initial heading of 90 and a raw one of 130 this stores 40, and ApplyCalibration turns
// 130 back to 90.
void GyroCamera::CalibrateYAngle() { calibrationYAngle = appliedGyroYAngle - initialYAngle; }
