/*
 * Keeps the process-wide XR state, a loaded device name and an enabled flag, in one lazily made
 * static. The device names are read from the settings at each call. Load a stereo device before
 * enabling: SetEnabled stores false while the empty device is loaded.
 */
#include "platform/xr/XRSettings.h"

#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

struct XrState {
    std::string device;  // empty until first asked: then the empty device
    bool enabled = false;
};

XrState& State() {
    static XrState s;
    return s;
}

}  // namespace

std::string XRSettings::StereoDeviceName() { return Settings::Get("xr.stereoDevice", "vuforia"); }

std::string XRSettings::EmptyDeviceName() { return Settings::Get("xr.emptyDevice", "none"); }

std::vector<std::string> XRSettings::SupportedDevices() { return {EmptyDeviceName(), StereoDeviceName()}; }

bool XRSettings::LoadDeviceByName(const std::string& name) {
    const std::string empty = EmptyDeviceName();
    if (name != empty && name != StereoDeviceName()) {
        Log::Warning("XR device not supported: \"" + name + "\" (known: \"" + empty + "\", \"" + StereoDeviceName() + "\")");
        return false;
    }
    auto& s = State();
    s.device = name;
    // Loading the stereo device leaves the flag as it was; only the empty device clears it.
    if (name == empty) s.enabled = false;
    return true;
}

const std::string& XRSettings::loadedDeviceName() {
    auto& s = State();
    // The returned reference is to the shared state, so a later load or Reset changes what it
    // reads.
    if (s.device.empty()) s.device = EmptyDeviceName();
    return s.device;
}

void XRSettings::SetEnabled(bool enabled) {
    State().enabled = enabled && loadedDeviceName() != EmptyDeviceName();
}

bool XRSettings::enabled() { return State().enabled; }

bool XRSettings::isDeviceActive() { return enabled() && loadedDeviceName() != EmptyDeviceName(); }

void XRSettings::Reset() { State() = XrState{}; }

}  // namespace platform
