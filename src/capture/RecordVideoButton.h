#pragma once
// The stand-alone record button (with a VideoRecorder on its object): checks the camera,
// microphone and storage permissions, records while its image blinks, and asks whether to keep
// the video.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"

namespace TesselKit {

class VideoRecorder;

class RecordVideoButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<RecordVideoButton>& t);

    platform::Ref<platform::Image> idleImage;
    platform::Ref<VideoRecorder> videoRecorder;
    bool isRecording = false;
    float blinkingDuration = 1;

    void Awake() override;
    void OnClick();
    void StopRecording();
    void SaveRecording();
    void DeleteRecording();
    void FinishRecording();

private:
    platform::Routine StartRecordingAtFrameEnd();
    platform::Routine ProcessRecording();
};

}  // namespace TesselKit
