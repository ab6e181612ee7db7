/*
 * Maps the XML fields of a sound onto AudioData and filters the loaded list by kind.
 */
#include "ui/AudioData.h"

namespace TesselKit {

void AudioData::DescribeXml(XmlFields<AudioData>& x) {
    x.Base<ItemData>()
        .EnumField("soundType", &AudioData::soundType, {{Enum::AudioType::SFX, "SFX"}, {Enum::AudioType::BGM, "BGM"}})
        .Field("fileName", &AudioData::fileName);
}

std::vector<std::string> AudioDataContainer::GetNamesByType(Enum::AudioType type) {
    std::vector<std::string> names;
    // Duplicate names are kept, and a kind without items gives an empty vector.
    for (const AudioData& item : Instance().data)
        if (item.soundType == type) names.push_back(item.name);
    return names;
}

}  // namespace TesselKit
