/*
 * Supplies a recorder with pictures from an end-of-frame hook. Each run takes one clock time, asks
 * the recorder whether it wants a frame then, and gets pixels from the chosen cameras, the screen
 * or a black fill. The hook lives from construction to Dispose, which also releases the recorder.
 */
#include "platform/capture/CameraInput.h"

#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/core/Engine.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/render/RenderSystem.h"

namespace platform {

CameraInput::CameraInput(std::shared_ptr<Mp4Recorder> recorder, std::shared_ptr<RecordingClock> clock,
                         std::vector<Camera*> cameras)
    : recorder_(std::move(recorder)), clock_(std::move(clock)) {
    for (Camera* c : cameras)
        if (c) cameras_.emplace_back(c);
    hook_ = Engine::Current().AddHook(FrameStage::EndOfFrame, [this] { OnEndOfFrame(); });
}

CameraInput::~CameraInput() { Dispose(); }

void CameraInput::Dispose() {
    // The engine may already be gone when the input is disposed, and Current needs one.
    if (hook_ && Engine::HasCurrent()) Engine::Current().RemoveHook(hook_);
    hook_ = 0;
    recorder_.reset();
}

void CameraInput::OnEndOfFrame() {
    if (!recorder_) return;
    // The same time serves the question and the commit, so the recorder judges and stamps one
    // moment.
    const double t = clock_->Timestamp();
    if (!recorder_->WantsFrame(t)) return;
    const int w = recorder_->settings().width, h = recorder_->settings().height;
    RenderSystem* renderer = RenderSystem::Current();
    bool drawn = false;
    int pw = w, ph = h;
    if (renderer && !cameras_.empty()) {
        std::vector<Camera*> cams;
        // Cameras that no longer exist are skipped; the list may end up empty, yet the screen is
        // not used in its place.
        for (const auto& c : cameras_)
            if (Camera* cam = c.get()) cams.push_back(cam);
        drawn = renderer->RenderCameras(cams, w, h, pixels_);
    } else if (renderer) {
        if (auto picture = renderer->ReadPixels()) {
            pw = picture->width();
            ph = picture->height();
            pixels_ = picture->rawData();
            drawn = pw >= 2 && ph >= 2;
        }
    }
    // Also reached when drawing failed or the screen is under 2 pixels on a side, so the size goes
    // back to the recording's: 640 by 360 needs 921600 bytes.
    if (!drawn) {
        pw = w;
        ph = h;
        pixels_.assign(static_cast<std::size_t>(w) * h * 4, 0);
    }
    if (recorder_->CommitFrame(pixels_.data(), pw, ph, FrameLayout::RgbaBottomUp, t)) ++frames_;
}

}  // namespace platform
