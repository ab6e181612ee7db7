#pragma once
// The app-wide owner of the photo and the video capture: a short press on the shutter takes a
// photo, holding it for 1.5 s starts a recording, the next press stops it. A self-making
// singleton (template !TesselKit/Prefab/CaptureController).
#include <functional>
#include <memory>
#include <vector>

#include "capture/ImageCapture.h"
#include "capture/VideoCapture.h"
#include "foundation/MonoSingleton.h"

namespace TesselKit::Capture {

class CaptureIndicator;

class CaptureController : public MonoSingleton<CaptureController> {
public:
    static void Describe(platform::TypeInfo<CaptureController>& t);
    static constexpr float kHoldSeconds = 1.5f;

    platform::Ref<CaptureIndicator> indicator;
    std::unique_ptr<ImageCapture> screenCapture;
    std::unique_ptr<VideoCapture> videoCapture;
    bool isStopRecording = false;

    ImageCapture* ScreenCapture() { return screenCapture.get(); }
    VideoCapture* GetVideoCapture() { return videoCapture.get(); }
    bool IsStopRecording() const { return isStopRecording; }

    void Start() override;
    void SetCamera(const std::vector<platform::Camera*>& cameras);
    void WaitForRecording(bool isPointerDown);
    void ToggleRecording();
    void TryDeactivate();
    void ActivateRecording();
    void DeactivateRecording();

    using Listener = std::function<void()>;
    static void AddCaptureBehaviorListener(CaptureBehavior& behavior, Listener onStart, Listener onDone);
    void AddScreenCaptureListener(Listener onStart, Listener onDone);
    void AddVideoCaptureListener(Listener onStart, Listener onDone);
    static void ResetCaptureListener(CaptureBehavior& behavior);

protected:
    void SingletonAwake() override;

private:
    void EnsureCaptures();
};

}  // namespace TesselKit::Capture
