#pragma once
// The app's download service: fetches files by address into the download folder (the persistent
// data folder's "Resources"), keeps the running downloads so that they can be looked up, followed
// and cancelled, and asks the metadata service for a file's last-modified time. A self-making
// singleton (template !TesselKit/Prefab/DownloadController) that survives scene loads.
//
//   DownloadController::StartDownload(StorageService::FileUrl("clip.mp4"), "clip.mp4",
//                                     [] { Play(); }, [] { ShowError(); });
//   DownloadController::GetDownloadInfo("clip.mp4")->GetWebRequest()->downloadProgress();
//   DownloadController::StopDownload("clip.mp4");      // no callback, no file
//
// A file name must be one plain name (no path separator, no ".."); others are refused with an
// error line and the failed callback. A failed or cancelled download leaves no file.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "content/DownloadableObject.h"
#include "foundation/MonoSingleton.h"

namespace TesselKit {

class DownloadController : public MonoSingleton<DownloadController> {
public:
    using MetadataCallback = std::function<void(std::string)>;

    static void Describe(platform::TypeInfo<DownloadController>& t);

    static constexpr std::uint64_t kMaxMetadataBytes = 1u << 20;

    // The running downloads by file name.
    std::map<std::string, std::shared_ptr<DownloadableObject>> downloadList;
    // The metadata routine started last.
    platform::RoutineHandle getLastModifiedCoroutine;

    // Starts a download of `URL` into the download folder as `fileName`. A name still downloading
    // is not started again (a warning line; its callbacks stay with the first caller).
    static void StartDownload(const std::string& URL, const std::string& fileName, Callback finishedCallback,
                              Callback failedCallback);
    // The running download of that file, or null.
    static std::shared_ptr<DownloadableObject> GetDownloadInfo(const std::string& fileName);
    // Stops the file's download, if it runs: no callback, no file.
    static void StopDownload(const std::string& fileName);
    // Makes sure the download folder exists, then whether the file is in it.
    static bool CheckStreamingAsset(const std::string& fileName);
    static void CheckStreamingAssetDirectory();

    // The file's last-modified time as the metadata service gives it, or "" on any failure.
    static void GetLastModifiedMetadata(const std::string& fileName, MetadataCallback aCallback);
    void CheckLastModifiedMetadata(const std::string& fileName, MetadataCallback aCallback);
    static void StopCheckLastModifiedMetadata();
    void StopCheckMetadata();

protected:
    void SingletonAwake() override;

private:
    platform::Routine Download(std::shared_ptr<DownloadableObject> download);
    static platform::Routine LastModified(std::string fileName, MetadataCallback aCallback);
};

}  // namespace TesselKit
