#pragma once
// Base of the gallery saver: one app-wide instance that saves captures and reports each attempt.
#include <string>

#include "capture/GalleryPath.h"
#include "foundation/MonoSingleton.h"
#include "platform/core/Event.h"

namespace TesselKit::Generic {

template <class T>
class GalleryPermission : public MonoSingleton<T> {
public:
    // File type word ("Image", "Video") and whether it was saved; raised after every attempt.
    using PermissionDoneEvent = platform::Event<std::string, bool>;
    PermissionDoneEvent onPermissionGranted;

    // `data` is the encoded picture, or null for a file on disk; true when it was saved.
    virtual bool SaveCaptureData(const Gallery::GalleryPath& path, const std::string* data) = 0;
    virtual void CheckPermission() = 0;
};

}  // namespace TesselKit::Generic
