/*
 * Registers the loader that wraps a video file's path in a VideoClip, together with the video
 * scene types; no file is decoded here.
 */
#include "platform/video/VideoClip.h"

#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/video/VideoTypes.h"

namespace platform {

void RegisterVideo() {
    // The static's initialiser runs once per process, so every VideoPlayer constructor can call
    // this.
    static const bool done = [] {
        Resources::RegisterLoader(typeid(VideoClip), {".mp4", ".webm", ".mkv", ".mov", ".ogv"},
                                  [](const std::string& path) -> std::shared_ptr<Asset> {
                                      auto clip = std::make_shared<VideoClip>(path);
                                      clip->SetName(std::filesystem::path(path).stem().string());
                                      return clip;
                                  });
        RegisterVideoTypes(TypeRegistry::Instance());
        return true;
    }();
    (void)done;
}

}  // namespace platform
