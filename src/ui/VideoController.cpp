/*
 * Loads a video from one of three sources into a single player and runs the panel around it.
 * ShowVideo stores the request in the singleton's fields and StartVideo launches LoadVideo as a
 * routine, which waits for a download if one is needed, then for the player to be prepared, before
 * it shows the panel. Player errors and finished downloads only set flags that the routine polls,
 * so it reacts up to about a second later. Failures and ordinary closing meet in CloseVideo, which
 * stops playback, hides the panel and runs the close callback.
 */
#include "ui/VideoController.h"

#include <algorithm>

#include "foundation/Config.h"
#include "foundation/GeneralFunction.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"
#include "ui/AudioController.h"
#include "ui/MessageBox.h"

namespace TesselKit {

void VideoController::Describe(platform::TypeInfo<VideoController>& t) {
    t.Base<MonoSingleton<VideoController>>()
        .Field("UI", &VideoController::UI)
        .Field("screen", &VideoController::screen)
        .Field("playButtonLabel", &VideoController::playButtonLabel)
        .Field("timeSlider", &VideoController::timeSlider)
        .Field("timeLabel", &VideoController::timeLabel)
        .Field("videoClip", &VideoController::videoClip)
        .Field("videoPlayer", &VideoController::videoPlayer)
        .Field("audioSource", &VideoController::audioSource)
        .Field("videoType", &VideoController::videoType)
        .Field("videoFileName", &VideoController::videoFileName)
        .Field("isAutoClose", &VideoController::isAutoClose)
        .Field("isAutoPlay", &VideoController::isAutoPlay)
        .Field("isDownloadFinished", &VideoController::isDownloadFinished)
        .Method("StartVideo", &VideoController::StartVideo)
        .Method("PlayVideo", &VideoController::PlayVideo)
        .Method("SetPlayTime", &VideoController::SetPlayTime)
        .Method("CloseVideo", &VideoController::CloseVideo)
        .Method("StopVideo", &VideoController::StopVideo)
        .Method("FinishedDownloadVideo", &VideoController::FinishedDownloadVideo)
        .Method("FailedDownloadVideo", &VideoController::FailedDownloadVideo);
}

// The table is a function-local static, built on the first call, so its functions can be set
// before a controller exists. They start out empty, which is why callers test each one before use.
VideoController::Downloads& VideoController::downloads() {
    static Downloads d;
    return d;
}

void VideoController::SingletonAwake() {
    videoPlayer = GetComponent<platform::VideoPlayer>();
    audioSource = GetComponent<platform::AudioSource>();
    if (audioSource) {
        audioSource->playOnAwake = false;
        audioSource->Pause();
    }
    if (videoPlayer) {
        videoPlayer->playOnAwake = false;
        videoPlayer->source = platform::VideoSource::Url;
        videoPlayer->SetTargetAudioSource(0, audioSource.get());
        videoPlayer->EnableAudioTrack(0, true);
        videoPlayer->loopPointReached.AddListener(this, &VideoController::EndVideo);
        videoPlayer->errorReceived.AddListener(this, &VideoController::OnPlayerError);
    }
    // The flag keeps a repeated awake from attaching a second listener, which would make one
    // slider move seek twice.
    if (timeSlider && !seekListener_) {
        timeSlider->onValueChanged.AddListener(this, [this](float) { SetPlayTime(); });
        seekListener_ = true;
    }
}

// Takes back the two player listeners added in SingletonAwake, since they are bound to this
// object.
void VideoController::OnDestroy() {
    if (videoPlayer) {
        videoPlayer->loopPointReached.RemoveListener(this, &VideoController::EndVideo);
        videoPlayer->errorReceived.RemoveListener(this, &VideoController::OnPlayerError);
    }
}

// LoadVideo takes no arguments and reads the request from the fields, some of them only after its
// waits, so all of them are filled in before StartVideo.
void VideoController::ShowVideo(Enum::VideoType videoType, const std::string& videoFileName, Callback readyToPlayCallback,
                                Callback closeVideoCallback, bool autoPlay, bool autoClose) {
    VideoController& c = *Instance();
    c.readyToPlayCallback = std::move(readyToPlayCallback);
    c.closeVideoCallback = std::move(closeVideoCallback);
    c.isAutoPlay = autoPlay;
    c.isAutoClose = autoClose;
    c.videoType = videoType;
    c.videoFileName = videoFileName;
    c.StartVideo();
}

void VideoController::StartVideo() {
    // A load still in progress is stopped first, so that two routines never drive the same player.
    if (playVideoCoroutine.IsRunning()) playVideoCoroutine.Stop();
    playVideoCoroutine = StartRoutine(LoadVideo());
}

platform::Routine VideoController::LoadVideo() {
    // Cleared for each load, otherwise an error left from an earlier video would end this one at
    // its first check.
    playerFailed_ = false;
    platform::VideoPlayer* player = videoPlayer.get();
    if (!player) {
        platform::Log::Error("The video controller has no video player");
        co_return;
    }
    player->Stop();
    switch (videoType) {
        case Enum::VideoType::STREAM:
            if (Config::URL_STREAMING().empty()) {
                platform::Log::Warning("No streaming address is set; the video " + videoFileName + " cannot be streamed");
                // Emptying the handle makes StopVideo, reached through Fail and CloseVideo, return
                // early instead of stopping the very routine that is executing here.
                playVideoCoroutine = {};
                Fail(kDownloadFailed);
                co_return;
            }
            player->source = platform::VideoSource::Url;
            player->url = Config::URL_STREAMING() + videoFileName;
            break;
        case Enum::VideoType::DOWNLOAD:
            if (!(downloads().check && downloads().check(videoFileName))) {
                // Reset before the download starts: a finished callback that fires during the
                // start call then leaves the flag true, and the loop below ends without waiting.
                isDownloadFinished = false;
                if (!downloads().start) {
                    playVideoCoroutine = {};
                    Fail(kDownloadFailed);
                    co_return;
                }
                downloads().start(Config::URL_STORAGE() + videoFileName, videoFileName, [this] { FinishedDownloadVideo(); },
                                  [this] { FailedDownloadVideo(); });
                while (!isDownloadFinished) co_await platform::Seconds(1);
            }
            player->source = platform::VideoSource::Url;
            player->url = Config::STREAMING_PATH_ANDROID() + videoFileName;
            break;
        case Enum::VideoType::RESOURCE: {
            // A local name: the field keeps the name given, so that StartVideo can load it again.
            const std::string resource = Config::RESOURCE_VIDEO_PATH() + videoFileName;
            videoClip = platform::Resources::Load<platform::VideoClip>(resource);
            // A missing clip is only logged here; the routine carries on to Prepare and leaves
            // through the error check below if the player reports a failure.
            if (!videoClip) platform::Log::Warning("No video resource " + resource);
            player->source = platform::VideoSource::VideoClip;
            player->clip = videoClip;
            break;
        }
    }
    player->Prepare();
    while (!player->isPrepared()) {
        if (playerFailed_) {
            playVideoCoroutine = {};  // the failure closes the video; this routine ends by itself
            // The condition groups as (stream or network error), so a stream always gets the
            // download message, while a downloaded or resource video gets the play message unless
            // the player's last error came from the network.
            Fail(videoType == Enum::VideoType::STREAM || player->lastErrorFromNetwork() ? kDownloadFailed : kPlayFailed);
            co_return;
        }
        co_await platform::Seconds(1);
    }
    // The texture and the picture size are read only once the player is prepared, and the panel is
    // shown after the screen has been fitted.
    if (screen) screen->texture = player->texture();
    FitScreen();
    if (UI) UI->SetActive(true);
    if (audioSource) {
        audioSource->volume = AudioController::GetVolume(Enum::AudioType::BGM);
        audioSource->mute = AudioController::Instance()->isBGMMuted;
    }
    ShowTime();
    // PlayVideo is a toggle; it starts playback here because the player was stopped at the top of
    // the routine and has only been prepared since.
    if (isAutoPlay) PlayVideo();
    if (readyToPlayCallback) readyToPlayCallback();
}

void VideoController::OnPlayerError(platform::VideoPlayer*, std::string) { playerFailed_ = true; }

// Closing comes first, so closeVideoCallback has already run when the message appears, and a
// callback that hides the message box does not take this message down.
void VideoController::Fail(const std::string& message) {
    CloseVideo();
    MessageBox::ShowMessage(Enum::MessageType::OK, message, [] { MessageBox::HideMessage(); });
}

void VideoController::FitScreen() {
    if (!screen || !videoPlayer || videoPlayer->width() <= 0 || videoPlayer->height() <= 0) return;
    platform::RectTransform* rt = screen->rectTransform();
    const platform::Transform* parent = rt ? rt->parent() : nullptr;
    const auto* area = dynamic_cast<const platform::RectTransform*>(parent);
    if (!rt || !area) return;
    const platform::Rect r = area->rect();
    const float aspect = static_cast<float>(videoPlayer->width()) / static_cast<float>(videoPlayer->height());
    // Takes the largest width that keeps the video's shape inside the parent. For a 1920x1080
    // video in a 1600x1000 area the height would allow about 1778, so the width is 1600 and the
    // height 900; a 4:3 video in a 1920x1080 area becomes 1440x1080.
    const float w = std::min(r.width, r.height * aspect);
    rt->SetSizeDelta({w, w / aspect});
}

void VideoController::PlayVideo() {
    if (!videoPlayer || !audioSource) return;
    if (!audioSource->isPlaying()) audioSource->Play();
    if (videoPlayer->isPlaying()) {
        videoPlayer->Pause();
        if (playButtonLabel) playButtonLabel->text = "Play";
    } else {
        videoPlayer->Play();  // at the end it starts again from the beginning
        if (playButtonLabel) playButtonLabel->text = "Pause";
    }
}

// The slider holds a share of the length: 0.25 of a 120 s video seeks to 30 s. Playback always
// resumes after a seek, even if the video was paused, hence the label change.
void VideoController::SetPlayTime() {
    if (!videoPlayer || !timeSlider || !videoPlayer->isPrepared()) return;
    videoPlayer->Pause();
    videoPlayer->SetTime(videoPlayer->length() * timeSlider->value());
    videoPlayer->Play();
    if (playButtonLabel) playButtonLabel->text = "Pause";
}

void VideoController::ShowTime() {
    if (!videoPlayer) return;
    const double length = videoPlayer->length();
    // Setting the value without notifying keeps this update from calling SetPlayTime, which would
    // otherwise seek on every frame of playback. The length check avoids dividing by zero.
    if (timeSlider && length > 0) timeSlider->SetValueWithoutNotify(static_cast<float>(videoPlayer->time() / length));
    if (timeLabel)
        timeLabel->text = GeneralFunction::ConvertSecondsToHourFormat(static_cast<float>(videoPlayer->time())) + "/" +
                          GeneralFunction::ConvertSecondsToHourFormat(static_cast<float>(length));
}

void VideoController::LateUpdate() {
    if (videoPlayer && videoPlayer->isPlaying()) ShowTime();
}

void VideoController::EndVideo(platform::VideoPlayer*) {
    ShowTime();
    if (isAutoClose) CloseVideo();
    if (playButtonLabel) playButtonLabel->text = "Play";
}

// Fail and FailedDownloadVideo come through here too, so closeVideoCallback also runs for a video
// that never played.
void VideoController::CloseVideo() {
    if (videoPlayer) videoPlayer->Stop();
    if (audioSource) audioSource->Stop();
    if (UI) UI->SetActive(false);
    StopVideo();
    if (closeVideoCallback) closeVideoCallback();
}

void VideoController::StopVideo() {
    if (!playVideoCoroutine) return;
    if (videoType == Enum::VideoType::DOWNLOAD && downloads().stop) downloads().stop(videoFileName);
    playVideoCoroutine.Stop();
}

void VideoController::FinishedDownloadVideo() { isDownloadFinished = true; }

// Called while LoadVideo is still waiting for the download; CloseVideo reaches StopVideo, which
// ends that wait.
void VideoController::FailedDownloadVideo() {
    CloseVideo();
    MessageBox::ShowMessage(Enum::MessageType::OK, kDownloadFailed, [] { MessageBox::HideMessage(); });
}

}  // namespace TesselKit
