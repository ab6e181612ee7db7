#pragma once
// The capture indicator's elapsed-time label: TimerText's behaviour on a TKGameObject.
#include <memory>

#include "foundation/Generic/GenericTimer.h"
#include "foundation/TKGameObject.h"
#include "platform/core/Reflection.h"

namespace platform {
class Text;
}

namespace TesselKit::UI {

class TimerText : public TKGameObject {
public:
    static void Describe(platform::TypeInfo<TimerText>& t);

    platform::Ref<platform::Text> text;
    std::unique_ptr<Generic::GenericTimer> timer;
    bool timerStart = false;

    // Only when the object is not already in that state.
    void SetActive(bool isActive) override;
};

}  // namespace TesselKit::UI
