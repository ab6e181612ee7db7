#pragma once
// The audio controller's small UI components: a mute toggle, a volume slider, play and stop
// buttons, each for the kind of sound it is set to.
#include <string>

#include "foundation/Enum.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace TesselKit::UI {

class MuteAudioToggle : public platform::Component {
public:
    static void Describe(platform::TypeInfo<MuteAudioToggle>& t);
    Enum::AudioType audioType = Enum::AudioType::SFX;
    platform::Ref<platform::Toggle> thisToggle;

    void Awake() override;
    void Start() override;
    void OnToggle(bool isOn);
};

class VolumeSlider : public platform::Component {
public:
    static void Describe(platform::TypeInfo<VolumeSlider>& t);
    Enum::AudioType audioType = Enum::AudioType::SFX;
    platform::Ref<platform::Slider> thisSlider;

    void Awake() override;
    void Start() override;
    void OnSlide(float value);
};

class PlayAudioButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<PlayAudioButton>& t);
    Enum::AudioType audioType = Enum::AudioType::SFX;
    std::string audioName;

    void OnClick();
};

class StopAudioButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<StopAudioButton>& t);
    Enum::AudioType audioType = Enum::AudioType::SFX;

    void OnClick();
};

}  // namespace TesselKit::UI
