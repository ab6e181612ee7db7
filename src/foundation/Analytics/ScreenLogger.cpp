/*
 * Uses the component's scene type as an index into SceneIdentifier::scenes and reports the name
 * found there, so the enum and that array must keep the same order.
 */
#include "foundation/Analytics/ScreenLogger.h"

#include "foundation/Analytics/GoogleAnalytics.h"
#include "foundation/Analytics/SceneIdentifier.h"
#include "platform/log/Log.h"

namespace TesselKit::Analytics {

void ScreenLogger::Describe(platform::TypeInfo<ScreenLogger>& t) { t.Field("type", &ScreenLogger::type); }

void ScreenLogger::Start() {
    const auto index = static_cast<std::int64_t>(type);
    // The enum can hold any 32-bit number; 4, for instance, equals the array's size and would read
    // past its end.
    if (index < 0 || index >= static_cast<std::int64_t>(SceneIdentifier::scenes.size())) {
        platform::Log::Error("ScreenLogger on " + gameObject().Path() + ": scene type " + std::to_string(index) +
                             " is not 0 to 3; nothing is reported");
        return;
    }
    GoogleAnalytics::SetScreen(SceneIdentifier::scenes[index]);
}

}  // namespace TesselKit::Analytics
