#pragma once
// The renderer of an engine: draws every frame (cameras, canvases, the immediate-mode overlay)
// with OpenGL ES 3, headless through EGL or into a window, and reads the finished frame back.
//
//   platform::Engine engine;
//   auto* renderer = platform::RenderSystem::InstallHeadless(engine);   // null: no EGL device
//   engine.Frame();
//   auto picture = renderer->ReadPixels();                              // RGB, rows bottom up
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/RenderStats.h"

namespace platform {

class Camera;
class Engine;
class GlContext;
class RenderTexture;
class Texture2D;
namespace render {
class FrameRenderer;
}

class RenderSystem {
public:
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Draws the engine's frames with the process's headless context. Null, with the reason in
    // `error`, when no EGL device can be opened or the shaders do not build. Installing twice
    // returns the renderer already there. It goes away with the engine.
    static RenderSystem* InstallHeadless(Engine& engine, std::string* error = nullptr);
    // The same with a window's context (which must outlive the engine).
    static RenderSystem* Install(Engine& engine, GlContext& context, std::string* error = nullptr);
    // The renderer of the current engine; null when it has none (--render none).
    static RenderSystem* Current();

    // Component types (CameraBackground, ModelInstance), the glTF model loader and the
    // "screenshot" script step; needed with or without drawing. Idempotent.
    static void RegisterTypes();

    // Draws the scenes as they are now (the frame's Render stage does this).
    void Render();
    // Adds the immediate-mode overlay and shows the frame (the frame's end does this).
    void Finish();

    // The finished frame (or the part `area` of it, in pixels from the bottom left), RGB with
    // alpha 255, rows bottom to top. Between frames: the last frame drawn.
    std::shared_ptr<Texture2D> ReadPixels();
    std::shared_ptr<Texture2D> ReadPixels(const Rect& area);
    // Draws `cameras` (in depth order, skipping disabled ones) into an offscreen picture of
    // width x height and reads it back into `rgba` (rows bottom to top). What the recorder takes:
    // the capture cameras without the interface canvases. Call it after the frame was drawn.
    bool RenderCameras(const std::vector<Camera*>& cameras, int width, int height, std::vector<std::uint8_t>& rgba);
    // Writes the frame as an RGB PNG (to a temporary name, then renamed).
    bool SavePng(const std::string& path, std::string* error = nullptr);
    // Writes a PNG of the frame at the end of frame `frame` (Time::frameCount()).
    void ScreenshotAt(std::int64_t frame, std::string path);

    const RenderStats& stats() const;
    int width() const;
    int height() const;
    // The GL version and device, for the log.
    std::string Describe() const;

private:
    RenderSystem(Engine& engine, GlContext& context);
    bool Init(std::string& error);
    void EndOfFrame();
    static RenderSystem* InstallWith(Engine& engine, GlContext& context, std::string* error);

    Engine& engine_;
    GlContext& context_;
    std::unique_ptr<render::FrameRenderer> frame_;
    std::shared_ptr<RenderTexture> captureTarget_;
    struct PendingShot {
        std::int64_t frame;
        std::string path;
    };
    std::vector<PendingShot> shots_;
};

}  // namespace platform
