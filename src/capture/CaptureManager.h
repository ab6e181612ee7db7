#pragma once
// Names captures and hands them to the gallery saver (whoever listens to onTrySave).
//
//   CaptureManager::onTrySave.AddListener([](const GalleryPath& p, const std::string* png) { ... });
//   CaptureManager::TrySaveImage(pngBytes);    // "Screenshot2024-03-05-140709.png" in "DinosaurVivo+"
#include <chrono>
#include <string>

#include "capture/CaptureConfig.h"
#include "capture/GalleryPath.h"
#include "platform/core/Event.h"

namespace TesselKit::Capture {

class CaptureManager {
public:
    // The encoded picture for an image held in memory; null for a file on disk.
    using CaptureSaveEvent = platform::Event<const Gallery::GalleryPath&, const std::string*>;
    static inline CaptureSaveEvent onTrySave;

    // prefix + local date and time ("yyyy-MM-dd-HHmmss") + extension.
    static std::string GetFileName(const FileNameConfig& nameConfig);
    static std::string GetFileName(const FileNameConfig& nameConfig, std::chrono::system_clock::time_point when);
    static Gallery::GalleryPath GetGalleryPath(const FileNameConfig& nameConfig, const std::string& sourcePath);

    // Each is skipped when nobody listens: the capture is then not saved and nothing is reported.
    static void TrySaveImage(const std::string& data);
    static void TrySaveImageFile(const std::string& sourcePath);
    static void TrySaveVideo(const std::string& sourcePath);
};

}  // namespace TesselKit::Capture
