/*
 * Captures pictures from a Video4Linux2 device. OpenWebcamDevice opens the node, checks that it
 * can capture and stream, and gives the descriptor to a WebcamSource, whose Start must succeed
 * before Read is called. The driver and the source pass a small ring of mapped buffers back and
 * forth: Read waits for a filled one, converts it to BGR and queues it again. When frames stop
 * coming the source ends for good, and its destructor undoes whatever Start got done.
 */
#include "platform/tracking/WebcamSource.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <stb/stb_image.h>

#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr int kBufferCount = 4;
// The wait for a single poll; one wait that runs out ends the source.
constexpr int kFrameTimeoutMs = 3000;
constexpr int kMaxSide = 4096;

// Repeats a call that a signal interrupted, so that EINTR never looks like a device failure.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

std::string DevicePath(int device) { return "/dev/video" + std::to_string(device); }

bool IsCaptureDevice(int fd) {
    v4l2_capability cap{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) return false;
    // One device can have several nodes. `capabilities` covers the device as a whole and
    // device_caps just the opened node, so the latter is used when the driver fills it in.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

class WebcamSource final : public CameraSource {
public:
    // Takes ownership of fd. Frame times count from this moment, not from the first frame.
    WebcamSource(int fd, std::string setting, const CameraOptions& options)
        : fd_(fd), setting_(std::move(setting)), options_(options), start_(std::chrono::steady_clock::now()) {}

    // Also runs after a Start that failed halfway, so it stops only a started stream and unmaps
    // only the buffers that were mapped. The descriptor goes last because the stop call needs it.
    ~WebcamSource() override {
        if (streaming_) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Ioctl(fd_, VIDIOC_STREAMOFF, &type);
        }
        for (const auto& b : buffers_) munmap(b.start, b.length);
        close(fd_);
    }

    // Format, buffers and the start of streaming; false with `error` when any step fails.
    bool Start(std::string& error) {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = std::uint32_t(options_.width);
        fmt.fmt.pix.height = std::uint32_t(options_.height);
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        bool set = false;
        for (std::uint32_t format : {std::uint32_t(V4L2_PIX_FMT_YUYV), std::uint32_t(V4L2_PIX_FMT_MJPEG)}) {
            fmt.fmt.pix.pixelformat = format;
            // A driver may accept the call and yet put another format into fmt, so success alone
            // does not prove that this one was taken.
            if (Ioctl(fd_, VIDIOC_S_FMT, &fmt) == 0 && fmt.fmt.pix.pixelformat == format) {
                set = true;
                break;
            }
        }
        if (!set) {
            error = "the device offers neither YUYV nor MJPEG frames";
            return false;
        }
        format_ = fmt.fmt.pix.pixelformat;
        // The driver may also change the size, so its answer counts from here on and not the
        // options.
        width_ = int(fmt.fmt.pix.width);
        height_ = int(fmt.fmt.pix.height);
        stride_ = int(fmt.fmt.pix.bytesperline);
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) {
            error = "the device gives frames of an unusable size";
            return false;
        }
        // YUYV takes two bytes a pixel, so a row of 640 pixels needs at least 1280 bytes. The
        // stride plays no part in decoding MJPEG.
        if (stride_ < width_ * 2) stride_ = width_ * 2;

        v4l2_requestbuffers req{};
        req.count = kBufferCount;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        // The driver may grant another number than asked for, so the loop below goes by req.count.
        // With fewer than two, the driver would have nothing to fill while Read holds a buffer.
        if (Ioctl(fd_, VIDIOC_REQBUFS, &req) != 0 || req.count < 2) {
            error = "the device gives no capture buffers";
            return false;
        }
        for (std::uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (Ioctl(fd_, VIDIOC_QUERYBUF, &buf) != 0) {
                error = "a capture buffer cannot be queried";
                return false;
            }
            void* start = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
            if (start == MAP_FAILED) {
                error = "a capture buffer cannot be mapped";
                return false;
            }
            // Recorded before it is queued, so that the destructor unmaps it even when queueing
            // fails.
            buffers_.push_back({start, buf.length});
            if (Ioctl(fd_, VIDIOC_QBUF, &buf) != 0) {
                error = "a capture buffer cannot be queued";
                return false;
            }
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
            error = std::string("streaming does not start (") + std::strerror(errno) + ")";
            return false;
        }
        streaming_ = true;
        return true;
    }

    bool Read(CameraFrame& frame) override {
        if (ended_) return false;
        // Damaged frames and empty wake-ups each use up an attempt; eight in a row end the source.
        for (int attempt = 0; attempt < 8; ++attempt) {
            pollfd p{fd_, POLLIN, 0};
            int r;
            do r = poll(&p, 1, kFrameTimeoutMs);
            while (r == -1 && errno == EINTR);
            if (r <= 0) break;
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(fd_, VIDIOC_DQBUF, &buf) != 0) {
                // The descriptor is non-blocking, so a wake-up without a ready buffer shows as
                // EAGAIN and is worth another wait.
                if (errno == EAGAIN) continue;
                break;
            }
            // The index is checked before it is used, and the byte count is capped at the mapped
            // length, so Convert never reads past the mapping.
            bool ok = buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) &&
                      Convert(static_cast<const unsigned char*>(buffers_[buf.index].start),
                              std::min<std::size_t>(buf.bytesused, buffers_[buf.index].length), frame.image);
            // Given back even when the frame was bad, or the driver would run out of buffers. This
            // must follow Convert, since the driver may overwrite the memory once it is queued.
            Ioctl(fd_, VIDIOC_QBUF, &buf);
            if (!ok) continue;  // a damaged frame now and then: take the next
            frame.index = index_++;
            // The time at which the frame is handed over, after conversion, not the driver's own
            // stamp.
            frame.timestamp = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
            frame.intrinsics = CameraIntrinsics::FromFieldOfView(frame.image.cols, frame.image.rows, options_.fieldOfViewDeg);
            return true;
        }
        ended_ = true;
        Log::Error("Camera stopped delivering frames: " + setting_);
        return false;
    }

    std::string Describe() const override { return setting_; }

private:
    struct Buffer {
        void* start;
        std::size_t length;
    };

    // Writes a BGR copy into `out`, which does not point into the capture buffer. False for a
    // short YUYV frame, a JPEG that does not decode or one of another size than agreed.
    bool Convert(const unsigned char* data, std::size_t size, cv::Mat& out) const {
        if (format_ == V4L2_PIX_FMT_YUYV) {
            // At 640 x 480 with a stride of 1280 a full frame is 614400 bytes; a shorter one would
            // leave old rows in the picture.
            if (size < std::size_t(stride_) * std::size_t(height_)) return false;
            const cv::Mat yuyv(height_, width_, CV_8UC2, const_cast<unsigned char*>(data), std::size_t(stride_));
            cv::cvtColor(yuyv, out, cv::COLOR_YUV2BGR_YUYV);
            return true;
        }
        int w = 0, h = 0, n = 0;
        // stb_image keeps this flag per thread; setting it here keeps a flip asked for by other
        // image loading on this thread from turning the frames over.
        stbi_set_flip_vertically_on_load_thread(0);
        unsigned char* rgb = stbi_load_from_memory(data, int(size), &w, &h, &n, 3);
        if (!rgb) return false;
        const bool sized = w == width_ && h == height_;
        if (sized) cv::cvtColor(cv::Mat(h, w, CV_8UC3, rgb), out, cv::COLOR_RGB2BGR);
        stbi_image_free(rgb);
        return sized;
    }

    int fd_;
    std::string setting_;
    CameraOptions options_;
    std::chrono::steady_clock::time_point start_;
    std::vector<Buffer> buffers_;
    std::uint32_t format_ = 0;
    int width_ = 0, height_ = 0, stride_ = 0;
    bool streaming_ = false;
    bool ended_ = false;
    std::int64_t index_ = 0;
};

}  // namespace

std::unique_ptr<CameraSource> OpenWebcamDevice(int device, const std::string& setting, const CameraOptions& options,
                                               std::string* error) {
    std::string why;
    // Non-blocking, so that the waiting happens in poll with its timeout and not in the dequeue
    // call. O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = open(DevicePath(device).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = DevicePath(device) + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!IsCaptureDevice(fd)) {
        close(fd);
        if (error) *error = DevicePath(device) + " is no capture device";
        return nullptr;
    }
    auto source = std::make_unique<WebcamSource>(fd, setting, options);
    // No close here, unlike above: the source owns fd by now and closes it when it is destroyed on
    // return.
    if (!source->Start(why)) {
        if (error) *error = DevicePath(device) + ": " + why;
        return nullptr;
    }
    return source;
}

// Also false when the node exists but cannot be opened for reading and writing, for instance for
// lack of permission.
bool WebcamDeviceExists(int device) {
    const int fd = open(DevicePath(device).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool capture = IsCaptureDevice(fd);
    close(fd);
    return capture;
}

}  // namespace platform
