#pragma once
// FFmpeg is loaded the first time one of its functions is called (or LoadFfmpeg() is), not when
// the app starts. Code that uses FFmpeg includes its headers as usual and links platform_ffmpeg
// instead of the FFmpeg libraries.
#include <string>

namespace platform {

// Loads the FFmpeg libraries now. False, with the reason in `error`, when one is missing; every
// FFmpeg call then fails the way the call reports failure (null, a negative error code).
bool LoadFfmpeg(std::string* error = nullptr);

// True once the libraries were loaded (by LoadFfmpeg or a first call).
bool FfmpegLoaded();

}  // namespace platform
