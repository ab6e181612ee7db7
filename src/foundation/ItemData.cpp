/*
 * Names the XML fields of the base record and converts numbers and truth values to and from their
 * XML text. The readers trim outer white space, must consume all that remains, and return false
 * with the output untouched on failure, so a caller's earlier value survives.
 */
#include "foundation/ItemData.h"

#include <cstdlib>
#include <limits>

namespace TesselKit {

void ItemData::DescribeXml(XmlFields<ItemData>& x) { x.Field("id", &ItemData::id).Field("name", &ItemData::name); }

namespace xml_detail {
namespace {

// Values may carry surrounding white space, as the standard reader allows.
std::string_view Trim(const std::string& text) {
    // The result is a view into the argument and is valid only as long as that string.
    std::string_view s(text);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string WriteFloat(float v) {
    // These spellings are the XML Schema ones, which to_chars would not produce.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // such as "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ReadInt(const std::string& text, long long min, long long max, long long& out) {
    std::string_view s = Trim(text);
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses overflow, trailing characters as in "12x", and values outside the caller's range,
    // such as 300 with a maximum of 255.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

bool ReadFloat(const std::string& text, float& out) {
    std::string_view s = Trim(text);
    if (s == "NaN") {
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (s == "INF") {
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    if (s == "-INF") {
        out = -std::numeric_limits<float>::infinity();
        return true;
    }
    if (s.empty()) return false;
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}

bool ReadBool(const std::string& text, bool& out) {
    std::string_view s = Trim(text);
    // The match is case-sensitive, so "True" is refused.
    if (s == "true" || s == "1") out = true;
    else if (s == "false" || s == "0") out = false;
    else return false;
    return true;
}

}  // namespace xml_detail
}  // namespace TesselKit
