#pragma once
// A button that switches between two states, showing one picture per state and raising an
// event as it enters each.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

namespace platform {
class Button;
class Sprite;
}  // namespace platform

namespace TesselKit {

class ButtonToggleSwapImage : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ButtonToggleSwapImage>& t);

    platform::Ref<platform::Button> _btn;
    std::shared_ptr<platform::Sprite> _imageToggleOn;
    std::shared_ptr<platform::Sprite> _imageToggleOff;
    platform::Event<> _onToggleOn;
    platform::Event<> _onToggleOff;
    bool _isActive = false;

    // From on to off, or from off to on.
    void PushToggle();
    // Raises _onToggleOn, then shows the on picture.
    void ToggleOn();
    // Raises _onToggleOff, then shows the off picture.
    void ToggleOff();
    void SwapImageOn();
    void SwapImageOff();

private:
    void Show(const std::shared_ptr<platform::Sprite>& picture);
};

}  // namespace TesselKit
