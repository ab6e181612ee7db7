#include "platform/capture/Share.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

extern char** environ;

namespace platform {
namespace {

std::vector<ShareRequest>& Shared() {
    static std::vector<ShareRequest> shared;
    return shared;
}

void Open(const std::string& file) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(file.c_str()), nullptr};
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Error("Cannot share " + file + ": xdg-open did not start");
        return;
    }
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

bool Share::ShareFile(const ShareRequest& request) {
    std::error_code ec;
    if (request.file.empty() || request.file.front() != '/' || !std::filesystem::is_regular_file(request.file, ec)) {
        Log::Error("Cannot share \"" + request.file + "\": no such file");
        return false;
    }
    Log::Info("Share " + request.file);
    Shared().push_back(request);
    if (Settings::GetBool("share.open", false)) Open(request.file);
    return true;
}

const std::vector<ShareRequest>& Share::shared() { return Shared(); }
void Share::ClearShared() { Shared().clear(); }

}  // namespace platform
