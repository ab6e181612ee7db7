#pragma once
// A button of a dialog: its text and what a click does.
#include <functional>
#include <string>

#include "platform/core/Event.h"

namespace TesselKit::DialogSystem {

class DialogButton {
public:
    DialogButton() = default;
    // Subscribes `callback` (when given) to onClick.
    DialogButton(std::string mainText, std::function<void()> callback);

    std::string mainText;
    platform::Event<> onClick;
};

}  // namespace TesselKit::DialogSystem
