#pragma once
// Reading and writing the content records as JSON. A record is a JSON object whose keys are the
// record's field names, exactly as spelled; keys without a field are ignored; fields without a
// key (or with null) keep their default. A text that is not a JSON object, or a value of the
// wrong type, is a failed read: nothing is returned and the error names the field.
//
// A record lists its fields once, for reading and writing:
//   template <class Self, class Visit> static void Fields(Self& self, Visit&& visit) {
//       visit("country", self.country);
//       visit("update", self.update);
//   }
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace TesselKit {

template <class T>
concept JsonRecordType = requires(T& t) { T::Fields(t, [](const char*, auto&) {}); };

namespace json_detail {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses `text` as one JSON value (bounded nesting); nullopt with `error` when it is not JSON.
std::optional<Json> Parse(std::string_view text, std::string& error);
std::string TypeName(const Json& value);
bool Mismatch(std::string& error, const std::string& path, const char* expected, const Json& got);
inline std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

bool ReadValue(const Json& j, std::string& out, const std::string& path, std::string& error);
bool ReadValue(const Json& j, bool& out, const std::string& path, std::string& error);
bool ReadValue(const Json& j, std::int32_t& out, const std::string& path, std::string& error);
bool ReadValue(const Json& j, std::int64_t& out, const std::string& path, std::string& error);

template <JsonRecordType R>
bool ReadValue(const Json& j, R& out, const std::string& path, std::string& error);

template <class E>
bool ReadValue(const Json& j, std::vector<E>& out, const std::string& path, std::string& error) {
    if (!j.is_array()) return Mismatch(error, path, "an array", j);
    std::vector<E> result(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!ReadValue(j[i], result[i], path + "[" + std::to_string(i) + "]", error)) return false;
    out = std::move(result);
    return true;
}

template <JsonRecordType R>
bool ReadValue(const Json& j, std::optional<R>& out, const std::string& path, std::string& error) {
    R record{};
    if (!ReadValue(j, record, path, error)) return false;
    out = std::move(record);
    return true;
}

template <JsonRecordType R>
bool ReadValue(const Json& j, R& out, const std::string& path, std::string& error) {
    if (!j.is_object()) return Mismatch(error, path, "an object", j);
    R record{};
    bool ok = true;
    R::Fields(record, [&](const char* key, auto& field) {
        if (!ok) return;
        const auto it = j.find(key);
        if (it == j.end() || it->is_null()) return;
        ok = ReadValue(*it, field, Join(path, key), error);
    });
    if (ok) out = std::move(record);
    return ok;
}

inline OrderedJson WriteValue(const std::string& v) { return v; }
inline OrderedJson WriteValue(bool v) { return v; }
inline OrderedJson WriteValue(std::int32_t v) { return v; }
inline OrderedJson WriteValue(std::int64_t v) { return v; }

template <JsonRecordType R>
OrderedJson WriteValue(const R& record);

template <class E>
OrderedJson WriteValue(const std::vector<E>& values) {
    OrderedJson a = OrderedJson::array();
    for (const E& v : values) a.push_back(WriteValue(v));
    return a;
}

template <JsonRecordType R>
OrderedJson WriteValue(const std::optional<R>& record) {
    return record ? WriteValue(*record) : OrderedJson(nullptr);
}

template <JsonRecordType R>
OrderedJson WriteValue(const R& record) {
    OrderedJson o = OrderedJson::object();
    R::Fields(record, [&](const char* key, const auto& field) { o[key] = WriteValue(field); });
    return o;
}

}  // namespace json_detail

// Reads a record from a JSON text; nullopt (and `error`, when given, says why) on a failed read.
template <JsonRecordType T>
std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
    std::string why;
    std::optional<json_detail::Json> root = json_detail::Parse(text, why);
    T record{};
    if (root && !json_detail::ReadValue(*root, record, "", why)) root.reset();
    if (!root) {
        if (error) *error = why;
        return std::nullopt;
    }
    return record;
}

// Writes a record as a JSON object of all its fields, in their order.
template <JsonRecordType T>
std::string ToJson(const T& record) {
    return json_detail::WriteValue(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace TesselKit
