#pragma once
// The running app as the platform sees it: its version string, opening web pages, quitting.
#include <string>
#include <vector>

namespace platform {

class Application {
public:
    // Setting "app.version", else the version of this build.
    static std::string version();

    // Writes "Open URL <url>" to the log and keeps the address (openedUrls). Only http and https
    // addresses without blanks or control characters are accepted; others log an error and open
    // nothing. With the setting "app.open_urls" true the address is also handed to xdg-open
    // (as one argument, no shell).
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedUrls();
    static void ClearOpenedUrls();
    static bool IsOpenableUrl(const std::string& url);

    // Asks the running engine to stop after this frame; writes "Application quit" to the log.
    static void Quit();
};

}  // namespace platform
