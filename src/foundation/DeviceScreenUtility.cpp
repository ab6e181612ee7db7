/*
 * Measures the width-to-height ratio once in Start, logs it and passes the resulting flag to the
 * OnNotchUsed listeners.
 */
#include "foundation/DeviceScreenUtility.h"

#include <cstdio>
#include <string>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"

namespace {

// Seven significant digits, trailing zeros dropped: 1.777778, 2.
std::string FormatRatio(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

}  // namespace

void DeviceScreenUtility::Describe(platform::TypeInfo<DeviceScreenUtility>& t) {
    t.Field("OnNotchUsed", &DeviceScreenUtility::OnNotchUsed);
}

float DeviceScreenUtility::AspectRatio() {
    if (platform::Camera* camera = platform::Camera::main()) return camera->aspect();
    // Both sides are cast first so that the division keeps its fraction: 1920 by 1080 gives about
    // 1.78.
    return static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
}

void DeviceScreenUtility::Start() {
    const float ratio = AspectRatio();
    // The limit itself is not wide: exactly 2 gives false, 2400 by 1080 (about 2.22) gives true.
    const bool wide = ratio > 2;
    platform::Log::Info("Aspect ratio " + FormatRatio(ratio) + " " + (wide ? "True" : "False"));
    OnNotchUsed.Invoke(wide);
}
