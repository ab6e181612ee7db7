#pragma once
// Plays a video into a texture (for a RawImage) with its sound on an AudioSource. The source is
// a resource clip or a URL: a local file (a path or file://) or an http(s) address, which is
// downloaded with the web requests' limits before it plays. Time follows the engine's frames.
//
//   player->source = platform::VideoSource::Url;
//   player->url = "file:///home/me/clip.mp4";
//   player->SetTargetAudioSource(0, audio);
//   player->loopPointReached.AddListener([](platform::VideoPlayer*) { ... });
//   player->Prepare();                       // isPrepared() a few frames later, or errorReceived
//   player->Play();
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Texture.h"
#include "platform/video/VideoClip.h"

namespace platform {

class VideoDecoder;
class WebRequest;

enum class VideoSource { VideoClip = 0, Url = 1 };

class VideoPlayer : public Component {
public:
    static void Describe(TypeInfo<VideoPlayer>& t);
    // The longest sound track kept (values: 48 kHz stereo, about 5.8 minutes).
    static constexpr std::size_t kMaxAudioValues = std::size_t(1) << 25;

    VideoPlayer();
    ~VideoPlayer() override;

    VideoSource source = VideoSource::VideoClip;
    std::shared_ptr<VideoClip> clip;
    std::string url;
    bool playOnAwake = true;
    bool isLooping = false;

    // Called at the end of the video (also when it loops).
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*> prepareCompleted;
    // A missing or damaged file, a failed download; the text says why.
    Event<VideoPlayer*, std::string> errorReceived;

    void SetTargetAudioSource(int track, AudioSource* target);
    void EnableAudioTrack(int track, bool enabled);

    // Opens the source at the next update (after a download for http and https); isPrepared
    // once it can play, or errorReceived.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    bool isPreparing() const { return preparing_; }
    void Play();
    void Pause();
    // Back to the start, not prepared (the next Play prepares again).
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return prepared_ && !playing_; }

    double time() const { return time_; }
    void SetTime(double seconds);
    double length() const { return length_; }
    int width() const;
    int height() const;
    // The picture, made when prepared; null before.
    std::shared_ptr<Texture2D> texture() const { return texture_; }
    const std::string& lastError() const { return lastError_; }
    // Whether the last error was a failed download (rather than a missing or damaged file).
    bool lastErrorFromNetwork() const { return networkError_; }
    // The last sound track made (tests, level checks).
    std::shared_ptr<AudioClip> audioClip() const { return audioClip_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OpenFile(const std::string& path);
    void Fail(const std::string& why, bool network = false);
    void ShowPictureAt(double t);
    void SyncAudio();
    void Reset();

    std::unique_ptr<VideoDecoder> decoder_;
    std::shared_ptr<WebRequest> download_;
    std::string downloadFile_;
    // A file to open at the next update (preparing takes a frame, as it would on a device).
    std::string openPath_;
    Ref<AudioSource> audio_;
    bool audioEnabled_ = true;
    std::shared_ptr<AudioClip> audioClip_;
    std::shared_ptr<Texture2D> texture_;
    std::vector<std::uint8_t> rgba_;
    bool prepared_ = false, preparing_ = false, playing_ = false, playAfterPrepare_ = false;
    double time_ = 0, length_ = 0;
    std::string lastError_;
    bool networkError_ = false;
};

}  // namespace platform
