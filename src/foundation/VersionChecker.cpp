/*
 * Logs the application's version string when the component starts.
 */
#include "foundation/VersionChecker.h"

#include "platform/device/Application.h"
#include "platform/log/Log.h"

void VersionChecker::Start() { platform::Log::Info(platform::Application::version()); }
