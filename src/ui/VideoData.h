#pragma once
// The named videos of the video controller, the XML resource VideoData.xml.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataContainer.h"
#include "foundation/ItemData.h"

namespace TesselKit {

class VideoData : public ItemData {
public:
    static constexpr std::string_view kClassName = "VideoData";
    static void DescribeXml(XmlFields<VideoData>& x);

    std::string fileName;
};

class VideoDataContainer : public DataContainer<VideoData> {
public:
    static std::vector<std::string> GetFiles();
    // Names are unique; a repeated name keeps its first file.
    static std::map<std::string, std::string> GetNamesAndFiles();
};

}  // namespace TesselKit
