#pragma once
// The T-rex scene's ambient sounds: a random clip at a random pitch at the start, then another
// every two or three seconds.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

class trex_sfx : public platform::Component {
public:
    static void Describe(platform::TypeInfo<trex_sfx>& t);

    std::vector<std::shared_ptr<platform::AudioClip>> auds;
    platform::Ref<platform::AudioSource> aSource;

    void Start() override;

private:
    platform::Routine Ambience();
    void PlayRandom(float minPitch, float maxPitch);
};
