/*
 * Answers requests for screen pixels from the current RenderSystem, and fills in black when there
 * is none or it returns no picture. Both ReadPixels forms share this fallback, so callers can run
 * with rendering off. Saving a file has no such fallback: CaptureScreenshot fails with a message
 * instead.
 */
#include "platform/render/ScreenCapture.h"

#include <algorithm>

#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/render/RenderSystem.h"

namespace platform {
namespace {

// Four bytes per pixel, the last being alpha, so the picture is opaque black rather than
// transparent.
std::shared_ptr<Texture2D> Black(int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    auto& px = t->rawData();
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 255 : 0;
    t->Apply();
    return t;
}

}  // namespace

bool ScreenCapture::IsRendering() { return RenderSystem::Current() != nullptr; }

std::shared_ptr<Texture2D> ScreenCapture::ReadPixels() {
    if (RenderSystem* r = RenderSystem::Current())
        if (auto t = r->ReadPixels()) return t;
    return Black(Screen::width(), Screen::height());
}

// Copies the visible part of `area`, keeping its place within the area: if area.x is -10, the
// first column read lands at destX + 10. Pixels outside `into` are dropped, and false means none
// landed. Apply is not called on `into`.
bool ScreenCapture::ReadPixels(const Rect& area, Texture2D& into, int destX, int destY) {
    std::shared_ptr<Texture2D> part;
    if (RenderSystem* r = RenderSystem::Current()) part = r->ReadPixels(area);
    const int areaX = static_cast<int>(area.x), areaY = static_cast<int>(area.y);
    if (!part) {
        // Nothing drawn: the screen counts as black.
        const int x0 = std::max(areaX, 0), y0 = std::max(areaY, 0);
        const int x1 = std::min(static_cast<int>(area.xMax()), Screen::width());
        const int y1 = std::min(static_cast<int>(area.yMax()), Screen::height());
        if (x1 <= x0 || y1 <= y0) return false;
        part = Black(x1 - x0, y1 - y0);
    }
    // The part read starts where the area meets the screen.
    const int offX = std::max(0, -areaX), offY = std::max(0, -areaY);
    bool any = false;
    for (int y = 0; y < part->height(); ++y) {
        const int ty = destY + offY + y;
        if (ty < 0 || ty >= into.height()) continue;
        for (int x = 0; x < part->width(); ++x) {
            const int tx = destX + offX + x;
            if (tx < 0 || tx >= into.width()) continue;
            into.SetPixel(tx, ty, part->GetPixel(x, y));
            any = true;
        }
    }
    return any;
}

bool ScreenCapture::CaptureScreenshot(const std::string& path, std::string* error) {
    RenderSystem* r = RenderSystem::Current();
    if (!r) {
        if (error) *error = "rendering is off";
        return false;
    }
    return r->SavePng(path, error);
}

}  // namespace platform
