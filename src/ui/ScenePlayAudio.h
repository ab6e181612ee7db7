#pragma once
// Starts a scene's music (or effect) through the audio controller when the scene starts, so the
// stored mute and volume hold; an empty name stops that kind of sound instead (a scene without
// music after one with it).
#include <string>

#include "foundation/Enum.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::UI {

class ScenePlayAudio : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ScenePlayAudio>& t);
    Enum::AudioType audioType = Enum::AudioType::BGM;
    std::string audioName;

    void Start() override;
};

}  // namespace TesselKit::UI
