/*
 * Records the capture cameras and the heard sound into one MP4 and hands the finished file to the
 * gallery saver. StartCapture makes the recorder and, at the end of a frame, attaches the camera
 * and audio inputs, which share that recorder and one clock. EndCapture drops the inputs, asks the
 * recorder to finish, then waits frame by frame until the finish callback has set either
 * videoFilePath or finishFailed_. Those two members are the signal between callback and routine,
 * so StartCapture resets both before a new recording.
 */
#include "capture/VideoCapture.h"

#include <filesystem>

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "capture/CaptureManager.h"
#include "foundation/Enum.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSettings.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/log/Log.h"
#include "ui/MessageBox.h"

namespace TesselKit::Capture {

VideoCapture::VideoCapture()
    : sampleRate(platform::AudioSettings::outputSampleRate()),
      channelCount(static_cast<int>(platform::AudioSettings::speakerMode())) {}

VideoCapture::~VideoCapture() {
    // The finish callback captures this, so it is detached before the members it writes to are
    // destroyed.
    if (finish_) finish_->Then(nullptr);
    cameraInput.reset();
    audioInput.reset();
    // An unfinished recording is aborted (its file removed); a finished one nobody took is removed.
    videoRecorder.reset();
    // isCapturing stays true until EndCapture has handed the file over and removed it, so a
    // successful finish seen here with the flag set means the file is still this object's to
    // delete.
    if (finish_ && finish_->isDone() && finish_->ok() && isCapturing) {
        std::error_code ec;
        std::filesystem::remove(finish_->path(), ec);
    }
}

void VideoCapture::Fail(const std::string& why) {
    failure_ = why;
    platform::Log::Error("Video has not been saved: " + why);
    MessageBox::ShowMessage(Enum::MessageType::OK, "Video has not been saved. " + why, [] { MessageBox::HideMessage(); });
}

platform::Routine VideoCapture::StartCapture() {
    platform::RecorderSettings s;
    s.width = width;
    s.height = height;
    s.frameRate = framerate;
    s.sampleRate = sampleRate;
    s.channelCount = channelCount;
    // A window's real clock cannot wait for the encoder; a fixed-step run can and loses nothing.
    s.dropWhenBusy = platform::Engine::HasCurrent() && platform::Engine::Current().clock().useWallClock;
    std::string error;
    failure_.clear();
    finishFailed_ = false;
    finish_.reset();
    // Made before the wait, so a recorder that cannot be created ends the routine with no inputs
    // made.
    videoRecorder = platform::Mp4Recorder::Create(s, &error);
    if (!videoRecorder) {
        Fail("The recording cannot start: " + error);
        co_return;
    }
    videoFilePath.clear();
    co_await platform::EndOfFrame();
    StartRecording();
}

void VideoCapture::StartRecording() {
    if (!listener)
        if (platform::Camera* main = platform::Camera::main())
            listener = main->gameObject().GetComponent<platform::AudioListener>();
    recordingClock = std::make_shared<platform::EngineClock>();
    std::vector<platform::Camera*> cameras = LiveCameras();
    if (cameras.empty())
        if (platform::Camera* main = platform::Camera::main()) cameras.push_back(main);
    cameraInput = std::make_unique<platform::CameraInput>(videoRecorder, recordingClock, cameras);
    audioInput = std::make_unique<platform::AudioInput>(videoRecorder, recordingClock);
    isCapturing = true;
    platform::Log::Info("Start Record");
    Analytics::FirebaseManager::CurrentAnalytics().SelectMenuRecord();
}

platform::Routine VideoCapture::EndCapture() {
    co_await platform::EndOfFrame();
    // This has to come before the loop, because it starts the finish that the loop waits for.
    StopRecording();
    while (videoFilePath.empty() && !finishFailed_) co_await platform::NextFrame();
    if (finishFailed_) {
        isCapturing = false;
        co_return;
    }
    CaptureManager::TrySaveVideo(videoFilePath);
    platform::Log::Info("saving video to " + videoFilePath);
    // The gallery has its own copy now.
    std::error_code ec;
    std::filesystem::remove(videoFilePath, ec);
    isCapturing = false;
}

void VideoCapture::StopRecording() {
    // Both inputs let go of the recorder before it is asked to finish, so neither feeds a file
    // that is being closed.
    if (cameraInput) cameraInput->Dispose();
    if (audioInput) audioInput->Dispose();
    cameraInput.reset();
    audioInput.reset();
    OnStopRecordingAsync();
    platform::Log::Info("Recording stopped");
}

void VideoCapture::OnStopRecordingAsync() {
    // Without a recorder no callback will ever come; the flag lets EndCapture leave its loop
    // instead of waiting forever.
    if (!videoRecorder) {
        finishFailed_ = true;
        return;
    }
    finish_ = videoRecorder->FinishWriting();
    finish_->Then([this](const platform::RecorderFinish& f) {
        if (!f.ok()) {
            finishFailed_ = true;
            Fail(f.error());
            return;
        }
        videoFilePath = f.path();
        platform::Log::Info("FinishWriting: " + videoFilePath);
    });
}

}  // namespace TesselKit::Capture
