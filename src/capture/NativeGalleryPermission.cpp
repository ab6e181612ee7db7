/*
 * Saves the captures announced by CaptureManager into the platform's gallery. The overload of
 * SaveCaptureData that takes a pointer picks the route: bytes in memory, an image file read from
 * disk, or a video handed on by path. Each route logs the attempt, passes an error to
 * ReportFailure and ends in IsPermissionGranted, which raises onPermissionGranted and supplies the
 * return value.
 */
#include "capture/NativeGalleryPermission.h"

#include "capture/CaptureConfig.h"
#include "capture/CaptureManager.h"
#include "platform/capture/Gallery.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"
#include "ui/DialogSystem/NotificationConfig.h"
#include "ui/MessageBox.h"

namespace TesselKit::Gallery {
namespace {

// 256u << 20 is 268435456 bytes (256 MiB), the limit given to ReadFile for a picture file.
constexpr std::size_t kMaxImageFileBytes = 256u << 20;

std::string SaveLine(const char* kind, const GalleryPath& p) {
    return std::string("Save Capture Data ") + kind + ", source: " + p.source + ", album: " + p.album +
           ", filename: " + p.fileName;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test must come first, because the unsigned subtraction would wrap for a string
    // shorter than the tail. For "a.png" and ".png" the comparison starts at index 5 - 4 = 1.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void NativeGalleryPermission::Describe(platform::TypeInfo<NativeGalleryPermission>& t) {
    t.Base<MonoSingleton<NativeGalleryPermission>>().Method("CheckPermission", &NativeGalleryPermission::CheckPermission);
}

void NativeGalleryPermission::Start() {
    // A second subscription would save every capture twice.
    if (subscribed_) return;
    subscribed_ = true;
    Capture::CaptureManager::onTrySave.AddListener(
        this, [this](const GalleryPath& path, const std::string* data) { SaveCaptureData(path, data); });
}

bool NativeGalleryPermission::SaveCaptureData(const GalleryPath& path, const std::string* data) {
    if (data) return SaveCaptureData(*data, path);
    // A picture on disk is still a picture: it goes to the pictures album.
    if (EndsWith(path.fileName, Capture::CaptureConfig::image.extension)) return SaveImageFile(path);
    return SaveVideo(path);
}

bool NativeGalleryPermission::SaveCaptureData(const std::string& data, const GalleryPath& path) {
    platform::Log::Info(SaveLine("Image", path));
    const platform::GallerySaveResult r = platform::Gallery::SaveImage(data, path.album, path.fileName);
    if (!r.error.empty()) ReportFailure("Image", r.error);
    return IsPermissionGranted(r.answer, "Image");
}

bool NativeGalleryPermission::SaveImageFile(const GalleryPath& path) {
    platform::Log::Info(SaveLine("Image", path));
    std::string why;
    const auto bytes = platform::ReadFile(path.source, kMaxImageFileBytes, &why);
    // When the file cannot be read, no gallery call is made and the result keeps its default
    // answer, which is still reported below.
    platform::GallerySaveResult r;
    if (bytes) r = platform::Gallery::SaveImage(*bytes, path.album, path.fileName);
    else r.error = "cannot read " + path.source + ": " + why;
    if (!r.error.empty()) ReportFailure("Image", r.error);
    return IsPermissionGranted(r.answer, "Image");
}

bool NativeGalleryPermission::SaveVideo(const GalleryPath& path) {
    platform::Log::Info(SaveLine("Video", path));
    const platform::GallerySaveResult r = platform::Gallery::SaveVideo(path.source, path.album, path.fileName);
    if (!r.error.empty()) ReportFailure("Video", r.error);
    return IsPermissionGranted(r.answer, "Video");
}

// Tells the user the cause but does not end the attempt: the callers go on to IsPermissionGranted,
// so listeners hear of it too.
void NativeGalleryPermission::ReportFailure(const std::string& type, const std::string& why) {
    platform::Log::Error(type + " has not been saved: " + why);
    MessageBox::ShowMessage(Enum::MessageType::OK, DialogSystem::NotificationConfig::CaptureDialog(type, false) + " " + why,
                            [] { MessageBox::HideMessage(); });
}

bool NativeGalleryPermission::IsPermissionGranted(platform::GalleryAnswer permission, const std::string& type) {
    // Any answer other than Granted is reported as not saved.
    const bool granted = permission == platform::GalleryAnswer::Granted;
    onPermissionGranted.Invoke(type, granted);
    return granted;
}

void NativeGalleryPermission::CheckPermission() {
    platform::Gallery::ReadPermission();
    platform::Gallery::WritePermission();
}

}  // namespace TesselKit::Gallery
