// The gyroscope at start-up: setting "gyro.device" (auto, sensor, mouse, script, none); auto takes
// an SDL sensor or the mouse in a window and the script in headless runs.
#include <cstdlib>

#include "app/AppModules.h"
#include "platform/core/Engine.h"
#include "platform/folders/Settings.h"
#include "platform/gyro/Gyroscope.h"
#include "platform/log/Log.h"

namespace kestrel {

void SetupGyro(platform::Engine& engine, const RunOptions& options) {
    const std::string name = platform::Settings::Get("gyro.device", "auto");
    bool ok = true;
    const platform::GyroDeviceKind kind = platform::Gyroscope::KindFromName(name, &ok);
    if (!ok) platform::Log::Warning("Unknown gyro.device \"" + name + "\" (auto, sensor, mouse, script or none); using auto");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool windowed = !options.headless && ((display && *display) || (wayland && *wayland));
    platform::Gyroscope::Install(engine, kind, windowed);
}
}  // namespace kestrel
