#pragma once
// Content records (those with a Fields list, see JsonRecord.h) as fields of components, so that
// scene files and the scene dump show them in their JSON form.
#include <string>

#include "content/JsonRecord.h"
#include "platform/core/FieldTraits.h"

namespace platform {

template <TesselKit::JsonRecordType T>
struct FieldTraits<T> {
    static nlohmann::json Save(const T& v, SaveContext&) { return nlohmann::json::parse(TesselKit::ToJson(v)); }
    static void Load(const nlohmann::json& j, T& v, LoadContext&) {
        if (!j.is_object()) ThrowFieldError("an object", j);
        std::string why;
        auto record = TesselKit::FromJson<T>(j.dump(), &why);
        if (!record) throw FieldError(why);
        v = std::move(*record);
    }
};

}  // namespace platform
