/*
 * Fills the video controller's three download hooks with calls to DownloadController, so that
 * checking, starting and stopping a file reach that service.
 */
#include "content/VideoDownloadHook.h"

#include "content/DownloadController.h"
#include "ui/VideoController.h"

namespace TesselKit {

void ConnectVideoDownloads() {
    // Held by reference, since the assignments must land in the controller's own hooks, not in a
    // copy.
    VideoController::Downloads& d = VideoController::downloads();
    d.check = [](const std::string& fileName) { return DownloadController::CheckStreamingAsset(fileName); };
    d.start = [](const std::string& url, const std::string& fileName, MonoSingleton<VideoController>::Callback finished,
                 MonoSingleton<VideoController>::Callback failed) {
        DownloadController::StartDownload(url, fileName, std::move(finished), std::move(failed));
    };
    d.stop = [](const std::string& fileName) { DownloadController::StopDownload(fileName); };
}

}  // namespace TesselKit
