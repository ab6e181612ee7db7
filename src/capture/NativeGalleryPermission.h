#pragma once
// The gallery saver: every capture of the capture framework goes through it into the album
// folders of the desktop's gallery. A self-making singleton (template
// !TesselKit/Prefab/NativeGalleryPermission). A refusal is reported through onPermissionGranted
// (the notification shows it); a failure to write also logs an error line and shows the message box.
#include "capture/GalleryPermission.h"

namespace platform {
enum class GalleryAnswer;
}

namespace TesselKit::Gallery {

class NativeGalleryPermission : public Generic::GalleryPermission<NativeGalleryPermission> {
public:
    static void Describe(platform::TypeInfo<NativeGalleryPermission>& t);

    // Subscribes SaveCaptureData to CaptureManager::onTrySave (for good).
    void Start() override;
    bool SaveCaptureData(const GalleryPath& path, const std::string* data) override;
    bool SaveCaptureData(const std::string& data, const GalleryPath& path);
    bool IsPermissionGranted(platform::GalleryAnswer permission, const std::string& type);
    void CheckPermission() override;

private:
    bool SaveVideo(const GalleryPath& path);
    bool SaveImageFile(const GalleryPath& path);
    void ReportFailure(const std::string& type, const std::string& why);
    bool subscribed_ = false;
};

}  // namespace TesselKit::Gallery
