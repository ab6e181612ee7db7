#pragma once
// A video among the app's resources ("res:Video/intro" finds Video/intro.mp4, .webm, .mkv,
// .mov or .ogv): the file that a VideoPlayer decodes.
#include <filesystem>
#include <memory>

#include "platform/core/Asset.h"

namespace platform {

class VideoClip final : public Asset {
public:
    explicit VideoClip(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// The resource loader of video clips and the VideoPlayer scene type; safe to call again.
void RegisterVideo();

}  // namespace platform
