#pragma once
// The stand-alone recorder: the given cameras (or the main camera) with the microphone, which
// plays through this object's audio source muted, so it is recorded and not heard.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Enum.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class AudioSource;
class Camera;
}

namespace TesselKit {

class VideoRecorder : public platform::Component {
public:
    static void Describe(platform::TypeInfo<VideoRecorder>& t);
    // How long to wait for the microphone's first samples before recording without it.
    static constexpr float kMicrophoneWaitSeconds = 2;

    ~VideoRecorder() override;

    platform::Ref<platform::AudioSource> audioSource;
    std::vector<platform::Ref<platform::Camera>> cameras;
    std::shared_ptr<platform::RecordingClock> recordingClock;
    std::shared_ptr<platform::Mp4Recorder> videoRecorder;
    std::unique_ptr<platform::CameraInput> cameraInput;
    std::unique_ptr<platform::AudioInput> audioInput;
    Enum::VideoRecordingState videoRecordingState = Enum::VideoRecordingState::IDLE;
    std::string videoFilePath;

    void Awake() override;
    // Records `cameras`, or the main camera alone when the list is empty.
    void StartRecording(const std::vector<platform::Camera*>& cameras);
    void StopRecording();
    void DeleteRecording();
    void OnRecording(const std::string& path);
    // The finish of the last recording (null before one was asked for).
    const std::shared_ptr<platform::RecorderFinish>& finishOperation() const { return finish_; }
    Enum::VideoRecordingState GetRecordingState() const { return videoRecordingState; }
    const std::string& GetVideoFilePath() const { return videoFilePath; }

private:
    platform::Routine StartMicrophone(std::shared_ptr<platform::Mp4Recorder> recorder);
    std::shared_ptr<platform::RecorderFinish> finish_;
};

}  // namespace TesselKit
