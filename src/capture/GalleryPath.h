#pragma once
// What a finished capture hands to the gallery saver: where it is and where it goes.
#include <string>

#include "platform/core/Reflection.h"

namespace TesselKit::Gallery {

struct GalleryPath {
    static void Describe(platform::TypeInfo<GalleryPath>& t) {
        t.Field("source", &GalleryPath::source).Field("album", &GalleryPath::album).Field("fileName", &GalleryPath::fileName);
    }
    std::string source;  // full path of an existing file; empty for a capture held in memory
    std::string album;
    std::string fileName;
};

}  // namespace TesselKit::Gallery
