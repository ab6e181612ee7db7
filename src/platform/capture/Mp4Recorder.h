#pragma once
// The MP4 recorder: H.264 video and AAC audio, encoded on a thread of its own.
//
//   platform::RecorderSettings s;                        // 1280x720, 30 fps, 10 Mbit/s, AAC 64 kbit/s
//   auto rec = platform::Mp4Recorder::Create(s, &error);
//   rec->CommitFrame(rgba, 1280, 720, platform::FrameLayout::RgbaBottomUp, t);   // t: seconds of the clock
//   rec->CommitSamples(samples, frames, t);
//   auto done = rec->FinishWriting();                    // co_await done; done->path()
//
// The file is written under a temporary name and renamed when it is complete; a recorder that is
// aborted or destroyed before it finished leaves no file.
#include <cstdint>
#include <filesystem>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Routine.h"

namespace platform {

struct RecorderSettings {
    int width = 1280, height = 720;
    int frameRate = 30;
    std::int64_t videoBitRate = 10'000'000;
    int keyFrameInterval = 2;  // seconds between key frames
    int sampleRate = 48000;
    int channelCount = 2;  // 0: no audio track
    std::int64_t audioBitRate = 64'000;
    // x264 preset; a recorder must keep up with the frame loop.
    std::string preset = "veryfast";
    // With a real-time clock a frame the encoder has no room for is dropped (and counted);
    // in fixed-step runs the frame loop waits for the encoder instead, so no frame is lost.
    bool dropWhenBusy = false;
    int queueFrames = 6;
    // Encoder threads; 0: one fewer than the CPUs the process may use (at least one), so the
    // frame loop that draws and reads back the pictures keeps a CPU of its own.
    int encoderThreads = 0;
};

// The encoder threads a recorder uses for `settings.encoderThreads` on a machine where the
// process may use `cpus` CPUs.
int EncoderThreads(int requested, int cpus);

enum class FrameLayout { RgbaBottomUp, RgbaTopDown, RgbBottomUp, RgbTopDown };

// The asynchronous end of a recording. Done once the file is complete (path) or has failed
// (error, and no file).
class RecorderFinish : public AsyncOperation, public std::enable_shared_from_this<RecorderFinish> {
public:
    bool isDone() const override;
    bool ok() const;
    std::string path() const;
    std::string error() const;
    // Blocks until done (tools and benchmarks; the app awaits it in a routine instead).
    void Wait() const;
    // Runs `fn` on the main thread at the start of the frame after the finish completed (at
    // once when it already has and no engine runs). One callback; a later call replaces it.
    void Then(std::function<void(const RecorderFinish&)> fn);

    // --- the recorder's side ---
    void Complete(bool ok, std::string pathOrError);

private:
    void QueueThenLocked();
    mutable std::mutex mutex_;
    mutable std::condition_variable doneChanged_;
    bool done_ = false, ok_ = false;
    std::string path_, error_;
    std::function<void(const RecorderFinish&)> then_;
    bool thenQueued_ = false;
};

class Mp4Recorder {
public:
    // Opens the encoders and a new file in `folder` (empty: the cache folder's "recordings").
    // Null, with the reason in `error`, when the settings are unusable or no encoder opens.
    static std::shared_ptr<Mp4Recorder> Create(const RecorderSettings& settings, std::string* error = nullptr,
                                               const std::filesystem::path& folder = {});
    ~Mp4Recorder();
    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;

    const RecorderSettings& settings() const { return settings_; }
    // The encoder chosen for video ("libx264" where FFmpeg has it).
    const std::string& videoEncoder() const;

    // True when a frame stamped `time` would start a new video frame (callers skip the read-back
    // otherwise). Frames go on the grid of the frame rate: the first frame at or after each tick.
    bool WantsFrame(double time) const;
    // Copies one picture; it is scaled to the recording's size. False when it is not needed
    // (WantsFrame), was dropped, has a bad size, or the recording is over.
    bool CommitFrame(const std::uint8_t* pixels, int width, int height, FrameLayout layout, double time);
    // Interleaved samples of the settings' channel count and rate, the first of them at `time`.
    // Gaps are filled with silence and overlaps cut, so sound stays within a frame of the picture.
    void CommitSamples(const float* interleaved, int frames, double time);

    // Ends the recording: the rest is encoded and the file completed on the encoder's thread.
    // Further calls return the same operation. Without dropWhenBusy (fixed-step runs) the next
    // frame of the current engine waits for it, so it is done, and reported, on a known frame.
    std::shared_ptr<RecorderFinish> FinishWriting();
    // Stops at once and removes what was written. Nothing happens after a completed finish.
    void Abort();

    std::int64_t framesCommitted() const;
    std::int64_t framesDropped() const;
    // Seconds the caller of CommitFrame spent waiting for room in the queue (never with dropWhenBusy).
    double waitSeconds() const;
    std::int64_t samplesCommitted() const;

    struct Impl;

private:
    explicit Mp4Recorder(const RecorderSettings& settings);
    RecorderSettings settings_;
    std::unique_ptr<Impl> impl_;
};

// Removes temporary recording files left by processes that are gone (a crash mid-recording).
void RemoveStaleRecordings(const std::filesystem::path& folder);
// The folder recordings are written to: CacheDir()/recordings.
std::filesystem::path RecordingFolder();

}  // namespace platform
