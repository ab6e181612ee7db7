#pragma once
// Owns the switch between the hand-held AR view, the headset AR view and the VR view: loads the
// XR subsystem's stereo device (or the empty one) and marks the short tracker switch during which
// scene loads wait (SceneLoader reads switchTracker). One instance, kept across scene loads.
//
//   mainXRSettings::instance->SwitchXRSettings(XRMode::VR);
#include <functional>
#include <string>

#include "ar/XRMode.h"
#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Reflection.h"

class mainXRSettings : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainXRSettings>& t);

    static inline platform::Ref<mainXRSettings> instance;
    // The running tracker switch; empty while none is pending.
    static inline platform::RoutineHandle switchTracker;
    static bool isSwitching() { return static_cast<bool>(switchTracker); }

    bool isPositional = true;
    // Device names: settings xr.stereoDevice and xr.emptyDevice.
    const std::string vuforiaVR;
    const std::string defaultAR;

    mainXRSettings();

    // Starts the switch routine and returns at once.
    void SwitchXRSettings(XRMode mode);
    void XREnabled(bool isEnabled);
    void ResetVR();

    void Awake() override;
    void OnDestroy() override;

    // Read back for dumps: the XR subsystem's device and enabled flag, the headset flag.
    std::string loadedDevice() const;
    bool xrEnabled() const;
    bool onARVR() const;
    bool trackerSwitching() const { return isSwitching(); }

private:
    // The read-back values are shown in dumps; a scene cannot set them.
    template <class V>
    void ReadBack(const V&) {
        throw platform::FieldError("is read back from the XR state and cannot be set");
    }
    platform::Routine SwitcherXRSettings(XRMode mode);
    platform::Routine InitializeDeviceTracker(std::function<void()> callback);
    void SetPositional(bool value);
    void SetARMode() { SetPositional(true); }
    void SetVRMode() { SetPositional(false); }
};
