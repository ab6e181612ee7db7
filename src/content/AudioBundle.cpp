/*
 * Finds voice records in one list by position or by name; both lookups return pointers into data,
 * so changing the list can leave them dangling.
 */
#include "content/AudioBundle.h"

#include <algorithm>
#include <cctype>

namespace TesselKit::SeriesVivo {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void AudioBundle::Describe(platform::TypeInfo<AudioBundle>& t) { t.Field("data", &AudioBundle::data); }

const VoiceOverAudioData* AudioBundle::GetVoice(int index) const {
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= data.size()) return nullptr;
    return &data[static_cast<std::size_t>(index)];
}

const VoiceOverAudioData* AudioBundle::GetVoice(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const VoiceOverAudioData& record : data)
        if (Lower(record.identifier) == wanted) return &record;
    return nullptr;
}

}  // namespace TesselKit::SeriesVivo
