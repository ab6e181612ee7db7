#pragma once
// The XR subsystem: which stereo device is loaded and whether stereo output is on.
// The desktop has no headset runtime; a "device" is a name from the settings and the stereo
// view (StereoView) draws for it. `xr.stereoDevice` names the stereo device (default "vuforia"),
// `xr.emptyDevice` the empty one (default "none"), which is loaded at start.
//
//   platform::XRSettings::LoadDeviceByName("vuforia");
//   platform::XRSettings::SetEnabled(true);   // reads back true: a stereo device is loaded
#include <string>
#include <vector>

namespace platform {

class XRSettings {
public:
    // The names LoadDeviceByName accepts: the empty device first, then the stereo device.
    static std::vector<std::string> SupportedDevices();
    static std::string StereoDeviceName();
    static std::string EmptyDeviceName();

    // Loads a device by name at once. An unknown name logs a warning and changes nothing.
    // Loading the empty device also turns stereo output off.
    static bool LoadDeviceByName(const std::string& name);
    static const std::string& loadedDeviceName();

    // Turning on only takes with a stereo device loaded; the flag reads back what took.
    static void SetEnabled(bool enabled);
    static bool enabled();

    // Stereo output is on: enabled with a stereo device loaded.
    static bool isDeviceActive();

    // Back to the start state (the empty device, disabled); the engine does it at shut-down.
    static void Reset();
};

}  // namespace platform
