#pragma once
// Types a label in a loop while the component is enabled (TweenController::LoopTyping).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Text;
}

namespace TesselKit {

class LoopTypingTween : public platform::Component {
public:
    static void Describe(platform::TypeInfo<LoopTypingTween>& t);

    platform::Ref<platform::Text> loopText;
    std::string startText;
    std::string endText;
    float duration = 1;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace TesselKit
