/*
 * Validates a share request, records it in one list shared by the whole process and, if the
 * setting allows, starts xdg-open on the file.
 */
#include "platform/capture/Share.h"

#include <filesystem>

#include "platform/device/ChildProcesses.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

std::vector<ShareRequest>& Shared() {
    static std::vector<ShareRequest> shared;
    return shared;
}

}  // namespace

bool Share::ShareFile(const ShareRequest& request) {
    std::error_code ec;
    // A relative path is refused even when it exists. With ec, a failed lookup counts as no file
    // instead of throwing.
    if (request.file.empty() || request.file.front() != '/' || !std::filesystem::is_regular_file(request.file, ec)) {
        Log::Error("Cannot share \"" + request.file + "\": no such file");
        return false;
    }
    Log::Info("Share " + request.file);
    Shared().push_back(request);
    std::string why;
    // A failed start is only logged; the request stays recorded.
    if (Settings::GetBool("share.open", false) && !ChildProcesses::Start({"xdg-open", request.file}, &why))
        Log::Error("Cannot share " + request.file + ": " + why);
    return true;
}

const std::vector<ShareRequest>& Share::shared() { return Shared(); }
void Share::ClearShared() { Shared().clear(); }

}  // namespace platform
