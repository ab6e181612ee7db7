#pragma once
// Holds the audio source through which the info panel plays voice-over.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainVoices : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainVoices>& t);

    platform::Ref<platform::AudioSource> aSource;
};
