#pragma once
// Replies of the storage service: the signed address and metadata of one file, or of several.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/JsonRecord.h"

namespace TesselKit::Tools {

struct MetaOwner {
    std::string DisplayName;
    std::string ID;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("DisplayName", self.DisplayName);
        visit("ID", self.ID);
    }
};

struct MetaData {
    std::string Key;  // storage key (path) of the file
    std::string LastModified;
    std::string ETag;
    std::int64_t Size = 0;  // bytes
    std::string StorageClass;
    std::optional<MetaOwner> Owner;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("Key", self.Key);
        visit("LastModified", self.LastModified);
        visit("ETag", self.ETag);
        visit("Size", self.Size);
        visit("StorageClass", self.StorageClass);
        visit("Owner", self.Owner);
    }
};

struct Data {
    std::string url;  // signed address of the file
    std::optional<MetaData> metadata;

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("url", self.url);
        visit("metadata", self.metadata);
    }
};

struct ResponseSingle {
    std::int32_t code = 0;  // 200 means success
    bool success = false;
    std::string message;
    std::optional<Data> data;  // absent when the reply carries none

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("code", self.code);
        visit("success", self.success);
        visit("message", self.message);
        visit("data", self.data);
    }
};

struct ResponseMulti {
    std::int32_t code = 0;
    bool success = false;
    std::string message;
    std::vector<Data> data;  // one entry per file

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("code", self.code);
        visit("success", self.success);
        visit("message", self.message);
        visit("data", self.data);
    }
};

}  // namespace TesselKit::Tools
