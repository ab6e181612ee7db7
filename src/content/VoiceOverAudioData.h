#pragma once
// The voice records of one dinosaur for the index-based player: spoken name and descriptions.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Reflection.h"

struct VoiceOverAudioData {
    std::string identifier;
    std::shared_ptr<platform::AudioClip> title;
    std::shared_ptr<platform::AudioClip> thirdGrade;
    std::shared_ptr<platform::AudioClip> preschool;

    static void Describe(platform::TypeInfo<VoiceOverAudioData>& t) {
        t.Field("identifier", &VoiceOverAudioData::identifier)
            .Field("title", &VoiceOverAudioData::title)
            .Field("thirdGrade", &VoiceOverAudioData::thirdGrade)
            .Field("preschool", &VoiceOverAudioData::preschool);
    }
};
