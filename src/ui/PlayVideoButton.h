#pragma once
// A button that opens a video in the video controller behind a "Preparing Video" box, which
// cancels it.
#include <string>

#include "foundation/Enum.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::UI {

class PlayVideoButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<PlayVideoButton>& t);
    static inline const std::string kPreparing = "Preparing Video";

    Enum::VideoType videoType = Enum::VideoType::RESOURCE;
    std::string videoName;
    std::string fileName;

    void OnClick();
    static void CloseMessageBox();
    static void CancelPlayVideo();
};

}  // namespace TesselKit::UI
