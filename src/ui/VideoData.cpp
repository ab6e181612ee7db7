/*
 * Lists the loaded videos as plain file names or as a name-to-file map.
 */
#include "ui/VideoData.h"

namespace TesselKit {

void VideoData::DescribeXml(XmlFields<VideoData>& x) { x.Base<ItemData>().Field("fileName", &VideoData::fileName); }

std::vector<std::string> VideoDataContainer::GetFiles() {
    std::vector<std::string> files;
    // This list keeps the data's order and any repeats, whereas the map below is sorted by name.
    for (const VideoData& item : Instance().data) files.push_back(item.fileName);
    return files;
}

std::map<std::string, std::string> VideoDataContainer::GetNamesAndFiles() {
    std::map<std::string, std::string> out;
    for (const VideoData& item : Instance().data) out.emplace(item.name, item.fileName);
    return out;
}

}  // namespace TesselKit
