#pragma once
// The voice records of one language for the index-based player, by position or by identifier.
#include <string>
#include <vector>

#include "content/VoiceOverAudioData.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::SeriesVivo {

class AudioBundle : public platform::Component {
public:
    static void Describe(platform::TypeInfo<AudioBundle>& t);

    std::vector<VoiceOverAudioData> data;

    // The record at `index`; null outside the list.
    const VoiceOverAudioData* GetVoice(int index) const;
    // The first record whose identifier equals `name`, ignoring case; null when none does.
    const VoiceOverAudioData* GetVoice(const std::string& name) const;
};

}  // namespace TesselKit::SeriesVivo
