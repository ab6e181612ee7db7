#include "capture/CaptureIndicator.h"

#include "capture/CaptureController.h"
#include "foundation/UI/TimerText.h"
#include "platform/core/SceneObject.h"

namespace TesselKit::Capture {

void CaptureIndicator::Describe(platform::TypeInfo<CaptureIndicator>& t) {
    t.Field("timer", &CaptureIndicator::timer).Field("mainPanel", &CaptureIndicator::mainPanel).Method("SetActive", &CaptureIndicator::SetActive);
}

void CaptureIndicator::Start() {
    CaptureController::Instance()->indicator = this;
    if (platform::SceneObject* panel = mainPanel.get()) panel->SetActive(false);
    // The timer starts only from hidden: a label left shown in the scene would never count.
    if (UI::TimerText* t = timer.get()) t->SetActive(false);
    gameObject().SetActive(false);
}

void CaptureIndicator::SetActive(bool isActive) {
    if (gameObject().activeSelf() == isActive) return;
    gameObject().SetActive(isActive);
    if (UI::TimerText* t = timer.get()) t->SetActive(isActive);
}

}  // namespace TesselKit::Capture
