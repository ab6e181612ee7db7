/*
 * Runs a recording from the button press to the saved video. OnClick stops a running recording, or
 * checks three permissions and starts a new one. StopRecording asks the user, and the answer leads
 * to SaveRecording or DeleteRecording. Saving is a coroutine that waits for the recorder to
 * finish, puts the video into the gallery, deletes the recorder's file and shows the outcome.
 */
#include "capture/RecordVideoButton.h"

#include "capture/VideoRecorder.h"
#include "foundation/AppData.h"
#include "foundation/Config.h"
#include "foundation/DateTimeUtility.h"
#include "platform/capture/Gallery.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/math/Color.h"
#include "ui/MessageBox.h"
#include "ui/TweenController.h"

namespace TesselKit {
namespace {

void Hide() { MessageBox::HideMessage(); }

}  // namespace

void RecordVideoButton::Describe(platform::TypeInfo<RecordVideoButton>& t) {
    t.Field("idleImage", &RecordVideoButton::idleImage)
        .Field("videoRecorder", &RecordVideoButton::videoRecorder)
        .Field("isRecording", &RecordVideoButton::isRecording)
        .Field("blinkingDuration", &RecordVideoButton::blinkingDuration)
        .Method("OnClick", &RecordVideoButton::OnClick)
        .Method("StopRecording", &RecordVideoButton::StopRecording)
        .Method("SaveRecording", &RecordVideoButton::SaveRecording)
        .Method("DeleteRecording", &RecordVideoButton::DeleteRecording)
        .Method("FinishRecording", &RecordVideoButton::FinishRecording);
}

void RecordVideoButton::Awake() {
    // A recorder already set in the field wins over the one on the same object.
    if (!videoRecorder) videoRecorder = GetComponent<VideoRecorder>();
}

void RecordVideoButton::OnClick() {
    if (isRecording) {
        StopRecording();
        return;
    }
    // All three answers are read first, because the branches below tell missing storage apart from
    // a missing camera or microphone.
    const bool camera = AppData::CheckPermission(Enum::Permission::CAMERA);
    const bool microphone = AppData::CheckPermission(Enum::Permission::MICROPHONE);
    const bool storage = AppData::CheckPermission(Enum::Permission::STORAGE);
    if (camera && microphone && storage) {
        if (!videoRecorder) return;
        StartRoutine(StartRecordingAtFrameEnd());
        isRecording = true;
        TweenController::BlinkingFromWhiteToColor(idleImage.get(), platform::Color::red, blinkingDuration);
    } else if (camera && microphone) {
        MessageBox::ShowMessage(Enum::MessageType::OK,
                                "Please enable permission to store video file to storage for Kestrel app to take video.", Hide);
        // Nothing is recorded after this request; the user has to press the button again.
        AppData::RequestPermission(Enum::Permission::STORAGE);
    } else {
        MessageBox::ShowMessage(Enum::MessageType::OK,
                                "Please enable permission to access camera and microphone for Kestrel app to take video.", Hide);
        // Storage is not asked for here even when it is missing too. A later press reaches the
        // branch above once camera and microphone are granted.
        if (!camera) AppData::RequestPermission(Enum::Permission::CAMERA);
        if (!microphone) AppData::RequestPermission(Enum::Permission::MICROPHONE);
    }
}

platform::Routine RecordVideoButton::StartRecordingAtFrameEnd() {
    co_await platform::EndOfFrame();
    // The reference is looked up again after the wait, since the recorder may have gone by then.
    if (VideoRecorder* r = videoRecorder.get()) r->StartRecording({});
}

void RecordVideoButton::StopRecording() {
    TweenController::StopBlinkingBackToWhite(idleImage.get());
    if (VideoRecorder* r = videoRecorder.get()) r->StopRecording();
    isRecording = false;
    // The recorder has already been told to stop when the question appears, so the answer decides
    // only what happens to the file.
    MessageBox::ShowMessage(Enum::MessageType::YES_NO, "Do you want to save your video?", [this] { SaveRecording(); },
                            [this] { DeleteRecording(); });
}

void RecordVideoButton::SaveRecording() { StartRoutine(ProcessRecording()); }

void RecordVideoButton::DeleteRecording() {
    MessageBox::HideMessage();
    if (VideoRecorder* r = videoRecorder.get()) r->DeleteRecording();
}

void RecordVideoButton::FinishRecording() { MessageBox::HideMessage(); }

platform::Routine RecordVideoButton::ProcessRecording() {
    // The video may not be complete right after the stop, so the state is polled once a frame. The
    // loop also ends when the recorder disappears, which the check after it catches.
    while (videoRecorder && videoRecorder->GetRecordingState() != Enum::VideoRecordingState::FINISH)
        co_await platform::NextFrame();
    VideoRecorder* r = videoRecorder.get();
    if (!r) co_return;
    const std::string name =
        Config::FILE_PREFIX + DateTimeUtility::GetDateTimeAsString(Config::FILE_DATE_FORMAT) + Config::EXT_VIDEO_FORMAT;
    std::string path = r->GetVideoFilePath();
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    platform::GallerySaveResult result;
    // An empty path means there is no file to save, so the gallery is not called and an error text
    // is set instead.
    if (!path.empty()) result = platform::Gallery::SaveVideo(path, Config::FILE_FOLDER, name);
    else result.error = "no video was written";
    if (!result.error.empty()) platform::Log::Error("Video has not been saved: " + result.error);
    const bool saved = result.saved();
    // The gallery keeps its own copy; the recorder's file is not needed any more.
    r->DeleteRecording();
    MessageBox::ShowMessage(Enum::MessageType::OK,
                            saved ? "Video has been saved."
                                  : "Video has not been saved. Please give permission to write to your storage.",
                            [this] { FinishRecording(); });
}

}  // namespace TesselKit
