#pragma once
// The recording indicator: shown with its elapsed-time label while a recording runs.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::UI {
class TimerText;
}

namespace TesselKit::Capture {

class CaptureIndicator : public platform::Component {
public:
    static void Describe(platform::TypeInfo<CaptureIndicator>& t);

    platform::Ref<UI::TimerText> timer;
    platform::Ref<platform::SceneObject> mainPanel;

    // Registers with the controller and hides itself and its panel.
    void Start() override;
    // Only when its object is not already in that state: shows or hides it and starts or stops
    // the timer (which restarts at 00:00).
    void SetActive(bool isActive);
};

}  // namespace TesselKit::Capture
