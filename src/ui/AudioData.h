#pragma once
// The named sounds of the audio controller: one item per sound, with its kind and the file under
// the effects or music resource folder. The list is the XML resource AudioData.xml.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataContainer.h"
#include "foundation/Enum.h"
#include "foundation/ItemData.h"

namespace TesselKit {

class AudioData : public ItemData {
public:
    static constexpr std::string_view kClassName = "AudioData";
    static void DescribeXml(XmlFields<AudioData>& x);

    Enum::AudioType soundType = Enum::AudioType::SFX;
    std::string fileName;
};

class AudioDataContainer : public DataContainer<AudioData> {
public:
    // Names of the items of that kind, in list order.
    static std::vector<std::string> GetNamesByType(Enum::AudioType type);
};

}  // namespace TesselKit
