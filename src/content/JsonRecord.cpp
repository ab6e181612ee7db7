/*
 * Parses a text into a JSON object and converts its single values with strict type checks. Parse
 * supplies the root, and the header's templates walk its fields and pass each plain value to a
 * ReadValue overload. A refused value goes through Mismatch, so the message and the false result
 * travel up together. An output is written only after its check has passed.
 */
#include "content/JsonRecord.h"

#include "platform/core/JsonInput.h"

namespace TesselKit::json_detail {
namespace {

// Replies and files come from outside; nesting this deep is no record of ours.
constexpr int kMaxDepth = 64;

}  // namespace

std::optional<Json> Parse(std::string_view text, std::string& error) {
    std::string why;
    // The byte limit stays at the platform's default; only the depth is set here.
    auto root = platform::ParseJson(text, &why, platform::JsonLimits{platform::JsonLimits{}.maxBytes, kMaxDepth});
    if (!root) {
        // rfind from position 0 is a prefix test: "is not valid JSON" becomes "not valid JSON".
        error = why.rfind("is ", 0) == 0 ? why.substr(3) : why;  // "not valid JSON (...)"
        return std::nullopt;
    }
    if (!root->is_object()) {
        error = "expected a JSON object, got " + TypeName(*root);
        return std::nullopt;
    }
    return root;
}

std::string TypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        // The value is shown because the type may be right and only the range wrong, as with
        // 3000000000 for a 32-bit field.
        case Json::value_t::number_float: return "the number " + value.dump();
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: return "nothing";
    }
    return "something else";
}

// Returns false so that a reader can report and fail in one statement. An empty path means the
// root and gets no prefix; otherwise the text reads like "data[2].items: expected an array, got a
// string".
bool Mismatch(std::string& error, const std::string& path, const char* expected, const Json& got) {
    error = (path.empty() ? std::string() : path + ": ") + "expected " + expected + ", got " + TypeName(got);
    return false;
}

bool ReadValue(const Json& j, std::string& out, const std::string& path, std::string& error) {
    if (!j.is_string()) return Mismatch(error, path, "a string", j);
    out = j.get_ref<const std::string&>();
    return true;
}

bool ReadValue(const Json& j, bool& out, const std::string& path, std::string& error) {
    if (!j.is_boolean()) return Mismatch(error, path, "true or false", j);
    out = j.get<bool>();
    return true;
}

namespace {

// Whole numbers within [lo, hi]; a float is accepted when it has no fraction (JSON has one number type).
template <class Int>
bool ReadInteger(const Json& j, Int& out, const std::string& path, std::string& error, const char* expected) {
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    // Must come before the signed test, which is also true for unsigned values:
    // 18446744073709551615 read as signed would turn into -1 and pass.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) return Mismatch(error, path, expected, j);
        out = static_cast<Int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        // Compared in 64 bits before narrowing, so -2147483649 is refused for a 32-bit field
        // instead of wrapping.
        if (v < static_cast<std::int64_t>(lo) || v > static_cast<std::int64_t>(hi)) return Mismatch(error, path, expected, j);
        out = static_cast<Int>(v);
        return true;
    }
    if (j.is_number_float()) {
        // 3.0 is read as 3, while 3.5 is refused. The range is checked before the cast, since
        // converting a double that does not fit is undefined.
        const double v = j.get<double>();
        // 2^63 is exactly representable; anything at or past it does not fit an int64.
        if (std::isfinite(v) && std::trunc(v) == v && v >= static_cast<double>(lo) && v < -static_cast<double>(lo) &&
            v <= static_cast<double>(hi)) {
            out = static_cast<Int>(v);
            return true;
        }
    }
    return Mismatch(error, path, expected, j);
}

}  // namespace

bool ReadValue(const Json& j, std::int32_t& out, const std::string& path, std::string& error) {
    return ReadInteger(j, out, path, error, "a 32-bit whole number");
}

bool ReadValue(const Json& j, std::int64_t& out, const std::string& path, std::string& error) {
    return ReadInteger(j, out, path, error, "a 64-bit whole number");
}

}  // namespace TesselKit::json_detail
