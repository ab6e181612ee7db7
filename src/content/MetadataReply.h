#pragma once
// The reply of the file-metadata service, used by the download controller.
#include <cstdint>
#include <optional>
#include <string>

#include "content/JsonRecord.h"

namespace TesselKit {

struct Metadata {
    std::string last_modified;  // handed on as it stands
    std::int32_t size = 0;      // bytes

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("last_modified", self.last_modified);
        visit("size", self.size);
    }
};

struct MetadataJSON {
    std::int32_t code = 0;
    bool success = false;
    std::string messages;  // the key is plural
    std::optional<Metadata> metadata;  // absent when the service knows no such file

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("code", self.code);
        visit("success", self.success);
        visit("messages", self.messages);
        visit("metadata", self.metadata);
    }
};

}  // namespace TesselKit
