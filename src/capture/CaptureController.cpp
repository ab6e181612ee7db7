/*
 * Tells a photo from a recording by a delayed call. A press schedules ToggleRecording; a release
 * that comes first cancels it and starts the photo, otherwise the call fires and starts the
 * recording. Both captures share one camera list and run as routines of this object. SetCamera and
 * the methods that add listeners to them create the captures if needed, so they may be called
 * before Start.
 */
#include "capture/CaptureController.h"

#include "capture/CaptureIndicator.h"

namespace TesselKit::Capture {

void CaptureController::Describe(platform::TypeInfo<CaptureController>& t) {
    t.Base<MonoSingleton<CaptureController>>()
        .Field("indicator", &CaptureController::indicator)
        .Field("isStopRecording", &CaptureController::isStopRecording)
        .Method("ToggleRecording", &CaptureController::ToggleRecording)
        .Method("TryDeactivate", &CaptureController::TryDeactivate)
        .Method("ActivateRecording", &CaptureController::ActivateRecording)
        .Method("DeactivateRecording", &CaptureController::DeactivateRecording);
}

// The captures exist from creation on, so that a scene's SetActiveCamera, which may run first,
// finds them.
void CaptureController::SingletonAwake() { EnsureCaptures(); }
void CaptureController::Start() { EnsureCaptures(); }

// Fills only what is absent, so repeated calls keep the captures with their cameras and listeners.
void CaptureController::EnsureCaptures() {
    if (!screenCapture) screenCapture = std::make_unique<ImageCapture>();
    if (!videoCapture) videoCapture = std::make_unique<VideoCapture>();
}

void CaptureController::SetCamera(const std::vector<platform::Camera*>& cameras) {
    EnsureCaptures();
    screenCapture->SetCamera(cameras);
    videoCapture->SetCamera(cameras);
}

void CaptureController::WaitForRecording(bool isPointerDown) {
    EnsureCaptures();
    // A release after 0.4 s finds the call pending and goes on to the photo. So does a second
    // press while the call is pending.
    if (!IsInvoking("ToggleRecording") && isPointerDown) {
        Invoke("ToggleRecording", kHoldSeconds);
        return;
    }
    if (videoCapture->IsCapturing()) return;
    // Without this the recording would still start once the hold time ran out, after the photo.
    CancelInvoke("ToggleRecording");
    StartRoutine(screenCapture->StartCapture());
}

void CaptureController::ToggleRecording() {
    EnsureCaptures();
    if (videoCapture->IsCapturing()) {
        // Holds only during the next call, since DeactivateRecording sets it back to false.
        isStopRecording = true;
        DeactivateRecording();
    } else {
        isStopRecording = false;
        ActivateRecording();
    }
}

void CaptureController::TryDeactivate() {
    // Creates no captures: without a videoCapture there is nothing to stop.
    if (!videoCapture || !videoCapture->IsCapturing()) return;
    isStopRecording = true;
    DeactivateRecording();
}

void CaptureController::ActivateRecording() {
    EnsureCaptures();
    // videoRecorder is read right after this, so StartCapture has to set it before its first wait
    // or the indicator stays hidden.
    StartRoutine(videoCapture->StartCapture());
    // A recorder that could not start has said so; there is nothing to indicate.
    if (!videoCapture->videoRecorder) return;
    if (CaptureIndicator* i = indicator.get()) i->SetActive(true);
}

void CaptureController::DeactivateRecording() {
    EnsureCaptures();
    StartRoutine(videoCapture->EndCapture());
    isStopRecording = false;
    if (CaptureIndicator* i = indicator.get()) i->SetActive(false);
}

// Either listener may be empty and is then skipped, so a caller can follow just the start or just
// the end.
void CaptureController::AddCaptureBehaviorListener(CaptureBehavior& behavior, Listener onStart, Listener onDone) {
    if (onStart) behavior.onCaptureStart.AddListener(std::move(onStart));
    if (onDone) behavior.onCaptureDone.AddListener(std::move(onDone));
}

void CaptureController::AddScreenCaptureListener(Listener onStart, Listener onDone) {
    EnsureCaptures();
    AddCaptureBehaviorListener(*screenCapture, std::move(onStart), std::move(onDone));
}

void CaptureController::AddVideoCaptureListener(Listener onStart, Listener onDone) {
    EnsureCaptures();
    AddCaptureBehaviorListener(*videoCapture, std::move(onStart), std::move(onDone));
}

// Removes the listeners of all subscribers, not just those of the caller.
void CaptureController::ResetCaptureListener(CaptureBehavior& behavior) {
    behavior.onCaptureStart.RemoveAllListeners();
    behavior.onCaptureDone.RemoveAllListeners();
}

}  // namespace TesselKit::Capture
