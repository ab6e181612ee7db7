#include "platform/device/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/core/Engine.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

extern char** environ;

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

// The browser is reaped on a thread of its own: the app never waits for it.
void Launch(const std::string& url) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Error("Cannot open URL " + url + ": xdg-open did not start");
        return;
    }
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

std::string Application::version() { return Settings::Get("app.version", KESTREL_VERSION); }

bool Application::IsOpenableUrl(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlBytes) return false;
    const bool http = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!http) return false;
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
    if (Settings::GetBool("app.open_urls", false)) Launch(url);
}

const std::vector<std::string>& Application::openedUrls() { return Opened(); }

void Application::ClearOpenedUrls() { Opened().clear(); }

void Application::Quit() {
    Log::Info("Application quit");
    if (Engine::HasCurrent()) Engine::Current().quitRequested = true;
}

}  // namespace platform
