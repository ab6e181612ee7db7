#pragma once
// A webcam through Video4Linux2: memory-mapped capture buffers, YUYV or MJPEG frames turned into
// 8-bit BGR pictures.
#include <memory>
#include <string>

#include "platform/tracking/CameraSource.h"

namespace platform {

// Opens /dev/video<device> at about options.width x options.height. Null, with the reason in
// `error`, when the device is missing, is no capture device or offers neither format.
std::unique_ptr<CameraSource> OpenWebcamDevice(int device, const std::string& setting, const CameraOptions& options,
                                               std::string* error = nullptr);

// True when /dev/video<device> is a capture device (nothing is streamed).
bool WebcamDeviceExists(int device);

}  // namespace platform
