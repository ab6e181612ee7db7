/*
 * Opens the configured video and, while it is still loading, covers it with a box the user can
 * cancel. OnClick starts the VideoController first and then asks whether loading is under way.
 * CloseMessageBox is handed to the controller as a callback, while CancelPlayVideo is stored in
 * the box for its cancel button and closes both.
 */
#include "ui/PlayVideoButton.h"

#include "ui/MessageBox.h"
#include "ui/VideoController.h"

namespace TesselKit::UI {

void PlayVideoButton::Describe(platform::TypeInfo<PlayVideoButton>& t) {
    t.Field("videoType", &PlayVideoButton::videoType)
        .Field("videoName", &PlayVideoButton::videoName)
        .Field("fileName", &PlayVideoButton::fileName)
        .Method("OnClick", &PlayVideoButton::OnClick);
}

void PlayVideoButton::OnClick() {
    // A RESOURCE video is named by `fileName`, every other type by `videoName`.
    const std::string& name = videoType == Enum::VideoType::RESOURCE ? fileName : videoName;
    VideoController::ShowVideo(videoType, name, &PlayVideoButton::CloseMessageBox, nullptr, true, false);
    // A video that fails at once has closed already and shows its message: keep that one.
    if (VideoController::Instance()->isLoading()) MessageBox::ShowLoading(kPreparing, &PlayVideoButton::CancelPlayVideo, false);
}

void PlayVideoButton::CloseMessageBox() { MessageBox::HideMessage(); }

void PlayVideoButton::CancelPlayVideo() {
    MessageBox::HideMessage();
    VideoController::Instance()->CloseVideo();
}

}  // namespace TesselKit::UI
