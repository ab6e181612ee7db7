/*
 * Turns pointer events into calls on the CaptureController. A press stops a running recording or
 * else starts the hold timer; a release before the timer ends leads to the photo.
 */
#include "capture/CaptureButton.h"

#include "capture/CaptureController.h"
#include "platform/log/Log.h"

namespace TesselKit::Capture {

void CaptureButton::Describe(platform::TypeInfo<CaptureButton>& t) { t.Field("controller", &CaptureButton::controller); }

void CaptureButton::Start() {
    if (!controller) controller = CaptureController::Instance();
}

// Looks the controller up again whenever the reference is empty, so the handlers do not depend on
// Start.
CaptureController* CaptureButton::Controller() {
    if (!controller) controller = CaptureController::Instance();
    return controller.get();
}

void CaptureButton::OnPointerDown(platform::PointerEventData&) {
    CaptureController* c = Controller();
    if (c->GetVideoCapture()->IsCapturing()) {
        c->ToggleRecording();
        return;
    }
    c->WaitForRecording(true);
    platform::Log::Info("Pointer Down");
}

void CaptureButton::OnPointerUp(platform::PointerEventData&) {
    CaptureController* c = Controller();
    // After a full hold the recording is already running, and the release must leave it alone.
    if (c->GetVideoCapture()->IsCapturing() || c->IsStopRecording()) return;
    platform::Log::Info("not recording");
    c->WaitForRecording(false);
    platform::Log::Info("Pointer Up");
}

}  // namespace TesselKit::Capture
