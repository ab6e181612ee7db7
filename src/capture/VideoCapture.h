#pragma once
// The video of the capture framework: the cameras of the capture list at 1280x720 and 30 fps
// with what the listener hears, stamped by one clock, encoded off the main thread; the finished
// file goes to the gallery saver.
#include <memory>
#include <string>

#include "capture/CaptureBehavior.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"

namespace platform {
class AudioListener;
}

namespace TesselKit::Capture {

class VideoCapture : public CaptureBehavior {
public:
    VideoCapture();
    ~VideoCapture() override;

    platform::Routine StartCapture() override;
    platform::Routine EndCapture() override;

    void StartRecording();
    void StopRecording();
    void OnStopRecordingAsync();

    platform::Ref<platform::AudioListener> listener;
    int width = 1280, height = 720, framerate = 30;
    int sampleRate = 0;
    int channelCount = 0;
    std::shared_ptr<platform::Mp4Recorder> videoRecorder;
    std::shared_ptr<platform::RecordingClock> recordingClock;
    std::unique_ptr<platform::CameraInput> cameraInput;
    std::unique_ptr<platform::AudioInput> audioInput;
    std::string videoFilePath;

    // The finish of the last recording (null before one was asked for).
    const std::shared_ptr<platform::RecorderFinish>& finishOperation() const { return finish_; }
    // Why the last recording failed (empty when it did not).
    const std::string& failure() const { return failure_; }

private:
    void Fail(const std::string& why);
    std::shared_ptr<platform::RecorderFinish> finish_;
    std::string failure_;
    bool finishFailed_ = false;
};

}  // namespace TesselKit::Capture
