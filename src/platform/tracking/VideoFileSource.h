#pragma once
// A recorded video played as a camera: every picture in order, timed by the file.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/tracking/CameraSource.h"

namespace platform {

// Null, with the reason in `error`, when the file does not open as a video.
std::unique_ptr<CameraSource> OpenVideoFileSource(const std::filesystem::path& file, const std::string& setting,
                                                  const CameraOptions& options, std::string* error = nullptr);

}  // namespace platform
