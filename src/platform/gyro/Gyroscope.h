#pragma once
// The device gyroscope: its attitude as a quaternion in the device's frame (identity: lying
// flat, screen up), as phones report it. One backend serves the whole run:
//   "sensor"  an SDL gyroscope sensor, its rates integrated into an attitude;
//   "mouse"   a window without a sensor: dragging with the left button and the arrow keys turn it;
//   "script"  headless runs and tests: the attitude is what the `gyro` script step sets (at first
//             upright, looking ahead);
//   "none"    no gyroscope (IsSupported() is false).
//
//   platform::Gyroscope::Install(engine, platform::Gyroscope::KindFromName("script"));
//   if (platform::Gyroscope::IsSupported()) platform::Gyroscope::SetEnabled(true);
//   camera->SetRotation(platform::Gyroscope::attitude());
#include <memory>
#include <string>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class Engine;

enum class GyroDeviceKind { Auto = 0, Sensor = 1, Mouse = 2, Script = 3, None = 4 };

class GyroBackend {
public:
    virtual ~GyroBackend() = default;
    virtual std::string name() const = 0;
    virtual bool available() const = 0;
    virtual void SetEnabled(bool /*on*/) {}
    // Once a frame while enabled, after input was gathered.
    virtual void Update(Engine& /*engine*/, float /*unscaledDeltaTime*/) {}
    virtual Quaternion attitude() const = 0;
    // Degrees per second about the device's axes, as last measured.
    virtual Vector3 rotationRate() const { return {}; }
    // Puts the attitude where a script (or a re-centring) wants it.
    virtual void SetAttitude(const Quaternion& /*q*/) {}
};

class Gyroscope {
public:
    // Whether the device has a gyroscope.
    static bool IsSupported();
    static bool enabled();
    // Ignored without a gyroscope.
    static void SetEnabled(bool on);
    // The last attitude; identity while disabled or without a gyroscope.
    static Quaternion attitude();
    static Vector3 rotationRate();
    // Sets the backend's attitude (the `gyro` step); false without a gyroscope.
    static bool SetAttitude(const Quaternion& q);
    // The device attitude that makes a gyroscope camera (see docs/platform/gyro.md) look along the
    // view rotation `view` (Euler pitch, yaw, roll in the engine's convention).
    static Quaternion AttitudeForView(const Quaternion& view);
    // The view rotation a device attitude gives: the inverse of AttitudeForView.
    static Quaternion ViewForAttitude(const Quaternion& attitude);

    // Chooses and installs the backend for this engine (replacing one installed before). Auto: a
    // sensor when SDL has one and `windowed`, else the mouse when windowed, else the script.
    static void Install(Engine& engine, GyroDeviceKind kind, bool windowed = false);
    static void Install(Engine& engine, std::unique_ptr<GyroBackend> backend);
    // Drops the backend (also done when the engine shuts down).
    static void Uninstall();
    static std::string backendName();

    // "auto", "sensor", "mouse", "script", "none"; Auto for anything else (ok set false).
    static GyroDeviceKind KindFromName(const std::string& name, bool* ok = nullptr);
    // Registers the `gyro` script step (done by Install too).
    static void RegisterScriptStep();
};

// The backends, for Install and tests.
std::unique_ptr<GyroBackend> MakeScriptGyro();
std::unique_ptr<GyroBackend> MakeMouseGyro();
std::unique_ptr<GyroBackend> MakeNoGyro();
// Null when SDL finds no gyroscope sensor.
std::unique_ptr<GyroBackend> MakeSensorGyro();

}  // namespace platform
