/*
 * Ties a frame renderer to an engine and a GL context. InstallWith keeps one instance per engine
 * in a static map, hooks it into the Render and EndOfFrame stages and registers a shutdown
 * callback that destroys it. Render draws the frame; EndOfFrame finishes it, writes the
 * screenshots queued for that frame number and presents the result. Reading pixels back, saving a
 * PNG and drawing chosen cameras off screen can also be asked for directly, and these make the
 * context current before touching GL.
 */
#include "platform/render/RenderSystem.h"

#include <stb/stb_image_write.h>

#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/folders/FileUtil.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/HeadlessContext.h"
#include "platform/render/ModelImporter.h"
#include "platform/render/RenderTypes.h"
#include "platform/script/ScriptRunner.h"
#include "platform/text/GlyphRaster.h"
#include "platform/ui/Gui.h"

namespace platform {
namespace {

// Owns the instances, keyed by engine address. The raw pointers that Install and Current hand out
// stay valid until the shutdown callback erases the entry.
std::map<const Engine*, std::unique_ptr<RenderSystem>>& Installed() {
    static std::map<const Engine*, std::unique_ptr<RenderSystem>> installed;
    return installed;
}

// The encoder may deliver its output in several pieces, so each one is appended to the string
// passed as context.
void WriteCallback(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// An RGB PNG of an RGBA picture whose rows run bottom to top.
std::string EncodeRgbPng(const Texture2D& t) {
    const int w = t.width(), h = t.height();
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    const auto& px = t.rawData();
    for (int y = 0; y < h; ++y) {
        // PNG rows run top to bottom, so the source is read from its last row: with h = 3, output
        // row 0 comes from source row 2. Alpha is dropped by stepping 4 bytes in the source and 3
        // in the output.
        const unsigned char* src = px.data() + static_cast<std::size_t>(h - 1 - y) * w * 4;
        unsigned char* dst = rgb.data() + static_cast<std::size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    std::string out;
    // The flip setting is global to the library. Clearing it keeps a value set elsewhere from
    // turning the already reordered rows upside down.
    stbi_flip_vertically_on_write(0);
    stbi_write_png_to_func(WriteCallback, &out, w, h, 3, rgb.data(), w * 3);
    return out;
}

// The first function rejects a step whose value is not a non-empty string; the second takes the
// picture. A script can still run with rendering off, as that only logs a warning, while a picture
// that cannot be saved raises a ScriptError.
void RegisterScreenshotStep() {
    ScriptRunner::RegisterStep(
        "screenshot",
        [](const nlohmann::json& step) {
            const auto& v = step["screenshot"];
            if (!v.is_string() || v.get<std::string>().empty())
                throw ScriptError("screenshot takes the name of the PNG file to write");
        },
        [](const nlohmann::json& step, ScriptRunner&) {
            const std::string path = step["screenshot"].get<std::string>();
            RenderSystem* r = RenderSystem::Current();
            if (!r) {
                Log::Warning("Screenshot " + path + " not written: rendering is off");
                return 0;
            }
            std::string error;
            if (!r->SavePng(path, &error)) throw ScriptError("screenshot: " + error);
            return 0;
        });
}

}  // namespace

// The static flag makes this run once per process, however many engines get a renderer.
void RenderSystem::RegisterTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRenderTypes(TypeRegistry::Instance());
    ModelImporter::RegisterLoader();
    RegisterScreenshotStep();
}

RenderSystem::RenderSystem(Engine& engine, GlContext& context)
    : engine_(engine), context_(context), frame_(std::make_unique<render::FrameRenderer>(GlyphRaster::Default())) {}

RenderSystem::~RenderSystem() {
    // GL objects can only be deleted with their context current, so the release is skipped when
    // that fails.
    if (context_.MakeCurrent()) frame_->Release();
}

bool RenderSystem::Init(std::string& error) {
    if (!context_.MakeCurrent()) {
        error = "the GL context cannot be made current";
        return false;
    }
    return frame_->Init(error);
}

RenderSystem* RenderSystem::InstallHeadless(Engine& engine, std::string* error) {
    std::string why;
    HeadlessContext* context = HeadlessContext::Shared(&why);
    if (!context) {
        if (error) *error = why;
        return nullptr;
    }
    return InstallWith(engine, *context, error);
}

RenderSystem* RenderSystem::Install(Engine& engine, GlContext& context, std::string* error) {
    return InstallWith(engine, context, error);
}

// A second install for the same engine returns the existing instance and ignores the context
// passed in. When Init fails, the new object is destroyed on return, and neither the map nor the
// engine's hooks have been touched.
RenderSystem* RenderSystem::InstallWith(Engine& engine, GlContext& context, std::string* error) {
    RegisterTypes();
    auto& installed = Installed();
    if (auto it = installed.find(&engine); it != installed.end()) return it->second.get();
    std::unique_ptr<RenderSystem> r(new RenderSystem(engine, context));
    std::string why;
    if (!r->Init(why)) {
        if (error) *error = why;
        return nullptr;
    }
    RenderSystem* raw = r.get();
    installed[&engine] = std::move(r);
    // The hooks hold a raw pointer while the map owns the object, so they must not run once the
    // entry has been erased.
    engine.AddHook(FrameStage::Render, [raw] { raw->Render(); });
    engine.AddHook(FrameStage::EndOfFrame, [raw] { raw->EndOfFrame(); });
    const Engine* key = &engine;
    // Looks the entry up by key again, so an entry that is already gone is simply ignored.
    // Screenshots still queued are reported first, because erasing the entry destroys the list:
    // one asked for frame 500 in a run that ended at frame 300 gets a warning here.
    engine.AtShutdown([key] {
        auto& all = Installed();
        auto it = all.find(key);
        if (it == all.end()) return;
        const std::int64_t last = it->second->engine_.clock().frameCount;
        for (const auto& shot : it->second->shots_)
            Log::Warning("Screenshot at frame " + std::to_string(shot.frame) + " not taken: the run ended at frame " +
                         std::to_string(last));
        all.erase(it);
    });
    return raw;
}

// Null when there is no current engine or when no renderer was installed for it, so callers have
// to check.
RenderSystem* RenderSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    auto& installed = Installed();
    auto it = installed.find(&Engine::Current());
    return it == installed.end() ? nullptr : it->second.get();
}

void RenderSystem::Render() {
    if (!context_.MakeCurrent()) return;
    // The overlay of this frame is recorded after drawing; what an earlier frame recorded must
    // not show when no component draws into it any more.
    Gui::Current().BeginFrame();
    Gui::Current().EndFrame();
    // The screen size is read anew for every frame, so a resize is picked up by the next draw.
    frame_->DrawFrame(Screen::width(), Screen::height());
}

void RenderSystem::Finish() {
    if (!context_.MakeCurrent()) return;
    frame_->FinishFrame();
}

void RenderSystem::EndOfFrame() {
    // Finishing comes before the screenshots and the present, so both get the completed frame.
    Finish();
    const std::int64_t now = engine_.clock().frameCount;
    for (auto it = shots_.begin(); it != shots_.end();) {
        // Only an exact frame number matches. With shots queued for frames 5 and 9, frame 5 writes
        // the first and leaves the second waiting.
        if (it->frame != now) {
            ++it;
            continue;
        }
        std::string error;
        if (SavePng(it->path, &error)) Log::Info("Screenshot of frame " + std::to_string(now) + " written to " + it->path);
        else Log::Error("Screenshot of frame " + std::to_string(now) + " not written: " + error);
        // A shot is removed whether or not it could be written, so a failure is logged once and
        // not retried. The iterator returned by erase already points to the next shot, which is
        // why the loop header does not advance.
        it = shots_.erase(it);
    }
    const auto& f = frame_->frame();
    if (f.fbo) context_.Present(f.fbo, f.width, f.height);
}

std::shared_ptr<Texture2D> RenderSystem::ReadPixels() {
    return ReadPixels(Rect(0, 0, static_cast<float>(width()), static_cast<float>(height())));
}

// Starts from an empty texture that the frame renderer fills; null means the context was
// unavailable or the read failed.
std::shared_ptr<Texture2D> RenderSystem::ReadPixels(const Rect& area) {
    auto out = std::make_shared<Texture2D>(0, 0);
    if (!context_.MakeCurrent() || !frame_->ReadPixels(area, *out)) return nullptr;
    return out;
}

bool RenderSystem::RenderCameras(const std::vector<Camera*>& cameras, int width, int height,
                                 std::vector<std::uint8_t>& rgba) {
    if (width < 1 || height < 1 || !context_.MakeCurrent()) return false;
    // The target is kept between calls and resized only when the size differs: two captures at
    // 640x480 followed by one at 320x240 cause a single resize.
    if (!captureTarget_) captureTarget_ = std::make_shared<RenderTexture>(width, height);
    else if (captureTarget_->width() != width || captureTarget_->height() != height) captureTarget_->Resize(width, height);
    return frame_->DrawCamerasInto(cameras, captureTarget_, rgba);
}

// Reading, encoding and writing can each fail; the first failure ends the call and leaves its
// reason in error, which may be null.
bool RenderSystem::SavePng(const std::string& path, std::string* error) {
    auto picture = ReadPixels();
    if (!picture) {
        if (error) *error = "no frame has been drawn";
        return false;
    }
    const std::string png = EncodeRgbPng(*picture);
    if (png.empty()) {
        if (error) *error = "PNG encoding failed";
        return false;
    }
    std::string why;
    if (!WriteFileAtomic(path, png, &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

// Only queues the request; EndOfFrame does the writing, so a bad path shows up in the log at that
// frame and not here.
void RenderSystem::ScreenshotAt(std::int64_t frame, std::string path) { shots_.push_back({frame, std::move(path)}); }

const RenderStats& RenderSystem::stats() const { return frame_->stats(); }
// Width and height come from the renderer's own frame and not from Screen, so they describe the
// picture that ReadPixels reads.
int RenderSystem::width() const { return frame_->frame().width; }
int RenderSystem::height() const { return frame_->frame().height; }
std::string RenderSystem::Describe() const { return context_.Describe(); }

}  // namespace platform
