/*
 * Reads one local video file through FFmpeg and hands out its pictures as RGBA and its sound as
 * float samples. Open sets up the demuxer and picture decoder and must succeed before anything can
 * be read. PictureAt, NextPicture and Seek share one read position and one decoded picture held
 * back because its time has not come, so each call continues where the last one stopped.
 * DecodeAudio uses a reader of its own and leaves that position alone.
 */
#include "platform/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {
namespace {

// Bounds the RGBA buffer: 4096 x 4096 x 4 bytes is 64 MiB for one picture.
constexpr int kMaxSide = 4096;
constexpr int kOutRate = 48000;

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's closing functions take the address of the pointer and set it to null; here that is the
// deleter's own copy of the pointer.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Returns an opened decoder for the stream, or null with the reason in `error`. The context is
// owned from its allocation on, so each early return frees it.
std::unique_ptr<AVCodecContext, CodecCloser> OpenCodec(AVStream* stream, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = "no decoder for its " + std::string(avcodec_get_name(stream->codecpar->codec_id)) + " stream";
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) {
        error = "cannot set up the decoder";
        return nullptr;
    }
    ctx->thread_count = 1;  // deterministic, and small videos need no more
    if (int r = avcodec_open2(ctx.get(), codec, nullptr); r < 0) {
        error = "cannot open the decoder: " + AvError(r);
        return nullptr;
    }
    return ctx;
}

}  // namespace

// `frame` receives each decoded picture and keeps it while `pending` is set; `due` holds the
// picture last chosen for conversion. `eof` means the file has no more packets, `drained` that the
// decoder has been told so.
struct VideoDecoder::Impl {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> video;
    int videoIndex = -1, audioIndex = -1;
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::unique_ptr<AVFrame, FrameFree> due{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, SwsFree> sws;
    double length = 0, fps = 0;
    bool eof = false, drained = false;
    // A decoded picture not yet due.
    bool pending = false;
    double pendingTime = 0;

    // Gives seconds from the start of the stream: with a time base of 1/90000, a timestamp of
    // 93000 and a start of 3000 give 1.0. A picture without a timestamp counts as time 0.
    double TimeOf(const AVFrame* f) const {
        const AVStream* s = format->streams[videoIndex];
        const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (pts == AV_NOPTS_VALUE) return 0;
        const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        return static_cast<double>(pts - start) * av_q2d(s->time_base);
    }

    // The next decoded picture into `frame`; false at the end.
    bool NextPicture() {
        // Asks the decoder for a picture first and feeds it a packet only when it needs more
        // input, because one packet need not yield exactly one picture.
        for (;;) {
            int r = avcodec_receive_frame(video.get(), frame.get());
            if (r == 0) return true;
            if (r == AVERROR_EOF || drained) return false;
            if (r != AVERROR(EAGAIN)) return false;
            if (eof) {
                // A null packet starts draining, which releases the pictures the decoder still
                // holds back for reordering. Without it the last pictures of a file could be lost.
                avcodec_send_packet(video.get(), nullptr);
                drained = true;
                continue;
            }
            r = av_read_frame(format.get(), packet.get());
            if (r < 0) {
                eof = true;
                continue;
            }
            if (packet->stream_index == videoIndex) avcodec_send_packet(video.get(), packet.get());
            // The packet is reused, so its reference is dropped on every round, also for packets
            // of other streams.
            av_packet_unref(packet.get());
        }
    }

    void Convert(const AVFrame* f, std::vector<std::uint8_t>& rgba) {
        const int w = video->width, h = video->height;
        // The cached-context call either returns the old scaler or frees it and makes a new one,
        // so ownership is released to it first. The target stays the decoder's size even when a
        // single frame has another.
        sws.reset(sws_getCachedContext(sws.release(), f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                       w, h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        // If no scaler can be made, the picture stays all zero, which is transparent black, at the
        // expected size.
        rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
        if (!sws) return;
        // Bottom row first: start at the last row and step backwards.
        uint8_t* dst[4] = {rgba.data() + static_cast<std::size_t>(h - 1) * w * 4, nullptr, nullptr, nullptr};
        // For a 4 x 3 picture, writing starts at byte 32 and each row steps back 16 bytes, so the
        // rows land at 32, 16 and 0.
        int stride[4] = {-w * 4, 0, 0, 0};
        sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, stride);
    }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
VideoDecoder::~VideoDecoder() = default;

// Starts from a fresh Impl, so a file opened earlier is gone even when this one fails. Each
// failure after the demuxer is stored drops it again, which keeps isOpen false.
bool VideoDecoder::Open(const std::string& path, std::string& error) {
    impl_ = std::make_unique<Impl>();
    AVFormatContext* raw = nullptr;
    // Local files only: the name is never read as another protocol (network transfers go
    // through the web requests, with their limits).
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // opening worked.
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context, so there is nothing to close.
    if (opened < 0) {
        error = AvError(opened);
        return false;
    }
    impl_->format.reset(raw);
    if (int r = avformat_find_stream_info(raw, nullptr); r < 0) {
        error = "no stream information: " + AvError(r);
        impl_->format.reset();
        return false;
    }
    impl_->videoIndex = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl_->videoIndex < 0) {
        error = "no picture stream";
        impl_->format.reset();
        return false;
    }
    AVStream* vs = raw->streams[impl_->videoIndex];
    // Checked on the stream's parameters, before a decoder is opened for them.
    if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0 || vs->codecpar->width > kMaxSide || vs->codecpar->height > kMaxSide) {
        error = "picture size " + std::to_string(vs->codecpar->width) + "x" + std::to_string(vs->codecpar->height) +
                " outside 1..4096";
        impl_->format.reset();
        return false;
    }
    impl_->video = OpenCodec(vs, error);
    if (!impl_->video) {
        impl_->format.reset();
        return false;
    }
    // Passing the picture stream's index prefers a sound track from the same programme. A negative
    // result means there is none and is not an error.
    impl_->audioIndex = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, impl_->videoIndex, nullptr, 0);
    // The stream's own duration is preferred: 900000 units of 1/90000 make 10 seconds. The
    // container's duration, in units of 1/AV_TIME_BASE second, is used when the stream gives none.
    if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0) impl_->length = vs->duration * av_q2d(vs->time_base);
    else if (raw->duration > 0) impl_->length = static_cast<double>(raw->duration) / AV_TIME_BASE;
    const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    impl_->fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // Written as a negation so that NaN is refused too. VideoPlayer compares its clock with the
    // length to find the end, so a file without one cannot be played.
    if (!(impl_->length > 0) || !std::isfinite(impl_->length)) {
        error = "no length";
        impl_->video.reset();
        impl_->format.reset();
        return false;
    }
    return true;
}

bool VideoDecoder::isOpen() const { return impl_->format && impl_->video; }
double VideoDecoder::length() const { return impl_->length; }
int VideoDecoder::width() const { return impl_->video ? impl_->video->width : 0; }
int VideoDecoder::height() const { return impl_->video ? impl_->video->height : 0; }
double VideoDecoder::frameRate() const { return impl_->fps; }
bool VideoDecoder::hasAudio() const { return impl_->audioIndex >= 0; }

std::vector<float> VideoDecoder::DecodeAudio(std::size_t maxValues, bool& truncated, std::string& error) {
    truncated = false;
    std::vector<float> out;
    if (!isOpen() || impl_->audioIndex < 0) return out;
    // A second reader of the same file, so the picture reader keeps its place.
    AVFormatContext* raw = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The stored url is the one Open built, so the file prefix is already in it.
    const int opened = avformat_open_input(&raw, impl_->format->url, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error = "cannot open the sound track";
        return out;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        error = "no stream information";
        return out;
    }
    AVStream* as = raw->streams[impl_->audioIndex];
    auto ctx = OpenCodec(as, error);
    if (!ctx) return out;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swrRaw = nullptr;
    // The resampler turns whatever layout, sample format and rate the track has into interleaved
    // float stereo at kOutRate.
    if (swr_alloc_set_opts2(&swrRaw, &stereo, AV_SAMPLE_FMT_FLT, kOutRate, &ctx->ch_layout, ctx->sample_fmt, ctx->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(swrRaw) < 0) {
        swr_free(&swrRaw);
        error = "cannot convert the sound";
        return out;
    }
    std::unique_ptr<SwrContext, SwrFree> swr(swrRaw);
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frm(av_frame_alloc());
    std::vector<float> chunk;
    // Converts one decoded frame and appends what still fits; a null frame fetches the samples the
    // resampler has kept back. `room` is an upper bound per channel, hence twice as many values.
    auto take = [&](const AVFrame* f) {
        const int room = swr_get_out_samples(swr.get(), f ? f->nb_samples : 0);
        if (room <= 0) return;
        chunk.resize(static_cast<std::size_t>(room) * 2);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(chunk.data())};
        const int n = swr_convert(swr.get(), dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                  f ? f->nb_samples : 0);
        if (n <= 0) return;
        const std::size_t values = static_cast<std::size_t>(n) * 2;
        // With maxValues 10 and 8 values stored, a chunk of 6 has 2 that fit, and `truncated` is
        // set. The inner min keeps the unsigned subtraction from wrapping.
        const std::size_t fit = std::min(values, maxValues - std::min(maxValues, out.size()));
        if (fit < values) truncated = true;
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(fit));
    };
    auto drain = [&] {
        while (avcodec_receive_frame(ctx.get(), frm.get()) == 0) take(frm.get());
    };
    while (!truncated && av_read_frame(raw, pkt.get()) >= 0) {
        if (pkt->stream_index == impl_->audioIndex && avcodec_send_packet(ctx.get(), pkt.get()) >= 0) drain();
        av_packet_unref(pkt.get());
    }
    // Drains the decoder's delayed frames. After truncation this adds nothing, since no room is
    // left.
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    if (!truncated) take(nullptr);
    return out;
}

bool VideoDecoder::PictureAt(double time, std::vector<std::uint8_t>& rgba, bool& ended) {
    ended = false;
    if (!isOpen()) {
        ended = true;
        return false;
    }
    // Only the last picture due is converted; earlier ones are dropped.
    bool got = false;
    for (;;) {
        if (!impl_->pending) {
            if (!impl_->NextPicture()) {
                // The end can be met in the same call that found a picture, so `ended` and a true
                // result may occur together.
                ended = true;
                break;
            }
            impl_->pending = true;
            impl_->pendingTime = impl_->TimeOf(impl_->frame.get());
        }
        // The small tolerance lets a picture count as due when rounding puts its time just above
        // the requested one.
        if (impl_->pendingTime > time + 1e-6) break;
        // The target must be empty before a move. Moving passes on the reference without copying
        // pixels and leaves `frame` free for the next decode.
        av_frame_unref(impl_->due.get());
        av_frame_move_ref(impl_->due.get(), impl_->frame.get());
        impl_->pending = false;
        got = true;
    }
    if (got) impl_->Convert(impl_->due.get(), rgba);
    return got;
}

bool VideoDecoder::NextPicture(std::vector<std::uint8_t>& rgba, double& time) {
    if (!isOpen()) return false;
    // A picture held back by PictureAt is handed out first; otherwise it would be skipped.
    if (impl_->pending) {
        impl_->pending = false;
        av_frame_unref(impl_->due.get());
        av_frame_move_ref(impl_->due.get(), impl_->frame.get());
        time = impl_->pendingTime;
    } else {
        if (!impl_->NextPicture()) return false;
        av_frame_unref(impl_->due.get());
        av_frame_move_ref(impl_->due.get(), impl_->frame.get());
        time = impl_->TimeOf(impl_->due.get());
    }
    impl_->Convert(impl_->due.get(), rgba);
    return true;
}

// The inverse of TimeOf: 2 seconds at 1/90000 with a start of 3000 give 183000. The backward flag
// aims at a key picture at or before that point, from which PictureAt decodes forward and drops
// the earlier ones.
void VideoDecoder::Seek(double time) {
    if (!isOpen()) return;
    const AVStream* s = impl_->format->streams[impl_->videoIndex];
    const int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    const int64_t ts = start + static_cast<int64_t>(std::max(0.0, time) / av_q2d(s->time_base));
    av_seek_frame(impl_->format.get(), impl_->videoIndex, ts, AVSEEK_FLAG_BACKWARD);
    // Pictures from the old position are still inside the decoder, and a drained one accepts no
    // packets until it is flushed. The flags are cleared with it so that reading resumes after an
    // end.
    avcodec_flush_buffers(impl_->video.get());
    impl_->eof = false;
    impl_->drained = false;
    impl_->pending = false;
}

}  // namespace platform
