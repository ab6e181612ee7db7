/*
 * Defines FFmpeg's C functions as thin forwarders to the real ones in libraries opened at run
 * time. A forwarder's first call goes through Resolve, which has Libraries open everything once,
 * and keeps the address it gets in a static; later calls go straight there. When loading failed or
 * the function is missing, the forwarder returns what Unavailable gives for its return type.
 * Handles, outcome and error text are shared by all of this and do not change after the first
 * load.
 */
#include "platform/ffmpeg/FfmpegLibraries.h"

#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/log/Log.h"

namespace platform {
namespace {

// Indexes both kSonames and Loaded::handles, so a new library needs its entry at the same position
// in kSonames. kLibCount has to stay last, as it sizes both arrays.
enum Lib { kAvutil, kSwresample, kSwscale, kAvcodec, kAvformat, kLibCount };

// The # operator takes its argument unexpanded: used directly, this would give the text
// LIBAVUTIL_VERSION_MAJOR instead of a number.
#define KESTREL_SONAME(name, major) "lib" name ".so." #major
// The extra step expands the version macro first. If it is 59, "avutil" becomes "lib" "avutil"
// ".so." "59", which the compiler joins to "libavutil.so.59".
#define KESTREL_SONAME_OF(name, major) KESTREL_SONAME(name, major)

// Sonames of the versions the headers describe; dependencies first.
constexpr std::array<const char*, kLibCount> kSonames = {
    KESTREL_SONAME_OF("avutil", LIBAVUTIL_VERSION_MAJOR),
    KESTREL_SONAME_OF("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    KESTREL_SONAME_OF("swscale", LIBSWSCALE_VERSION_MAJOR),
    KESTREL_SONAME_OF("avcodec", LIBAVCODEC_VERSION_MAJOR),
    KESTREL_SONAME_OF("avformat", LIBAVFORMAT_VERSION_MAJOR),
};

struct Loaded {
    // These are not closed again, because the forwarders keep addresses inside the libraries for
    // the rest of the process. After a failed load the ones opened before the failure stay here,
    // unused.
    std::array<void*, kLibCount> handles{};
    // Set only after every library has opened; a partial load counts as none.
    bool ok = false;
    std::string error;
};

Loaded& Libraries() {
    static Loaded loaded;
    static std::once_flag once;
    // Threads that arrive during the first load wait here for its outcome; afterwards the struct
    // is only read and needs no lock. A failure is final as well: the lambda returns normally,
    // which marks the flag as done, so a library installed later is found only after a restart.
    std::call_once(once, [] {
        for (int i = 0; i < kLibCount; ++i) {
            // RTLD_NOW binds all functions here, so a library with an unresolved one fails now and
            // not in the middle of a later call. RTLD_LOCAL keeps its names out of the global
            // lookup; dlsym reaches them through the handle.
            loaded.handles[std::size_t(i)] = dlopen(kSonames[std::size_t(i)], RTLD_NOW | RTLD_LOCAL);
            if (!loaded.handles[std::size_t(i)]) {
                // Read once and kept, because dlerror clears its message when it is read.
                const char* why = dlerror();
                loaded.error = std::string("FFmpeg could not be loaded: ") + (why ? why : kSonames[std::size_t(i)]);
                Log::Error(loaded.error);
                return;
            }
        }
        loaded.ok = true;
    });
    return loaded;
}

void* Resolve(Lib lib, const char* name) {
    Loaded& l = Libraries();
    // The failed load was logged by Libraries, so this stays silent and only a missing function
    // gets its own message. Callers keep the result in a static, which limits that message to one
    // per function.
    if (!l.ok) return nullptr;
    void* fn = dlsym(l.handles[std::size_t(lib)], name);
    if (!fn) Log::Error(std::string("FFmpeg function missing: ") + name);
    return fn;
}

// What a call returns when FFmpeg is not there: null, an error code, or nothing.
template <typename R>
R Unavailable() {
    // if constexpr drops the branches that do not fit R; with a plain if, returning nullptr from
    // an int or void function would not compile. An int call gets a negative code, as FFmpeg's own
    // errors are, and a void call simply does nothing. Arguments stay untouched in each case:
    // av_strerror leaves its buffer unfilled and av_frame_free leaves the caller's pointer as it
    // was.
    if constexpr (std::is_pointer_v<R>) return nullptr;
    else if constexpr (std::is_same_v<R, int>) return AVERROR(ENOSYS);
    else if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

bool LoadFfmpeg(std::string* error) {
    Loaded& l = Libraries();
    // The text of the first failure is given again on each later call; on success the caller's
    // string is not changed.
    if (!l.ok && error) *error = l.error;
    return l.ok;
}

// Asking is enough to trigger the load, since Libraries opens everything on its first use.
bool FfmpegLoaded() { return Libraries().ok; }

}  // namespace platform

// Each forwarder has the signature of the header's declaration (a mismatch does not compile),
// finds the real function once and calls it.
#define KESTREL_FORWARD(R, lib, name, params, args)                                                  \
    extern "C" R name params {                                                                       \
        static const auto real = reinterpret_cast<decltype(&name)>(platform::Resolve(platform::lib, #name)); \
        if (!real) return platform::Unavailable<R>();                                                \
        return real args;                                                                            \
    }

// This line defines av_channel_layout_copy(dst, src), looks it up through libavutil's handle on
// its first call and returns AVERROR(ENOSYS) if that gave null. The static is initialised once
// even when threads race to the first call. The last argument must repeat the parameter names in
// order: two swapped ints would still compile. Void functions fit the same macro because C++
// allows returning a void expression.
KESTREL_FORWARD(int, kAvutil, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src), (dst, src))
KESTREL_FORWARD(void, kAvutil, av_channel_layout_default, (AVChannelLayout* layout, int channels), (layout, channels))
KESTREL_FORWARD(void, kAvutil, av_dict_free, (AVDictionary** m), (m))
KESTREL_FORWARD(int, kAvutil, av_dict_set, (AVDictionary** pm, const char* key, const char* value, int flags), (pm, key, value, flags))
KESTREL_FORWARD(AVFrame*, kAvutil, av_frame_alloc, (void), ())
KESTREL_FORWARD(void, kAvutil, av_frame_free, (AVFrame** frame), (frame))
KESTREL_FORWARD(int, kAvutil, av_frame_get_buffer, (AVFrame* frame, int align), (frame, align))
KESTREL_FORWARD(int, kAvutil, av_frame_make_writable, (AVFrame* frame), (frame))
KESTREL_FORWARD(void, kAvutil, av_frame_move_ref, (AVFrame* dst, AVFrame* src), (dst, src))
KESTREL_FORWARD(void, kAvutil, av_frame_unref, (AVFrame* frame), (frame))
KESTREL_FORWARD(void, kAvutil, av_log_set_level, (int level), (level))
KESTREL_FORWARD(int, kAvutil, av_strerror, (int errnum, char* buf, size_t size), (errnum, buf, size))

KESTREL_FORWARD(AVPacket*, kAvcodec, av_packet_alloc, (void), ())
KESTREL_FORWARD(void, kAvcodec, av_packet_free, (AVPacket** pkt), (pkt))
KESTREL_FORWARD(void, kAvcodec, av_packet_rescale_ts, (AVPacket* pkt, AVRational src, AVRational dst), (pkt, src, dst))
KESTREL_FORWARD(void, kAvcodec, av_packet_unref, (AVPacket* pkt), (pkt))
KESTREL_FORWARD(AVCodecContext*, kAvcodec, avcodec_alloc_context3, (const AVCodec* codec), (codec))
KESTREL_FORWARD(const AVCodec*, kAvcodec, avcodec_find_decoder, (enum AVCodecID id), (id))
KESTREL_FORWARD(const AVCodec*, kAvcodec, avcodec_find_encoder, (enum AVCodecID id), (id))
KESTREL_FORWARD(const AVCodec*, kAvcodec, avcodec_find_encoder_by_name, (const char* name), (name))
KESTREL_FORWARD(void, kAvcodec, avcodec_flush_buffers, (AVCodecContext* ctx), (ctx))
KESTREL_FORWARD(void, kAvcodec, avcodec_free_context, (AVCodecContext** ctx), (ctx))
KESTREL_FORWARD(int, kAvcodec, avcodec_open2, (AVCodecContext* ctx, const AVCodec* codec, AVDictionary** options), (ctx, codec, options))
KESTREL_FORWARD(int, kAvcodec, avcodec_parameters_from_context, (AVCodecParameters* par, const AVCodecContext* ctx), (par, ctx))
KESTREL_FORWARD(int, kAvcodec, avcodec_parameters_to_context, (AVCodecContext* ctx, const AVCodecParameters* par), (ctx, par))
KESTREL_FORWARD(int, kAvcodec, avcodec_receive_frame, (AVCodecContext* ctx, AVFrame* frame), (ctx, frame))
KESTREL_FORWARD(int, kAvcodec, avcodec_receive_packet, (AVCodecContext* ctx, AVPacket* pkt), (ctx, pkt))
KESTREL_FORWARD(int, kAvcodec, avcodec_send_frame, (AVCodecContext* ctx, const AVFrame* frame), (ctx, frame))
KESTREL_FORWARD(int, kAvcodec, avcodec_send_packet, (AVCodecContext* ctx, const AVPacket* pkt), (ctx, pkt))

KESTREL_FORWARD(int, kAvformat, av_find_best_stream,
                (AVFormatContext* ic, enum AVMediaType type, int wanted, int related, const AVCodec** decoder, int flags),
                (ic, type, wanted, related, decoder, flags))
KESTREL_FORWARD(int, kAvformat, av_interleaved_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
KESTREL_FORWARD(int, kAvformat, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
KESTREL_FORWARD(int, kAvformat, av_seek_frame, (AVFormatContext* s, int stream, int64_t timestamp, int flags), (s, stream, timestamp, flags))
KESTREL_FORWARD(int, kAvformat, av_write_trailer, (AVFormatContext* s), (s))
KESTREL_FORWARD(int, kAvformat, avformat_alloc_output_context2,
                (AVFormatContext** ctx, const AVOutputFormat* format, const char* formatName, const char* filename),
                (ctx, format, formatName, filename))
KESTREL_FORWARD(void, kAvformat, avformat_close_input, (AVFormatContext** s), (s))
KESTREL_FORWARD(int, kAvformat, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options), (ic, options))
KESTREL_FORWARD(void, kAvformat, avformat_free_context, (AVFormatContext* s), (s))
KESTREL_FORWARD(AVStream*, kAvformat, avformat_new_stream, (AVFormatContext* s, const AVCodec* c), (s, c))
KESTREL_FORWARD(int, kAvformat, avformat_open_input,
                (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options), (ps, url, fmt, options))
KESTREL_FORWARD(int, kAvformat, avformat_write_header, (AVFormatContext* s, AVDictionary** options), (s, options))
KESTREL_FORWARD(int, kAvformat, avio_closep, (AVIOContext** s), (s))
KESTREL_FORWARD(int, kAvformat, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))

KESTREL_FORWARD(int, kSwresample, swr_alloc_set_opts2,
                (struct SwrContext** ps, AVChannelLayout* outLayout, enum AVSampleFormat outFormat, int outRate,
                 AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate, int logOffset, void* logContext),
                (ps, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext))
KESTREL_FORWARD(int, kSwresample, swr_convert, (struct SwrContext* s, uint8_t** out, int outCount, const uint8_t** in, int inCount),
                (s, out, outCount, in, inCount))
KESTREL_FORWARD(void, kSwresample, swr_free, (struct SwrContext** s), (s))
KESTREL_FORWARD(int, kSwresample, swr_get_out_samples, (struct SwrContext* s, int inSamples), (s, inSamples))
KESTREL_FORWARD(int, kSwresample, swr_init, (struct SwrContext* s), (s))

KESTREL_FORWARD(void, kSwscale, sws_freeContext, (struct SwsContext* c), (c))
KESTREL_FORWARD(struct SwsContext*, kSwscale, sws_getCachedContext,
                (struct SwsContext* c, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                 enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),
                (c, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
KESTREL_FORWARD(int, kSwscale, sws_scale,
                (struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH,
                 uint8_t* const dst[], const int dstStride[]),
                (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

// avcodec_get_name is used in messages; it never gives null.
extern "C" const char* avcodec_get_name(enum AVCodecID id) {
    // Written out because the macro would return null here, as for any pointer type, and building
    // a std::string from a null pointer is undefined.
    static const auto real = reinterpret_cast<decltype(&avcodec_get_name)>(platform::Resolve(platform::kAvcodec, "avcodec_get_name"));
    return real ? real(id) : "unknown";
}
