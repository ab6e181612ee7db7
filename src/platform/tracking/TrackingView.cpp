/*
 * Draws tracked cards over camera frames and shows the result in an SDL window, where the build
 * includes SDL. Open checks for a display and creates the window and renderer; each Show call then
 * handles window input, draws the outlines on a copy of the frame and uploads that copy to a
 * texture. Without SDL, Open logs an error and returns null, while DrawOutlines still works.
 */
#include "platform/tracking/TrackingView.h"

#include <cstdlib>

#include <opencv2/imgproc.hpp>

#include "platform/log/Log.h"

#if KESTREL_TRACKING_VIEW_SDL
#include <SDL.h>
#endif

namespace platform {

// Returns a new BGR image and leaves the input alone: grey frames are converted so that the
// outlines can have colour, others are cloned.
cv::Mat DrawOutlines(const cv::Mat& frame, const std::vector<TrackedInstance>& instances) {
    cv::Mat out;
    if (frame.channels() == 1) cv::cvtColor(frame, out, cv::COLOR_GRAY2BGR);
    else out = frame.clone();
    for (const auto& inst : instances) {
        std::vector<cv::Point> poly;
        // Corners are passed in sixteenths of a pixel, matching the shift of 4 in the drawing
        // calls: 100.3 becomes 1605, drawn at 100.3125. This keeps slow movement smooth instead of
        // jumping by whole pixels.
        for (const auto& c : inst.corners) poly.emplace_back(int(std::lround(c.x * 16)), int(std::lround(c.y * 16)));
        cv::polylines(out, poly, true, cv::Scalar(40, 230, 40), 2, cv::LINE_AA, 4);
        // The top edge of the picture in another colour shows which way up the card lies.
        cv::line(out, poly[0], poly[1], cv::Scalar(40, 40, 230), 3, cv::LINE_AA, 4);
        cv::Point label(int(inst.corners[0].x), int(inst.corners[0].y) - 6);
        // Drawn twice, thick black and then thin white, so the label stays readable on light and
        // dark pictures.
        cv::putText(out, inst.targetName + " #" + std::to_string(inst.id), label, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(0, 0, 0), 3,
                    cv::LINE_AA);
        cv::putText(out, inst.targetName + " #" + std::to_string(inst.id), label, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 255),
                    1, cv::LINE_AA);
    }
    return out;
}

#if KESTREL_TRACKING_VIEW_SDL
namespace {

// Owns the window, the renderer and one use of SDL's video subsystem, and releases them in reverse
// order of creation.
class SdlTrackingView final : public TrackingView {
public:
    SdlTrackingView(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    ~SdlTrackingView() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Returns false when the user closes the window or presses Escape, or when no texture can be
    // created. Each call empties the event queue, so the window responds only as often as frames
    // are shown.
    bool Show(const cv::Mat& frame, const std::vector<TrackedInstance>& instances) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) return false;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) return false;
        }
        cv::Mat image = DrawOutlines(frame, instances);
        // The texture is kept between frames and rebuilt only when the image size changes; the
        // window is then resized to match.
        if (!texture_ || size_ != image.size()) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, image.cols, image.rows);
            size_ = image.size();
            SDL_SetWindowSize(window_, image.cols, image.rows);
        }
        if (!texture_) return false;
        // The row step is passed as the pitch because it may exceed width times 3.
        SDL_UpdateTexture(texture_, nullptr, image.data, int(image.step));
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        return true;
    }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    cv::Size size_;
};

}  // namespace
#endif

std::unique_ptr<TrackingView> TrackingView::Open(const std::string& title) {
#if KESTREL_TRACKING_VIEW_SDL
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) {
        Log::Error("No display for the tracking view; set DISPLAY or run without --view");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Tracking view could not open a window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    // Covers both failures, since the renderer is also null without a window. The error text is
    // read before the clean-up calls, which could replace it.
    if (!renderer) {
        Log::Error(std::string("Tracking view could not open a window: ") + SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlTrackingView>(window, renderer);
#else
    Log::Error("Tracking view is not available in this build (it needs SDL2)");
    return nullptr;
#endif
}

}  // namespace platform
