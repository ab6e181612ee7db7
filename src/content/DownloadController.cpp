/*
 * Runs file downloads and metadata queries as routines on one singleton component. StartDownload
 * lists a download under its file name and starts the Download routine, which sends the request,
 * calls one of the callbacks and removes the entry. StopDownload takes the entry out early and
 * calls neither. Metadata queries are separate: they use no list, and only the handle of the
 * latest is kept. The static methods reach the shared state through Instance().
 */
#include "content/DownloadController.h"

#include <filesystem>

#include "content/BundleReader.h"
#include "content/ContentAddresses.h"
#include "content/ContentPaths.h"
#include "content/MetadataReply.h"
#include "content/SyncText.h"
#include "platform/log/Log.h"
#include "platform/net/WebRequest.h"

namespace TesselKit {

namespace fs = std::filesystem;
using platform::Log;

void DownloadController::Describe(platform::TypeInfo<DownloadController>& t) {
    t.Base<MonoSingleton<DownloadController>>().Method("StopCheckMetadata", &DownloadController::StopCheckMetadata);
}

void DownloadController::SingletonAwake() { InstallAssetBundleReader(); }

void DownloadController::StartDownload(const std::string& URL, const std::string& fileName, Callback finishedCallback,
                                       Callback failedCallback) {
    // Checked first, because the name becomes part of a path on disk. The failed callback runs
    // before StartDownload returns, so callers must be ready for it by then.
    if (!IsPlainFileName(fileName)) {
        Log::Error("DownloadController: the file name " + Printable(fileName) +
                   " is refused; it must be one file name without a path");
        if (failedCallback) failedCallback();
        return;
    }
    DownloadController* self = Instance();
    // The file name is the key, not the address: a second start under a listed name is dropped
    // with a warning, even for another URL, and neither of its callbacks is called.
    if (self->downloadList.count(fileName)) {
        Log::Warning("DownloadController: " + fileName + " is already downloading");
        return;
    }
    auto download = std::make_shared<DownloadableObject>(URL, fileName, std::move(finishedCallback),
                                                         std::move(failedCallback));
    // Listed before the routine starts: a request that fails at once ends it right away.
    self->downloadList[fileName] = download;
    download->SetCoroutine(self->StartRoutine(self->Download(download)));
}

// Taken by value so that the routine shares ownership: the download and its request stay alive
// across the wait even after the entry has left the list.
platform::Routine DownloadController::Download(std::shared_ptr<DownloadableObject> download) {
    const auto& request = download->GetWebRequest();
    co_await request->Send();
    if (!request->succeeded()) {
        Log::Info("DOWNLOAD FAILED. ERROR: " + request->error());
        download->CallFailedCallback();
    } else {
        // The request wrote the file under a temporary name and renamed it into place, replacing
        // an older one only now that the new one is complete.
        CheckStreamingAssetDirectory();
        download->CallFinishedCallback();
    }
    // The entry is still listed while the callback runs, so starting the same name from inside it
    // is turned away as already downloading. Comparing the pointers makes sure that only this
    // download's own entry is erased, not a newer one under the same name.
    if (auto it = downloadList.find(download->GetFileName()); it != downloadList.end() && it->second == download)
        downloadList.erase(it);
}

std::shared_ptr<DownloadableObject> DownloadController::GetDownloadInfo(const std::string& fileName) {
    DownloadController* self = Instance();
    const auto it = self->downloadList.find(fileName);
    // Null for a name that was never started or whose download is over. A caller that keeps the
    // pointer can go on reading the object after the entry is gone.
    return it == self->downloadList.end() ? nullptr : it->second;
}

void DownloadController::StopDownload(const std::string& fileName) {
    DownloadController* self = Instance();
    const auto it = self->downloadList.find(fileName);
    if (it == self->downloadList.end()) return;
    // This copy keeps the download alive after the erase, as the routine and the request are still
    // needed below.
    std::shared_ptr<DownloadableObject> download = it->second;
    self->downloadList.erase(it);
    platform::RoutineHandle routine = download->GetCoroutine();
    // Stopped before the abort, so that Download does not resume with a failed request and call
    // the failed callback.
    self->StopRoutine(routine);
    // Stopping the routine alone would let the transfer finish and save the file.
    download->GetWebRequest()->Abort();
}

bool DownloadController::CheckStreamingAsset(const std::string& fileName) {
    CheckStreamingAssetDirectory();
    const auto path = ContentPaths::DownloadFile(fileName);
    // With an error code the check does not throw: a file that cannot be examined counts as not
    // downloaded, as does a refused name.
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

void DownloadController::CheckStreamingAssetDirectory() {
    const fs::path folder = ContentPaths::DownloadFolder();
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    if (ec) Log::Error("DownloadController: cannot create " + folder.string() + ": " + ec.message());
}

void DownloadController::GetLastModifiedMetadata(const std::string& fileName, MetadataCallback aCallback) {
    Instance()->CheckLastModifiedMetadata(fileName, std::move(aCallback));
}

void DownloadController::CheckLastModifiedMetadata(const std::string& fileName, MetadataCallback aCallback) {
    // Only the latest is tracked; an earlier one runs on.
    getLastModifiedCoroutine = StartRoutine(LastModified(fileName, std::move(aCallback)));
}

void DownloadController::StopCheckLastModifiedMetadata() { Instance()->StopCheckMetadata(); }

// Ends the wait for the latest query only; if that query is still waiting for its reply, its
// callback is not called.
void DownloadController::StopCheckMetadata() { StopRoutine(getLastModifiedCoroutine); }

// The name is taken by value because the routine outlives the caller's string. The callback gets
// an empty string when the request fails, the reply cannot be read or it carries no metadata, so
// callers cannot tell these cases apart.
platform::Routine DownloadController::LastModified(std::string fileName, MetadataCallback aCallback) {
    std::string result;
    {
        auto request = platform::WebRequest::Get(StorageService::MetadataUrl(fileName));
        // The size limit has to be in place before Send, as the reply is read into memory as text.
        request->SetMaxBytes(kMaxMetadataBytes);
        co_await request->Send();
        if (!request->succeeded()) {
            Log::Info("API ERROR: " + request->error());
        } else {
            std::string why;
            auto reply = FromJson<MetadataJSON>(request->text(), &why);
            if (!reply)
                Log::Error("The metadata reply cannot be read: " + why);
            else if (reply->metadata)
                result = reply->metadata->last_modified;
            else
                Log::Info("METADATA NOT AVAILABLE");
        }
    }
    // Called after the block above has closed, so this routine no longer holds the request while
    // the callback runs.
    if (aCallback) aCallback(result);
    co_await platform::NextFrame();
}

}  // namespace TesselKit
