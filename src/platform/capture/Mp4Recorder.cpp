/*
 * Encodes pictures and sound into an MP4 on a worker thread, while the calling thread only copies
 * data into a queue. CommitFrame and CommitSamples place input on the frame and sample time lines
 * and push jobs; Run takes them in order, converts, encodes and muxes them. FinishWriting queues a
 * last job that flushes both encoders and renames the file, whereas Abort overtakes whatever is
 * queued. The mutex in Impl guards the queue, its frame count and the abort flag; the encoder
 * state belongs to the worker once it has started. The outcome travels back through a
 * RecorderFinish, which has a lock of its own and can outlive the recorder.
 */
#include "platform/capture/Mp4Recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"
#include "platform/folders/Folders.h"

namespace platform {
namespace {

constexpr const char* kPartSuffix = ".part";

// The CPUs this process may run on (its affinity), at least one.
int UsableCpus() {
    // The affinity mask can be smaller than the machine, for example under taskset. The fallback
    // may report 0 when the count is unknown, hence the lower bound.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Relies on Linux's /proc, where each running process has a folder named after its pid.
bool ProcessAlive(long pid) { return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid)); }

}  // namespace

// ---------------------------------------------------------------- RecorderFinish

bool RecorderFinish::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}
bool RecorderFinish::ok() const {
    std::lock_guard lock(mutex_);
    return ok_;
}
std::string RecorderFinish::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}
std::string RecorderFinish::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void RecorderFinish::Wait() const {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return done_; });
}

// Posts the callback to the main thread once both the result and a callback exist. Complete and
// Then both call it with mutex_ held, so whichever comes second does the posting, and thenQueued_
// keeps it to one post.
void RecorderFinish::QueueThenLocked() {
    if (!done_ || !then_ || thenQueued_) return;
    thenQueued_ = true;
    // A weak pointer keeps the post from extending this object's life; if the last owner lets go
    // first, the callback is not run.
    std::weak_ptr<RecorderFinish> weak = weak_from_this();
    MainThread::Post([weak] {
        auto self = weak.lock();
        if (!self) return;
        std::function<void(const RecorderFinish&)> f;
        {
            // The callback is read when the post runs, so one replaced or cleared in the meantime
            // is respected. It is copied out and called without the lock, because it will usually
            // call ok() or path(), which take the same non-recursive mutex.
            std::lock_guard l(self->mutex_);
            f = self->then_;
        }
        if (f) f(*self);
    });
}

void RecorderFinish::Then(std::function<void(const RecorderFinish&)> fn) {
    if (!fn) {  // forgetting the callback (its owner is going) needs no engine
        std::lock_guard lock(mutex_);
        then_ = nullptr;
        return;
    }
    if (!Engine::HasCurrent()) {
        bool done;
        {
            // The callback is stored even when the result is still open, so that Complete finds it
            // later. The call itself comes after the lock is released, for the getters' sake.
            std::lock_guard lock(mutex_);
            then_ = fn;
            done = done_;
        }
        if (done && fn) fn(*this);
        return;
    }
    std::lock_guard lock(mutex_);
    then_ = std::move(fn);
    QueueThenLocked();
}

// Called on the encoder thread. The first result stands and later ones are ignored; waiters are
// woken here, while the callback goes through the main thread.
void RecorderFinish::Complete(bool ok, std::string pathOrError) {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
    ok_ = ok;
    (ok ? path_ : error_) = std::move(pathOrError);
    doneChanged_.notify_all();
    QueueThenLocked();
}

// ---------------------------------------------------------------- the encoder

struct Mp4Recorder::Impl {
    // One copied picture in its original size and layout. pts is the frame number on the
    // recording's grid, in units of 1/frameRate seconds.
    struct Frame {
        std::vector<std::uint8_t> pixels;
        int width = 0, height = 0;
        FrameLayout layout = FrameLayout::RgbaBottomUp;
        std::int64_t pts = 0;
    };
    // A unit of work for the encoder thread. Sound and pictures share one queue, so the Finish job
    // comes after everything committed before it.
    struct Job {
        enum Kind { Video, Audio, Finish } kind = Video;
        Frame frame;
        std::vector<float> samples;  // interleaved
    };

    // A copy of the settings with queueFrames raised to at least 1; the worker and the queue limit
    // use this one.
    RecorderSettings s;
    std::filesystem::path finalPath, partPath;
    std::string encoderName;

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* yuv = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;
    bool fileOpen = false, headerWritten = false;

    // Main-thread bookkeeping.
    std::int64_t lastPts = -1;
    std::int64_t samplesQueued = 0;  // samples placed on the audio time line so far
    bool audioStarted = false;
    // Atomic because the public counters may be read while another thread commits.
    std::atomic<std::int64_t> committed{0}, dropped{0}, samplesCommitted{0};
    std::atomic<double> waited{0};  // seconds CommitFrame waited for the encoder
    std::shared_ptr<RecorderFinish> finish;
    bool over = false;  // finishing or aborted: nothing more is taken

    // The queue between the two threads.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    // Counts the Video jobs waiting in the queue. Audio jobs and the frame being encoded are not
    // included.
    int queuedFrames = 0;
    bool abort = false;
    std::thread worker;

    // Encoder-thread state.
    std::vector<std::vector<float>> fifo;  // planar audio waiting for a full encoder frame
    // Position of the next encoder frame, in samples per channel, since the audio time base is
    // 1/sampleRate.
    std::int64_t audioPts = 0;
    std::int64_t nextKeyPts = 0;
    // The reason for the first failed step, set on the encoder thread and handed to the finish
    // when Run ends.
    std::string failure;

    ~Impl() { Close(); }

    // Releases everything Open made, also after a partial Open. Pointers are cleared on the way,
    // so the worker's call at the end of Run and the later one from the destructor do not free
    // twice.
    void Close() {
        if (sws) sws_freeContext(sws);
        sws = nullptr;
        av_frame_free(&yuv);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // Freeing the format context does not close its output file, so that has to happen
            // first.
            if (fileOpen) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        format = nullptr;
        fileOpen = false;
    }

    bool Open(std::string& error);
    bool OpenVideo(std::string& error);
    bool OpenAudio(std::string& error);
    void Run();
    bool EncodeVideo(const Frame& f);
    bool QueueAudio(const std::vector<float>& interleaved);
    bool EncodeAudioFrames(bool flush);
    bool Drain(AVCodecContext* codec, AVStream* stream);
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    bool Complete();
};

// The order matters: the encoders need the container's flags and add their streams to it, and the
// header can only be written once all streams exist. On failure the half-open state stays for the
// caller to Close.
bool Mp4Recorder::Impl::Open(std::string& error) {
    int rc = avformat_alloc_output_context2(&format, nullptr, "mp4", partPath.c_str());
    if (rc < 0 || !format) {
        error = "no MP4 muxer: " + AvError(rc);
        return false;
    }
    if (!OpenVideo(error)) return false;
    if (s.channelCount > 0 && !OpenAudio(error)) return false;
    rc = avio_open(&format->pb, partPath.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + partPath.string() + ": " + AvError(rc);
        return false;
    }
    fileOpen = true;
    rc = avformat_write_header(format, nullptr);
    if (rc < 0) {
        error = "cannot start the MP4 file: " + AvError(rc);
        return false;
    }
    headerWritten = true;
    packet = av_packet_alloc();
    return packet != nullptr;
}

bool Mp4Recorder::Impl::OpenVideo(std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        error = "no H.264 encoder in this FFmpeg build";
        return false;
    }
    encoderName = codec->name;
    video = avcodec_alloc_context3(codec);
    // Thread count, size, rates and flags must be set before avcodec_open2, which fixes them.
    video->thread_count = EncoderThreads(s.encoderThreads, UsableCpus());
    video->width = s.width;
    video->height = s.height;
    video->time_base = AVRational{1, s.frameRate};
    video->framerate = AVRational{s.frameRate, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->bit_rate = s.videoBitRate;
    // The key-frame distance in frames: 2 seconds at 30 fps gives 60. EncodeVideo uses the same
    // number as its key-frame grid.
    video->gop_size = std::max(1, s.keyFrameInterval * s.frameRate);
    // MP4 stores the codec's parameter sets once in the file header instead of repeating them in
    // the stream, and the encoder must know this before it opens.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (encoderName == "libx264") {
        av_dict_set(&options, "preset", s.preset.c_str(), 0);
        av_dict_set(&options, "forced-idr", "1", 0);
        // Key frames come from the clock's grid only.
        av_dict_set(&options, "x264-params", "scenecut=0", 0);
    }
    const int rc = avcodec_open2(video, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        error = "cannot open the " + encoderName + " encoder: " + AvError(rc);
        return false;
    }
    videoStream = avformat_new_stream(format, nullptr);
    // Copied after opening, because the encoder fills in its extradata then and the file header
    // needs it.
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    videoStream->r_frame_rate = video->framerate;
    yuv = av_frame_alloc();
    yuv->format = video->pix_fmt;
    yuv->width = s.width;
    yuv->height = s.height;
    if (av_frame_get_buffer(yuv, 0) < 0) {
        error = "out of memory for video frames";
        return false;
    }
    return true;
}

bool Mp4Recorder::Impl::OpenAudio(std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "no AAC encoder in this FFmpeg build";
        return false;
    }
    audio = avcodec_alloc_context3(codec);
    // Planar float: each channel has its own plane, which is why fifo holds one vector per
    // channel.
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = s.sampleRate;
    av_channel_layout_default(&audio->ch_layout, s.channelCount);
    audio->bit_rate = s.audioBitRate;
    audio->time_base = AVRational{1, s.sampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(audio, codec, nullptr);
    if (rc < 0) {
        error = "cannot open the AAC encoder: " + AvError(rc);
        return false;
    }
    audioStream = avformat_new_stream(format, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;
    audioFrame = av_frame_alloc();
    fifo.assign(static_cast<std::size_t>(s.channelCount), {});
    return true;
}

// Moves the finished packets from an encoder into the file. EAGAIN means the encoder wants more
// input and EOF that it is fully flushed; both are the normal way out.
bool Mp4Recorder::Impl::Drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
        const int rc = avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            failure = "encoding failed: " + AvError(rc);
            return false;
        }
        // The muxer may pick its own stream time base when the header is written. With 1/15360,
        // for example, frame 1 of a 1/30 time base becomes 512.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Holds packets back as needed to interleave sound and picture by time. It takes over the
        // packet's data and leaves it blank, so the same packet can be used for the next round.
        const int w = av_interleaved_write_frame(format, packet);
        if (w < 0) {
            failure = "cannot write the MP4 file: " + AvError(w);
            return false;
        }
    }
}

// Gives the encoder one frame, or null to start the flush, and then drains it. Draining after each
// send keeps the encoder from refusing the next frame for want of output space.
bool Mp4Recorder::Impl::Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    const int rc = avcodec_send_frame(codec, frame);
    if (rc < 0 && rc != AVERROR_EOF) {
        failure = "encoding failed: " + AvError(rc);
        return false;
    }
    return Drain(codec, stream);
}

bool Mp4Recorder::Impl::EncodeVideo(const Frame& f) {
    const bool rgba = f.layout == FrameLayout::RgbaBottomUp || f.layout == FrameLayout::RgbaTopDown;
    const bool bottomUp = f.layout == FrameLayout::RgbaBottomUp || f.layout == FrameLayout::RgbBottomUp;
    // Returns the same converter while size and layout stay the same and builds a new one when
    // they change, so callers may resize between frames.
    sws = sws_getCachedContext(sws, f.width, f.height, rgba ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24, s.width, s.height,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) {
        failure = "cannot convert the picture";
        return false;
    }
    // The encoder may still hold a reference to the previous picture's buffer. In that case this
    // gives yuv a new buffer instead of overwriting a picture that is yet to be encoded.
    if (av_frame_make_writable(yuv) < 0) {
        failure = "out of memory for video frames";
        return false;
    }
    // Rows are tightly packed. For a 4x3 RGBA picture stored bottom-up the stride is 16, so
    // reading starts at byte 32 and goes on to 16 and 0.
    const int stride = f.width * (rgba ? 4 : 3);
    // Rows bottom to top are read from the last one up with a negative stride.
    const std::uint8_t* first = bottomUp ? f.pixels.data() + static_cast<std::size_t>(f.height - 1) * stride : f.pixels.data();
    const std::uint8_t* planes[1] = {first};
    const int strides[1] = {bottomUp ? -stride : stride};
    sws_scale(sws, planes, strides, 0, f.height, yuv->data, yuv->linesize);
    yuv->pts = f.pts;
    // Key frames on the clock's grid (every keyFrameInterval seconds), also when frames were dropped.
    if (f.pts >= nextKeyPts) {
        yuv->pict_type = AV_PICTURE_TYPE_I;
        // The next multiple of the key-frame distance after this frame. With a distance of 60, if
        // frame 60 was dropped and 61 arrives, 61 becomes the key frame and the next is due at
        // 120, not 121.
        nextKeyPts = (f.pts / video->gop_size + 1) * video->gop_size;
    } else {
        // yuv is reused, so the type must be reset or every frame after a key frame would be
        // forced to be one too.
        yuv->pict_type = AV_PICTURE_TYPE_NONE;
    }
    return Send(video, videoStream, yuv);
}

// Splits interleaved samples into the per-channel planes and encodes as many full frames as they
// now hold. The remainder waits for the next block or for the flush.
bool Mp4Recorder::Impl::QueueAudio(const std::vector<float>& interleaved) {
    const std::size_t ch = fifo.size();
    const std::size_t frames = interleaved.size() / ch;
    for (std::size_t c = 0; c < ch; ++c) {
        auto& plane = fifo[c];
        const std::size_t at = plane.size();
        plane.resize(at + frames);
        for (std::size_t i = 0; i < frames; ++i) plane[at + i] = interleaved[i * ch + c];
    }
    return EncodeAudioFrames(false);
}

// Cuts the waiting samples into encoder frames. With a frame size of 1024, 2500 samples give two
// frames and leave 452; a flush sends those as a short last frame, or padded with 572 zeros if the
// encoder needs full frames.
bool Mp4Recorder::Impl::EncodeAudioFrames(bool flush) {
    // An encoder that accepts any frame length reports 0, and 1024 then serves as the block size.
    const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    const bool smallLast = (audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    while (!fifo.empty() && (static_cast<int>(fifo[0].size()) >= frameSize || (flush && !fifo[0].empty()))) {
        const int available = static_cast<int>(fifo[0].size());
        const int take = std::min(available, frameSize);
        const int size = (take < frameSize && !smallLast) ? frameSize : take;
        // The encoder may keep a reference to the last buffer, so it is let go and a new one is
        // allocated for each frame.
        av_frame_unref(audioFrame);
        audioFrame->format = audio->sample_fmt;
        audioFrame->sample_rate = audio->sample_rate;
        av_channel_layout_copy(&audioFrame->ch_layout, &audio->ch_layout);
        audioFrame->nb_samples = size;
        if (av_frame_get_buffer(audioFrame, 0) < 0) {
            failure = "out of memory for audio frames";
            return false;
        }
        for (std::size_t c = 0; c < fifo.size(); ++c) {
            float* dst = reinterpret_cast<float*>(audioFrame->data[c]);
            std::copy(fifo[c].begin(), fifo[c].begin() + take, dst);
            std::fill(dst + take, dst + size, 0.f);
            fifo[c].erase(fifo[c].begin(), fifo[c].begin() + take);
        }
        audioFrame->pts = audioPts;
        // Advances by the size sent, padding included, so time stamps stay continuous.
        audioPts += size;
        if (!Send(audio, audioStream, audioFrame)) return false;
    }
    return true;
}

// Flushes both encoders, writes the trailer, closes the file and gives it its final name. The
// rename comes last, so the final name appears only after every earlier step succeeded.
bool Mp4Recorder::Impl::Complete() {
    if (audio && (!EncodeAudioFrames(true) || !Send(audio, audioStream, nullptr))) return false;
    if (!Send(video, videoStream, nullptr)) return false;
    const int rc = av_write_trailer(format);
    if (rc < 0) {
        failure = "cannot complete the MP4 file: " + AvError(rc);
        return false;
    }
    if (avio_closep(&format->pb) < 0) {
        failure = "cannot complete the MP4 file";
        return false;
    }
    // Tells Close that the output is already closed.
    fileOpen = false;
    std::error_code ec;
    std::filesystem::rename(partPath, finalPath, ec);
    if (ec) {
        failure = "cannot name the MP4 file " + finalPath.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The encoder thread's loop, which ends at a Finish job or an abort. It then frees the encoders,
// cleans up the files and reports the result, in that order, so whoever sees the finish done finds
// the file in its last state.
void Mp4Recorder::Impl::Run() {
    bool ok = true;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return abort || !jobs.empty(); });
            // Checked before the queue, so an abort discards the jobs still waiting.
            if (abort) break;
            job = std::move(jobs.front());
            jobs.pop_front();
            if (job.kind == Job::Video) --queuedFrames;
        }
        // Wakes a CommitFrame that waits for room. The worker waits on the same condition
        // variable, hence notify_all.
        changed.notify_all();
        if (job.kind == Job::Finish) {
            ok = ok && Complete();
            break;
        }
        // Jobs are still taken and thrown away after a failure, so a CommitFrame waiting for room
        // does not hang.
        if (!ok) continue;  // after a failure only the finish matters
        ok = job.kind == Job::Video ? EncodeVideo(job.frame) : QueueAudio(job.samples);
    }
    bool aborted;
    {
        std::lock_guard lock(mutex);
        aborted = abort;
    }
    if (aborted || !ok) {
        Close();
        std::error_code ec;
        std::filesystem::remove(partPath, ec);
        // An abort can arrive while Complete is running, after the rename, so the finished file is
        // removed as well.
        if (aborted) std::filesystem::remove(finalPath, ec);
        if (finish) finish->Complete(false, aborted ? std::string("the recording was aborted") : failure);
        return;
    }
    Close();
    if (finish) finish->Complete(true, finalPath.string());
}

// ---------------------------------------------------------------- Mp4Recorder

int EncoderThreads(int requested, int cpus) {
    if (requested > 0) return requested;
    return std::max(1, cpus - 1);
}

std::filesystem::path RecordingFolder() { return Folders::CacheDir() / "recordings"; }

void RemoveStaleRecordings(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // "<pid>-<n>.mp4.part"
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, kPartSuffix) != 0) continue;
        const long pid = std::strtol(name.c_str(), nullptr, 10);
        // This process may have other recorders still writing in the same folder, and so may
        // another live process, so their files are kept.
        if (pid == static_cast<long>(::getpid()) || ProcessAlive(pid)) continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

Mp4Recorder::Mp4Recorder(const RecorderSettings& settings) : settings_(settings), impl_(std::make_unique<Impl>()) {}

// Checks the settings, clears leftovers, opens the file and starts the worker last, when
// everything it reads is in place. Each failure returns null and fills in the reason if the caller
// asked for it.
std::shared_ptr<Mp4Recorder> Mp4Recorder::Create(const RecorderSettings& settings, std::string* error,
                                                 const std::filesystem::path& folder) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    // Sizes must be even because YUV 4:2:0 stores colour at half the width and half the height.
    if (settings.width < 16 || settings.height < 16 || settings.width > 7680 || settings.height > 4320 ||
        settings.width % 2 || settings.height % 2)
        return fail("video size " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
                    " is not an even size from 16x16 to 7680x4320");
    if (settings.frameRate < 1 || settings.frameRate > 240)
        return fail("frame rate " + std::to_string(settings.frameRate) + " is not within 1..240");
    if (settings.videoBitRate < 10'000 || settings.keyFrameInterval < 1)
        return fail("video bit rate or key-frame interval out of range");
    if (settings.channelCount < 0 || settings.channelCount > 8)
        return fail("channel count " + std::to_string(settings.channelCount) + " is not within 0..8");
    if (settings.channelCount > 0 &&
        (settings.sampleRate < 8000 || settings.sampleRate > 96000 || settings.audioBitRate < 8000))
        return fail("audio sample rate " + std::to_string(settings.sampleRate) + " or bit rate out of range");

    // This level applies to the whole process, not just to this recorder.
    av_log_set_level(AV_LOG_ERROR);
    const std::filesystem::path dir = folder.empty() ? RecordingFolder() : folder;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make the folder " + dir.string() + ": " + ec.message());
    static std::atomic<int> counter{0};
    RemoveStaleRecordings(dir);
    // The process id and a running number keep names apart between processes and between
    // recorders: process 4242 writes 4242-1.mp4.part, then 4242-2.mp4.part. RemoveStaleRecordings
    // reads the id back from the name.
    const std::string base = std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".mp4";

    std::shared_ptr<Mp4Recorder> rec(new Mp4Recorder(settings));
    Impl& m = *rec->impl_;
    m.s = settings;
    // A limit of 0 would leave no room for any frame: CommitFrame would drop them all or wait
    // without end.
    m.s.queueFrames = std::max(1, settings.queueFrames);
    m.finalPath = dir / base;
    m.partPath = dir / (base + kPartSuffix);
    std::string why;
    if (!m.Open(why)) {
        m.Close();
        std::filesystem::remove(m.partPath, ec);
        return fail(why);
    }
    m.finish = std::make_shared<RecorderFinish>();
    // The thread uses Impl by reference, which holds because the recorder's destructor joins it
    // before Impl is freed.
    m.worker = std::thread([&m] { m.Run(); });
    return rec;
}

Mp4Recorder::~Mp4Recorder() {
    // Abort returns without joining when the finish is already done, so the join below is still
    // needed before Impl goes away.
    Abort();
    if (impl_->worker.joinable()) impl_->worker.join();
}

const std::string& Mp4Recorder::videoEncoder() const { return impl_->encoderName; }

bool Mp4Recorder::WantsFrame(double time) const {
    if (impl_->over || time < -1e-9) return false;
    // Rounds down to the frame grid. At 30 fps, 0.05 s is frame 1 and 0.06 s is frame 1 again, so
    // the second is not wanted. The small addition keeps a time that rounding put just under a
    // tick from falling into the frame before.
    const auto pts = static_cast<std::int64_t>(std::floor(time * settings_.frameRate + 1e-6));
    return pts > impl_->lastPts;
}

bool Mp4Recorder::CommitFrame(const std::uint8_t* pixels, int width, int height, FrameLayout layout, double time) {
    Impl& m = *impl_;
    if (!pixels || width < 2 || height < 2 || width > 16384 || height > 16384 || !WantsFrame(time)) return false;
    const auto pts = static_cast<std::int64_t>(std::floor(time * settings_.frameRate + 1e-6));
    const bool rgba = layout == FrameLayout::RgbaBottomUp || layout == FrameLayout::RgbaTopDown;
    Impl::Job job;
    job.kind = Impl::Job::Video;
    // Copied before the lock is taken, so the worker is not held up by a large copy, and the
    // caller may reuse its buffer on return.
    job.frame.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * (rgba ? 4 : 3));
    job.frame.width = width;
    job.frame.height = height;
    job.frame.layout = layout;
    job.frame.pts = pts;
    {
        std::unique_lock lock(m.mutex);
        if (m.queuedFrames >= m.s.queueFrames) {
            // lastPts is not moved for a dropped frame, so a later picture within the same tick
            // can still fill it.
            if (settings_.dropWhenBusy) {
                ++m.dropped;
                return false;
            }
            const auto start = std::chrono::steady_clock::now();
            // The wait releases the lock, so the worker can take a job, and an abort ends it too.
            m.changed.wait(lock, [&] { return m.abort || m.queuedFrames < m.s.queueFrames; });
            m.waited = m.waited + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (m.abort) return false;
        }
        m.jobs.push_back(std::move(job));
        ++m.queuedFrames;
    }
    m.changed.notify_all();
    m.lastPts = pts;
    // Counts frames accepted into the queue, which may not be encoded yet.
    ++m.committed;
    return true;
}

// Puts a block on the sample time line. The first block is aligned exactly; later ones are simply
// appended unless they are off by more than half a video frame, so small clock jitter causes no
// clicks.
void Mp4Recorder::CommitSamples(const float* interleaved, int frames, double time) {
    Impl& m = *impl_;
    const int ch = settings_.channelCount;
    if (m.over || ch <= 0 || !interleaved || frames <= 0) return;
    // Where these samples belong on the recording's time line.
    const auto target = static_cast<std::int64_t>(std::llround(time * settings_.sampleRate));
    // At 48000 Hz and 30 fps this is 800 samples, about 17 ms.
    const std::int64_t tolerance = settings_.sampleRate / settings_.frameRate / 2;
    std::int64_t skip = 0, pad = 0;
    // With 48000 samples queued, a block at 1.5 s belongs at 72000 and gets 24000 samples of
    // silence before it. One at 0.9 s belongs at 43200 and loses its first 4800.
    const std::int64_t drift = target - m.samplesQueued;
    if (!m.audioStarted || std::llabs(drift) > tolerance) {
        if (drift > 0) pad = drift;
        else skip = -drift;
    }
    m.audioStarted = true;
    // The whole block lies in time that is already covered, so nothing of it is new.
    if (skip >= frames) return;
    Impl::Job job;
    job.kind = Impl::Job::Audio;
    job.samples.assign(static_cast<std::size_t>(pad) * ch, 0.f);
    job.samples.insert(job.samples.end(), interleaved + skip * ch, interleaved + static_cast<std::size_t>(frames) * ch);
    // The time line includes the silence added, while the public count below holds just the
    // caller's samples.
    m.samplesQueued += pad + (frames - skip);
    m.samplesCommitted += frames - skip;
    {
        std::lock_guard lock(m.mutex);
        // Sound does not count towards queueFrames, so this call neither waits for room nor drops
        // a block.
        m.jobs.push_back(std::move(job));
    }
    m.changed.notify_all();
}

std::shared_ptr<RecorderFinish> Mp4Recorder::FinishWriting() {
    Impl& m = *impl_;
    if (!m.over) {
        m.over = true;
        if (!settings_.dropWhenBusy && MainThread::IsCurrent()) {
            // Fixed-step runs: the next frame waits for the encoder, so the finish is reported
            // on a known frame however long the encoding takes.
            std::weak_ptr<RecorderFinish> weak = m.finish;
            // Posted before the Finish job is queued, and so ahead of the callback that the
            // worker's completion posts. The weak pointer skips the wait if nobody holds the
            // finish any more.
            MainThread::Post([weak] {
                if (auto f = weak.lock()) f->Wait();
            });
        }
        {
            std::lock_guard lock(m.mutex);
            Impl::Job job;
            job.kind = Impl::Job::Finish;
            m.jobs.push_back(std::move(job));
        }
        m.changed.notify_all();
    }
    return m.finish;
}

// Discards the queue and blocks until the worker has ended the job in hand and removed the files.
// An unfinished RecorderFinish is completed with an error, so those waiting on it are released.
void Mp4Recorder::Abort() {
    Impl& m = *impl_;
    m.over = true;
    // After a completed finish the file belongs to the caller and stays. The finish is null when
    // Create failed before starting the worker, and then there is no thread to join either.
    if (m.finish && m.finish->isDone()) return;
    {
        std::lock_guard lock(m.mutex);
        m.abort = true;
    }
    m.changed.notify_all();
    if (m.worker.joinable()) m.worker.join();
}

std::int64_t Mp4Recorder::framesCommitted() const { return impl_->committed; }
std::int64_t Mp4Recorder::framesDropped() const { return impl_->dropped; }
double Mp4Recorder::waitSeconds() const { return impl_->waited; }
std::int64_t Mp4Recorder::samplesCommitted() const { return impl_->samplesCommitted; }

}  // namespace platform
