/*
 * Checks web addresses, records them and optionally launches them, and passes a quit request on to
 * the engine. An accepted address goes to the log, then into one process-wide list, and reaches
 * ChildProcesses only if the setting allows it, so the list also holds addresses whose launch was
 * off or failed.
 */
#include "platform/device/Application.h"

#include "platform/core/Engine.h"
#include "platform/device/ChildProcesses.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

#ifndef KESTREL_VERSION
#error "the build defines KESTREL_VERSION"
#endif

constexpr std::size_t kMaxUrlBytes = 8192;

std::vector<std::string>& Opened() {
    static std::vector<std::string> urls;
    return urls;
}

}  // namespace

std::string Application::version() { return Settings::Get("app.version", KESTREL_VERSION); }

bool Application::IsOpenableUrl(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlBytes) return false;
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!http) return false;
    // Taken as unsigned, UTF-8 bytes from 0x80 up pass; as negative chars they would count as <=
    // 0x20.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const std::size_t hostStart = url.find("//") + 2;
    return hostStart < url.size() && url[hostStart] != '/';
}

void Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("Not opening \"" + url + "\": only http and https addresses are opened");
        return;
    }
    Log::Info("Open URL " + url);
    Opened().push_back(url);
    std::string why;
    if (Settings::GetBool("app.open_urls", false) && !ChildProcesses::Start({"xdg-open", url}, &why))
        Log::Error("Cannot open URL " + url + ": " + why);
}

const std::vector<std::string>& Application::openedUrls() { return Opened(); }

void Application::ClearOpenedUrls() { Opened().clear(); }

void Application::Quit() {
    Log::Info("Application quit");
    if (Engine::HasCurrent()) Engine::Current().quitRequested = true;
}

}  // namespace platform
