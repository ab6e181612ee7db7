/*
 * Plays a video into a texture with its sound on an audio source. Prepare only notes a path or
 * starts a download; a later Update opens the file through OpenFile, which builds the decoder,
 * sound clip and texture and then starts playback if Play was called meanwhile. While playing,
 * Update advances the clock and shows the picture due. Stop and Fail both go through Reset, after
 * which Prepare must run again.
 */
#include "platform/video/VideoPlayer.h"

#include <cmath>
#include <functional>

#include "platform/audio/AudioClip.h"
#include "platform/core/Time.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/net/WebRequest.h"
#include "platform/video/VideoDecoder.h"

namespace platform {
namespace {

bool IsWebAddress(const std::string& u) {
    const std::string scheme = UrlScheme(u);
    return scheme == "http" || scheme == "https";
}

// The file name's extension, when it is a plain one (it helps the demuxer guess).
std::string ExtensionOf(const std::string& u) {
    // Cuts off query and fragment first, so "clip.mp4?x=1" gives ".mp4". At most five characters
    // may follow the dot, and the check below rejects a dot in a folder name: "v1.0/a" yields
    // ".video".
    const std::string path = u.substr(0, u.find_first_of("?#"));
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot > 6) return ".video";
    std::string ext = path.substr(dot);
    for (char c : ext.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return ".video";
    return ext;
}

}  // namespace

void VideoPlayer::Describe(TypeInfo<VideoPlayer>& t) {
    t.Field("source", &VideoPlayer::source)
        .Field("clip", &VideoPlayer::clip)
        .Field("url", &VideoPlayer::url)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Method("Prepare", &VideoPlayer::Prepare)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
}

VideoPlayer::VideoPlayer() { RegisterVideo(); }

VideoPlayer::~VideoPlayer() { Reset(); }

// Track 0 is the only one supported; other numbers are ignored, here and in EnableAudioTrack.
void VideoPlayer::SetTargetAudioSource(int track, AudioSource* target) {
    if (track == 0) audio_ = target;
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (track == 0) audioEnabled_ = enabled;
}

int VideoPlayer::width() const { return decoder_ ? decoder_->width() : 0; }
int VideoPlayer::height() const { return decoder_ ? decoder_->height() : 0; }

// Returns to the unprepared state and deletes the downloaded file. The download is aborted before
// its file is removed. The texture is left alone, so the last picture stays available.
void VideoPlayer::Reset() {
    if (download_) download_->Abort();
    download_.reset();
    if (!downloadFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(downloadFile_, ec);
        downloadFile_.clear();
    }
    decoder_.reset();
    openPath_.clear();
    prepared_ = preparing_ = playing_ = playAfterPrepare_ = false;
    time_ = length_ = 0;
}

void VideoPlayer::Fail(const std::string& why, bool network) {
    // Read before Reset clears it. The event comes last, so a handler finds the player reset and
    // the error recorded, and may prepare again.
    const bool wasPlaying = playing_;
    Reset();
    if (wasPlaying && audio_) audio_->Stop();
    lastError_ = why;
    networkError_ = network;
    Log::Error("Cannot play the video: " + why);
    errorReceived.Invoke(this, why);
}

void VideoPlayer::Prepare() {
    if (prepared_ || preparing_) return;
    // Play sets this wish before calling Prepare, and Reset would erase it.
    const bool play = playAfterPrepare_;
    Reset();
    playAfterPrepare_ = play;
    lastError_.clear();
    networkError_ = false;
    preparing_ = true;
    if (source == VideoSource::VideoClip) {
        if (!clip) return Fail("no video clip");
        openPath_ = clip->file().string();
        return;
    }
    if (url.empty()) return Fail("no address");
    if (IsWebAddress(url)) {
        const std::filesystem::path folder = Folders::TemporaryCachePath() / "video";
        // The name is a hash of the address, so different videos normally get different files in
        // the shared folder.
        downloadFile_ = (folder / (std::to_string(std::hash<std::string>{}(url)) + ExtensionOf(url))).string();
        download_ = WebRequest::GetFile(url, downloadFile_);
        download_->Send();
        return;  // Update picks up the end of the download
    }
    if (UrlScheme(url) == "file") {
        auto path = FileUrlPath(url);
        if (!path) return Fail("not a local file address");
        openPath_ = path->string();
        return;
    }
    if (!UrlScheme(url).empty()) return Fail("unsupported address (not a file, http or https)");
    openPath_ = url;
}

void VideoPlayer::OpenFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail("no such file: " + path);
    auto decoder = std::make_unique<VideoDecoder>();
    std::string error;
    if (!decoder->Open(path, error)) return Fail("not a playable video (" + error + "): " + path);
    decoder_ = std::move(decoder);
    length_ = decoder_->length();
    // Drops the sound of the previous video, which a file without a sound track would otherwise
    // keep.
    audioClip_.reset();
    if (decoder_->hasAudio()) {
        bool truncated = false;
        std::vector<float> samples = decoder_->DecodeAudio(kMaxAudioValues, truncated, error);
        if (truncated) Log::Warning("The video's sound is longer than the player keeps; the rest is silent: " + path);
        if (!samples.empty()) {
            // The clip counts samples per channel: 96000 values are 48000 stereo samples, one
            // second.
            audioClip_ = AudioClip::Create("video sound", static_cast<int>(samples.size() / 2), 2, 48000);
            if (audioClip_) audioClip_->SetData(samples, 0);
        } else if (!error.empty()) {
            Log::Warning("The video's sound cannot be decoded (" + error + "); it plays silent: " + path);
        }
    }
    texture_ = std::make_shared<Texture2D>(decoder_->width(), decoder_->height());
    // The state is complete before the event, so a handler may call Play or Stop itself. Play then
    // returns at once if already playing, and Stop clears the wish tested below.
    preparing_ = false;
    prepared_ = true;
    time_ = 0;
    ShowPictureAt(0);
    prepareCompleted.Invoke(this);
    if (playAfterPrepare_) Play();
}

void VideoPlayer::ShowPictureAt(double t) {
    if (!decoder_ || !texture_) return;
    bool ended = false;
    // When no new picture is due the texture keeps its content and is not uploaded again.
    if (decoder_->PictureAt(t, rgba_, ended) && rgba_.size() == texture_->rawData().size()) {
        texture_->rawData() = rgba_;
        texture_->Apply();
    }
}

// Restarts the sound at the player's clock. When the sound track is shorter than the video and
// already over, the source stays stopped.
void VideoPlayer::SyncAudio() {
    if (!audio_) return;
    if (!audioEnabled_ || !audioClip_) {
        audio_->Stop();
        return;
    }
    if (audio_->clip != audioClip_) audio_->clip = audioClip_;
    audio_->Stop();
    audio_->SetTime(static_cast<float>(std::min(time_, static_cast<double>(audioClip_->length()))));
    if (playing_ && time_ < audioClip_->length()) audio_->Play();
}

void VideoPlayer::Play() {
    if (!prepared_) {
        playAfterPrepare_ = true;
        Prepare();
        return;
    }
    if (playing_) return;
    // Playing again after the end starts from the beginning. The seek must come first, because the
    // decoder only moves forward.
    if (time_ >= length_) {
        time_ = 0;
        decoder_->Seek(0);
        ShowPictureAt(0);
    }
    playing_ = true;
    SyncAudio();
}

void VideoPlayer::Pause() {
    if (!prepared_) {
        // Cancels the start that was waiting for preparation; the loading itself goes on.
        playAfterPrepare_ = false;
        return;
    }
    playing_ = false;
    if (audio_ && audio_->clip == audioClip_) audio_->Pause();
}

void VideoPlayer::Stop() {
    // The source is stopped only while it still holds this video's sound, so another clip put on
    // it keeps playing.
    if (audio_ && audioClip_ && audio_->clip == audioClip_) audio_->Stop();
    Reset();
}

void VideoPlayer::SetTime(double seconds) {
    if (!prepared_ || !std::isfinite(seconds)) return;
    time_ = std::clamp(seconds, 0.0, length_);
    decoder_->Seek(time_);
    ShowPictureAt(time_);
    SyncAudio();
}

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() {
    if (playing_) Pause();
}

void VideoPlayer::Update() {
    if (!openPath_.empty()) {
        // Taken out before opening, so that a path set by an event handler calling Stop and
        // Prepare during OpenFile is not cleared afterwards.
        const std::string path = std::move(openPath_);
        openPath_.clear();
        OpenFile(path);
        return;
    }
    if (download_ && download_->isDone()) {
        // With the request moved out, this branch runs once per download. The file name stays set
        // on success, so Reset later deletes the file.
        auto request = std::move(download_);
        if (!request->succeeded()) {
            downloadFile_.clear();  // a failed download leaves no file
            return Fail("the stream cannot be fetched: " + request->error(), true);
        }
        OpenFile(downloadFile_);
        return;
    }
    if (!playing_) return;
    time_ += Time::deltaTime();
    if (time_ < length_) {
        ShowPictureAt(time_);
        return;
    }
    if (isLooping) {
        // Time beyond the end is not carried over: with a length of 10, a clock of 10.02 restarts
        // at 0.
        time_ = 0;
        decoder_->Seek(0);
        ShowPictureAt(0);
        SyncAudio();
    } else {
        time_ = length_;
        ShowPictureAt(length_);
        playing_ = false;
        if (audio_ && audio_->clip == audioClip_) audio_->Stop();
    }
    // Raised at each end, looping or not, after the clock and play state are settled.
    loopPointReached.Invoke(this);
}

}  // namespace platform
