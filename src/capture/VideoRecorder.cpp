/*
 * Records a set of cameras together with the microphone into an MP4, moving videoRecordingState
 * from PREPARING through RECORDING to FINISH. StartRecording makes the recorder and the camera
 * input at once, while the StartMicrophone routine waits over several frames for sound before it
 * reports RECORDING. StopRecording takes the inputs down and asks for the finish, whose callback
 * stores the path through OnRecording. FINISH with an empty path means that the recording failed.
 */
#include "capture/VideoRecorder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/Config.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/capture/RecordingClock.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Camera.h"
#include "platform/log/Log.h"

namespace TesselKit {

void VideoRecorder::Describe(platform::TypeInfo<VideoRecorder>& t) {
    t.Field("audioSource", &VideoRecorder::audioSource)
        .Field("cameras", &VideoRecorder::cameras)
        .Field("videoFilePath", &VideoRecorder::videoFilePath)
        .Method("StopRecording", &VideoRecorder::StopRecording)
        .Method("DeleteRecording", &VideoRecorder::DeleteRecording);
}

VideoRecorder::~VideoRecorder() {
    // The callback set in StopRecording captures this and must not run once the object is gone.
    if (finish_) finish_->Then(nullptr);
}

void VideoRecorder::Awake() {
    // An assigned source wins, then one already on this object; failing both, a new one is added.
    if (!audioSource) audioSource = GetComponent<platform::AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<platform::AudioSource>();
}

void VideoRecorder::StartRecording(const std::vector<platform::Camera*>& list) {
    videoRecordingState = Enum::VideoRecordingState::PREPARING;
    videoFilePath.clear();
    recordingClock = std::make_shared<platform::EngineClock>();
    platform::RecorderSettings s;
    // Clearing the lowest bit rounds an odd size down to an even one, 1081 to 1080, as common
    // 4:2:0 video formats need.
    s.width = Config::VIDEO_SCREEN_WIDTH() & ~1;
    s.height = Config::VIDEO_SCREEN_HEIGHT() & ~1;
    s.frameRate = Config::VIDEO_FPS;
    s.sampleRate = Config::VIDEO_AUDIO_FRAMERATE();
    s.channelCount = Config::VIDEO_AUDIO_CHANNEL_COUNT();
    // Needs a current engine; unlike VideoCapture, this does not test for one first.
    s.dropWhenBusy = platform::Engine::Current().clock().useWallClock;
    std::string error;
    videoRecorder = platform::Mp4Recorder::Create(s, &error);
    if (!videoRecorder) {
        platform::Log::Error("The recording cannot start: " + error);
        // A failed start goes straight to FINISH with no path, so a caller polling the state is
        // not left at PREPARING.
        OnRecording("");
        return;
    }
    std::vector<platform::Camera*> cams;
    // Null entries are skipped, so a list holding nothing but nulls falls back to the main camera
    // just as an empty one does.
    for (platform::Camera* c : list)
        if (c) cams.push_back(c);
    if (cams.empty())
        if (platform::Camera* main = platform::Camera::main()) cams.push_back(main);
    cameraInput = std::make_unique<platform::CameraInput>(videoRecorder, recordingClock, cams);
    StartRoutine(StartMicrophone(videoRecorder));
}

// The microphone fills its clip as frames pass: wait for its first samples (a while at most),
// then play it from where it is, looping, through the muted source the recording listens to.
platform::Routine VideoRecorder::StartMicrophone(std::shared_ptr<platform::Mp4Recorder> recorder) {
    auto clip = platform::Microphone::Start("", true, 60, 480000);
    // The limit is in real time, not frames: a wait begun at 10.0 s ends by about 12.0 s whatever
    // the frame rate.
    const double giveUp = platform::Engine::Current().clock().RealNow() + kMicrophoneWaitSeconds;
    while (clip && platform::Microphone::GetPosition("") <= 0 && platform::Engine::Current().clock().RealNow() < giveUp)
        co_await platform::NextFrame();
    if (recorder != videoRecorder) co_return;  // stopped meanwhile
    platform::AudioSource* source = audioSource.get();
    // The position is tested again because the loop also ends when time runs out.
    if (clip && source && platform::Microphone::GetPosition("") > 0) {
        source->clip = clip;
        source->loop = true;
        source->Play();
        source->SetTimeSamples(platform::Microphone::GetPosition(""));
        audioInput = std::make_unique<platform::AudioInput>(videoRecorder, recordingClock, *source, true);
    } else {
        platform::Log::Warning("The microphone gives no sound; recording without it");
    }
    videoRecordingState = Enum::VideoRecordingState::RECORDING;
}

void VideoRecorder::StopRecording() {
    platform::Microphone::End("");
    if (platform::AudioSource* source = audioSource.get()) source->Stop();
    if (audioInput) audioInput->Dispose();
    audioInput.reset();
    if (cameraInput) cameraInput->Dispose();
    cameraInput.reset();
    // With no recorder there is nothing to finish; after a failed start the state is already
    // FINISH.
    if (!videoRecorder) return;
    finish_ = videoRecorder->FinishWriting();
    finish_->Then([this](const platform::RecorderFinish& f) {
        if (!f.ok()) platform::Log::Error("Video has not been saved: " + f.error());
        OnRecording(f.ok() ? f.path() : std::string());
    });
}

void VideoRecorder::OnRecording(const std::string& path) {
    videoFilePath = path;
    videoRecordingState = Enum::VideoRecordingState::FINISH;
}

void VideoRecorder::DeleteRecording() {
    // all_of is true for an empty range, so this covers an empty path as well as one of spaces.
    // Taking unsigned char matters because isspace is undefined for negative values.
    const bool blank = std::all_of(videoFilePath.begin(), videoFilePath.end(), [](unsigned char c) { return std::isspace(c); });
    if (blank) return;
    std::error_code ec;
    // videoFilePath keeps its value after the removal, so a second call finds no file and does
    // nothing.
    if (std::filesystem::exists(videoFilePath, ec)) std::filesystem::remove(videoFilePath, ec);
}

}  // namespace TesselKit
