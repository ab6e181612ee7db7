/*
 * TryDeactivate itself checks for a running recording, so the handler passes each tap on without
 * asking first.
 */
#include "capture/CancelCaptureButton.h"

#include "capture/CaptureController.h"

namespace TesselKit::Capture {

void CancelCaptureButton::Describe(platform::TypeInfo<CancelCaptureButton>& t) {
    t.Method("OnCancelled", &CancelCaptureButton::OnCancelled);
}

void CancelCaptureButton::OnCancelled() { CaptureController::Instance()->TryDeactivate(); }

}  // namespace TesselKit::Capture
