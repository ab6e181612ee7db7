#pragma once
// The second analytics facade: accepts its reports and sends nothing. The screens it was given are
// kept in memory only, so that scenes can be checked.
#include <string>
#include <vector>

namespace TesselKit::Analytics {

class GoogleAnalytics {
public:
    static void SendEvent(const std::string& category, const std::string& action, const std::string& identifier);
    static void SendMarkerScannedEvent(const std::string& identifier);
    static void SetScreen(const std::string& identifier);

    static const std::vector<std::string>& screens();
    static void ClearScreens();
};

}  // namespace TesselKit::Analytics
