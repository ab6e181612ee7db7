/*
 * Both event calls drop their arguments, while SetScreen appends to one process-wide list under
 * gMutex, keeping call order and duplicates until ClearScreens empties it.
 */
#include "foundation/Analytics/GoogleAnalytics.h"

#include <mutex>

namespace TesselKit::Analytics {
namespace {

std::mutex gMutex;
// Built on the first call, so the list exists even if another file's static initialiser reports a
// screen.
std::vector<std::string>& Screens() {
    static std::vector<std::string> s;
    return s;
}

}  // namespace

void GoogleAnalytics::SendEvent(const std::string&, const std::string&, const std::string&) {}

void GoogleAnalytics::SendMarkerScannedEvent(const std::string&) {}

void GoogleAnalytics::SetScreen(const std::string& identifier) {
    std::lock_guard lock(gMutex);
    Screens().push_back(identifier);
}

const std::vector<std::string>& GoogleAnalytics::screens() { return Screens(); }

void GoogleAnalytics::ClearScreens() {
    std::lock_guard lock(gMutex);
    Screens().clear();
}

}  // namespace TesselKit::Analytics
