#pragma once
// The gyroscope camera rig: the camera follows the device's attitude, less a yaw calibrated when
// the rig is activated, and the controller's own transform follows the camera smoothly (things
// under it, such as a menu, trail the view).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

class GyroController : public platform::Component {
public:
    static void Describe(platform::TypeInfo<GyroController>& t);

    platform::Ref<platform::Transform> _camObject;
    platform::Ref<platform::Transform> _defaultParent;
    platform::Ref<platform::Transform> _gyroParent;
    bool gyroEnabled = false;
    // Whether this controller switched the device gyroscope on.
    bool gyro = false;
    float _initialYAngle = 0;
    float _appliedGyroYAngle = 0;
    float _calibrationYAngle = 0;
    float _smoothing = 0.01f;
    float _tempSmoothing = 0;

    bool GyroEnabled() const { return gyroEnabled; }

    void Start() override;
    void Update() override;

    void Activate();
    void Deactivate();
    platform::Routine CalibrateAngle();
    // Waits one frame, then activates again (the scene's re-centring entry).
    platform::Routine ResetRoutine();
    void StartReset();
    bool EnableGyro();
    void ApplyGyroRotation();
    void ApplyCalibration();
};
