/*
 * Polls for a press each frame and schedules the object to be hidden after a delay.
 */
#include "capture/dinPhotoInstruction.h"

#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

void dinPhotoInstruction::Describe(platform::TypeInfo<dinPhotoInstruction>& t) { t.Method("Hide", &dinPhotoInstruction::Hide); }

void dinPhotoInstruction::Update() {
    // The IsInvoking test keeps later taps from scheduling again: taps at 1 s and 2 s still hide
    // it at 4 s.
    if (platform::Input::GetMouseButtonDown(0) && !IsInvoking("Hide")) Invoke("Hide", kHideSeconds);
}

void dinPhotoInstruction::Hide() { gameObject().SetActive(false); }
