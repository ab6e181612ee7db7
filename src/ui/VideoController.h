#pragma once
// The framework's video controller: a full-screen panel that plays a video from the resources,
// from a downloaded file or as a stream, with play/pause, a seek bar and a time label.
//
//   VideoController::ShowVideo(Enum::VideoType::RESOURCE, "demo", [] { MessageBox::HideMessage(); });
//
// A video that cannot be played (missing or damaged, a failed download or stream) closes the
// panel and shows a message; the load never waits on it for ever.
#include <functional>
#include <memory>
#include <string>

#include "foundation/Enum.h"
#include "foundation/MonoSingleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"

namespace TesselKit {

class VideoController : public MonoSingleton<VideoController> {
public:
    static void Describe(platform::TypeInfo<VideoController>& t);
    static inline const std::string kDownloadFailed = "Failed to download video.";
    static inline const std::string kPlayFailed = "Failed to play video.";

    // The download service (set by the content subsystem, which owns it).
    struct Downloads {
        std::function<bool(const std::string& fileName)> check;
        std::function<void(const std::string& url, const std::string& fileName, Callback finished, Callback failed)> start;
        std::function<void(const std::string& fileName)> stop;
    };
    static Downloads& downloads();

    platform::Ref<platform::SceneObject> UI;
    platform::Ref<platform::RawImage> screen;
    platform::Ref<platform::Text> playButtonLabel;
    platform::Ref<platform::Slider> timeSlider;
    platform::Ref<platform::Text> timeLabel;
    std::shared_ptr<platform::VideoClip> videoClip;
    platform::Ref<platform::VideoPlayer> videoPlayer;
    platform::Ref<platform::AudioSource> audioSource;
    Callback readyToPlayCallback;
    Callback closeVideoCallback;
    platform::RoutineHandle playVideoCoroutine;
    Enum::VideoType videoType = Enum::VideoType::RESOURCE;
    std::string videoFileName;
    bool isAutoClose = false;
    bool isAutoPlay = false;
    bool isDownloadFinished = false;

    static void ShowVideo(Enum::VideoType videoType, const std::string& videoFileName, Callback readyToPlayCallback = nullptr,
                          Callback closeVideoCallback = nullptr, bool autoPlay = true, bool autoClose = false);
    void StartVideo();
    void PlayVideo();
    void SetPlayTime();
    void CloseVideo();
    void StopVideo();
    void EndVideo(platform::VideoPlayer* player);
    void FinishedDownloadVideo();
    void FailedDownloadVideo();

    // The load routine is running (downloading or preparing).
    bool isLoading() const { return playVideoCoroutine.IsRunning(); }

    void LateUpdate() override;
    void OnDestroy() override;

protected:
    void SingletonAwake() override;

private:
    platform::Routine LoadVideo();
    void OnPlayerError(platform::VideoPlayer* player, std::string why);
    void Fail(const std::string& message);
    void FitScreen();
    void ShowTime();

    bool playerFailed_ = false;
    bool seekListener_ = false;
};

}  // namespace TesselKit
