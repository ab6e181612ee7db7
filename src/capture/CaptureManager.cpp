/*
 * Builds the gallery destination of a capture and raises onTrySave with it; the saving itself is
 * left to the listener. A picture in memory travels as a pointer to its bytes with an empty
 * source, while a file on disk travels as its path with a null pointer. The file name takes its
 * time from the moment of the call.
 */
#include "capture/CaptureManager.h"

#include "foundation/DateTimeUtility.h"

namespace TesselKit::Capture {

std::string CaptureManager::GetFileName(const FileNameConfig& nameConfig) {
    return GetFileName(nameConfig, std::chrono::system_clock::now());
}

std::string CaptureManager::GetFileName(const FileNameConfig& nameConfig, std::chrono::system_clock::time_point when) {
    return nameConfig.prefix + DateTimeUtility::Format(when, CaptureConfig::dateTimeFormat) + nameConfig.extension;
}

Gallery::GalleryPath CaptureManager::GetGalleryPath(const FileNameConfig& nameConfig, const std::string& sourcePath) {
    return Gallery::GalleryPath{sourcePath, CaptureConfig::albumName, GetFileName(nameConfig)};
}

void CaptureManager::TrySaveImage(const std::string& data) {
    if (onTrySave.listenerCount() == 0 && onTrySave.GetPersistentEventCount() == 0) return;
    // The pointer refers to the caller's string, so a listener that needs the bytes later must
    // copy them.
    onTrySave.Invoke(GetGalleryPath(CaptureConfig::image, ""), &data);
}

void CaptureManager::TrySaveImageFile(const std::string& sourcePath) {
    if (onTrySave.listenerCount() == 0 && onTrySave.GetPersistentEventCount() == 0) return;
    onTrySave.Invoke(GetGalleryPath(CaptureConfig::image, sourcePath), nullptr);
}

void CaptureManager::TrySaveVideo(const std::string& sourcePath) {
    if (onTrySave.listenerCount() == 0 && onTrySave.GetPersistentEventCount() == 0) return;
    onTrySave.Invoke(GetGalleryPath(CaptureConfig::video, sourcePath), nullptr);
}

}  // namespace TesselKit::Capture
