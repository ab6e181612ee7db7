/*
 * Turns an XRMode into device state, a tracker switch and the headset flag. SwitchXRSettings
 * starts a routine that sets the device, waits a frame, then updates isPositional and
 * mainFeatures::onARVR. A change of isPositional starts a second routine, whose handle in
 * switchTracker marks the switch as pending until that routine empties it.
 */
#include "ar/mainXRSettings.h"

#include "ar/mainFeatures.h"
#include "foundation/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/xr/XRSettings.h"

void mainXRSettings::Describe(platform::TypeInfo<mainXRSettings>& t) {
    t.Field("isPositional", &mainXRSettings::isPositional)
        .Property<std::string>("xrDevice", &mainXRSettings::loadedDevice, &mainXRSettings::ReadBack<std::string>)
        .Property<bool>("xrEnabled", &mainXRSettings::xrEnabled, &mainXRSettings::ReadBack<bool>)
        .Property<bool>("onARVR", &mainXRSettings::onARVR, &mainXRSettings::ReadBack<bool>)
        .Property<bool>("switchTracker", &mainXRSettings::trackerSwitching, &mainXRSettings::ReadBack<bool>)
        .Method("ResetVR", &mainXRSettings::ResetVR)
        .Method("SwitchXRSettings", &mainXRSettings::SwitchXRSettings);
}

mainXRSettings::mainXRSettings()
    : vuforiaVR(platform::XRSettings::StereoDeviceName()), defaultAR(platform::XRSettings::EmptyDeviceName()) {}

void mainXRSettings::Awake() {
    instance = this;
    platform::DontDestroyOnLoad(&gameObject());
    // The lambda captures nothing and reads a static handle, so it stays callable after this
    // object is destroyed.
    SceneLoader::isSwitchRunning = [] { return mainXRSettings::isSwitching(); };
}

void mainXRSettings::OnDestroy() {
    // Clears the reference only if it is still this object, so that a newer instance is not lost.
    if (instance.get() == this) instance = nullptr;
}

std::string mainXRSettings::loadedDevice() const { return platform::XRSettings::loadedDeviceName(); }
bool mainXRSettings::xrEnabled() const { return platform::XRSettings::enabled(); }
bool mainXRSettings::onARVR() const { return mainFeatures::onARVR; }

void mainXRSettings::SwitchXRSettings(XRMode mode) { StartRoutine(SwitcherXRSettings(mode)); }

void mainXRSettings::XREnabled(bool isEnabled) {
    platform::XRSettings::LoadDeviceByName(isEnabled ? vuforiaVR : defaultAR);
    platform::XRSettings::SetEnabled(isEnabled);
}

void mainXRSettings::ResetVR() { SetARMode(); }

platform::Routine mainXRSettings::SwitcherXRSettings(XRMode mode) {
    XREnabled(mode != XRMode::AR);
    platform::Log::Warning(platform::XRSettings::enabled() ? "True" : "False");
    co_await platform::NextFrame();
    // AR and NONE ask for positional tracking, VR for none, and ARVR keeps what was set: VR then
    // ARVR leaves isPositional false.
    if (mode != XRMode::ARVR) SetPositional(mode != XRMode::VR);
    mainFeatures::onARVR = mode == XRMode::ARVR;
}

void mainXRSettings::SetPositional(bool value) {
    // isPositional starts as true, so a first switch to AR starts no tracker switch.
    if (value == isPositional) return;
    isPositional = value;
    switchTracker = StartRoutine(InitializeDeviceTracker(nullptr));
}

platform::Routine mainXRSettings::InitializeDeviceTracker(std::function<void()> callback) {
    // The wait also lets SetPositional store the handle before the last line here empties it; the
    // other way round, the switch would stay pending.
    co_await platform::NextFrame();
    co_await platform::NextPhysicsStep();
    if (callback) callback();
    switchTracker = platform::RoutineHandle();
}
