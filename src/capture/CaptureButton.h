#pragma once
// The shutter: a press shorter than 1.5 s takes a photo, a longer one starts a recording, and
// the next press stops it.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/EventHandlers.h"

namespace TesselKit::Capture {

class CaptureController;

class CaptureButton : public platform::Component, public platform::IPointerDownHandler, public platform::IPointerUpHandler {
public:
    static void Describe(platform::TypeInfo<CaptureButton>& t);
    platform::Ref<CaptureController> controller;

    void Start() override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;

private:
    CaptureController* Controller();
};

}  // namespace TesselKit::Capture
