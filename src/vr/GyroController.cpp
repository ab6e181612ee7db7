/*
 * Drives two transforms from the gyroscope: _camObject takes the attitude less the calibrated yaw
 * at once, and the controller's own transform eases towards it. Activate switches the sensor on,
 * attaches the controller under _gyroParent and starts CalibrateAngle; Update then works only
 * while gyroEnabled is set. StartReset repeats the activation a frame later, and Deactivate hands
 * the camera back to _defaultParent and stops the sensor.
 */
#include "vr/GyroController.h"

#include "platform/core/SceneObject.h"
#include "platform/gyro/Gyroscope.h"

void GyroController::Describe(platform::TypeInfo<GyroController>& t) {
    t.Field("_camObject", &GyroController::_camObject)
        .Field("_defaultParent", &GyroController::_defaultParent)
        .Field("_gyroParent", &GyroController::_gyroParent)
        .Field("gyroEnabled", &GyroController::gyroEnabled)
        .Field("gyro", &GyroController::gyro)
        .Field("_initialYAngle", &GyroController::_initialYAngle)
        .Field("_appliedGyroYAngle", &GyroController::_appliedGyroYAngle)
        .Field("_calibrationYAngle", &GyroController::_calibrationYAngle)
        .Field("_smoothing", &GyroController::_smoothing)
        .Field("_tempSmoothing", &GyroController::_tempSmoothing)
        .Method("Activate", &GyroController::Activate)
        .Method("Deactivate", &GyroController::Deactivate)
        .Method("StartReset", &GyroController::StartReset)
        .Method("ApplyGyroRotation", &GyroController::ApplyGyroRotation)
        .Method("ApplyCalibration", &GyroController::ApplyCalibration);
}

void GyroController::Start() { Activate(); }

bool GyroController::EnableGyro() {
    if (!platform::Gyroscope::IsSupported()) return false;
    platform::Gyroscope::SetEnabled(true);
    gyro = true;
    if (_gyroParent) _gyroParent->SetRotation(platform::Quaternion::identity);
    return true;
}

void GyroController::Activate() {
    gyroEnabled = EnableGyro();
    if (gyroEnabled && _gyroParent) {
        if (_camObject) _gyroParent->SetPosition(_camObject->position());
        transform().SetParent(_gyroParent.get());
    }
    StartRoutine(CalibrateAngle());
}

platform::Routine GyroController::CalibrateAngle() {
    _tempSmoothing = _smoothing;
    // At 1 the Slerp in Update reaches the camera's rotation in one step, so the controller jumps
    // to the new heading instead of drifting there; the saved value returns a frame later.
    _smoothing = 1;
    // If the raw yaw is 50 and _initialYAngle is 0, this stores 50 and ApplyCalibration turns the
    // camera by -50.
    _calibrationYAngle = _appliedGyroYAngle - _initialYAngle;
    co_await platform::NextFrame();
    _smoothing = _tempSmoothing;
}

platform::Routine GyroController::ResetRoutine() {
    co_await platform::NextFrame();
    Activate();
}

void GyroController::StartReset() { StartRoutine(ResetRoutine()); }

void GyroController::Update() {
    if (!gyroEnabled || !_camObject) return;
    ApplyGyroRotation();
    ApplyCalibration();
    // At the default 0.01 each Update closes one hundredth of the remaining angle.
    transform().SetRotation(platform::Quaternion::Slerp(transform().rotation(), _camObject->rotation(), _smoothing));
}

void GyroController::ApplyGyroRotation() {
    if (!_camObject) return;
    _camObject->SetRotation(platform::Gyroscope::attitude());
    _camObject->Rotate(platform::Vector3(0, 0, 180), platform::Space::Self);
    _camObject->Rotate(platform::Vector3(90, 180, 180), platform::Space::World);
    // Taken before the calibration is subtracted; otherwise the next CalibrateAngle would measure
    // an already corrected yaw.
    _appliedGyroYAngle = _camObject->eulerAngles().y;
}

void GyroController::ApplyCalibration() {
    if (!_camObject) return;
    _camObject->Rotate(platform::Vector3(0, 1, 0), -_calibrationYAngle, platform::Space::World);
}

void GyroController::Deactivate() {
    gyroEnabled = false;
    if (_camObject) {
        _camObject->SetParent(_defaultParent.get(), false);
        _camObject->SetLocalPosition(platform::Vector3::zero);
        _camObject->SetLocalRotation(platform::Quaternion::identity);
    }
    // EnableGyro sets gyro, so a controller whose EnableGyro failed leaves the sensor alone.
    if (gyro) platform::Gyroscope::SetEnabled(false);
    gyro = false;
}
