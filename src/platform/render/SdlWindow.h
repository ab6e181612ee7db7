#pragma once
// The desktop window: an SDL2 window with an OpenGL ES 3 context, resizable, whose events feed
// the engine's input. The mouse is a one-finger touch; holding Ctrl adds a second finger at the
// point mirrored through the window's centre (for pinch and twist); Escape is the back key.
#include <memory>
#include <string>

#include "platform/render/GlContext.h"

namespace platform {

class Input;

class SdlWindow final : public GlContext {
public:
    // Null, with the reason in `error`, when there is no display or no GL ES 3 context.
    static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height, std::string* error = nullptr);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool MakeCurrent() override;
    void Present(unsigned fbo, int width, int height) override;
    // Fills the window with one colour at once, before the first frame is drawn.
    void ShowColor(float r, float g, float b);
    std::string Describe() const override { return description_; }

    // Hands the events since the last call to `input` and keeps Screen's size equal to the
    // window's. False once the window was closed.
    bool PumpEvents(Input& input);
    // Size of the drawing area in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Waits for the display between frames (when no frame rate is set).
    void SetVsync(bool on);

private:
    SdlWindow() = default;
    void UpdateSize();

    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;  // drawable pixels per window point
    bool mouseDown_ = false;
    bool secondFinger_ = false;
    float mouseX_ = 0, mouseY_ = 0;  // pixels, origin bottom left
    std::string description_;
};

}  // namespace platform
