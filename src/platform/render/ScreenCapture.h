#pragma once
// Reading the screen back: what the photo capture and the recorder take. Read at the end of a
// frame (after `co_await platform::EndOfFrame()`) to get that frame; between frames the last
// one drawn. Without a renderer (--render none) the picture is black, at the screen's size.
#include <memory>
#include <string>

#include "platform/math/Rect.h"

namespace platform {

class Texture2D;

class ScreenCapture {
public:
    // The whole screen, RGB (alpha 255), rows bottom to top.
    static std::shared_ptr<Texture2D> ReadPixels();
    // Pixels of `area` (screen pixels, origin bottom left) copied into `into` at (destX, destY);
    // what falls outside either is left out. Call into.Apply() afterwards, as with any change.
    static bool ReadPixels(const Rect& area, Texture2D& into, int destX = 0, int destY = 0);
    // The screen as an RGB PNG file; false with the reason in `error`.
    static bool CaptureScreenshot(const std::string& path, std::string* error = nullptr);
    // True when frames are drawn (a renderer is installed on the current engine).
    static bool IsRendering();
};

}  // namespace platform
