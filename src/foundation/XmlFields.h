/*
 * Builds a table that pairs element names with functions turning a record's fields into text and
 * back. A DescribeXml function calls Base, Field and EnumField, each of which appends to entries_,
 * so the order of the calls is the order of the elements. Field chooses its conversion from the
 * member's type at compile time through Write and Read. The entries hold member pointers and no
 * record, so one table serves any number of records.
 */
#pragma once
// How an item record's public fields read and write as XML elements (the standard layout of a
// serialised list: one element per field, named like the field, base-class fields first).
//
//   static void DescribeXml(XmlFields<AudioData>& x) {
//       x.Base<ItemData>().EnumField("soundType", &AudioData::soundType, {{AudioType::SFX, "SFX"}, ...})
//        .Field("fileName", &AudioData::fileName);
//   }
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace TesselKit {

namespace xml_detail {
std::string WriteFloat(float v);
bool ReadInt(const std::string& text, long long min, long long max, long long& out);
bool ReadFloat(const std::string& text, float& out);
bool ReadBool(const std::string& text, bool& out);
}  // namespace xml_detail

template <class T>
class XmlFields {
public:
    struct Entry {
        std::string name;
        std::function<std::string(const T&)> write;
        // False when the text is no value of the field's type.
        std::function<bool(T&, const std::string&)> read;
    };

    // bool, integers, float, std::string.
    template <class F>
    XmlFields& Field(std::string name, F T::*member) {
        Entry e;
        e.name = std::move(name);
        e.write = [member](const T& t) { return Write(t.*member); };
        e.read = [member](T& t, const std::string& text) { return Read(text, t.*member); };
        entries_.push_back(std::move(e));
        return *this;
    }

    // An enumeration written by its member names.
    template <class E>
    XmlFields& EnumField(std::string name, E T::*member, std::vector<std::pair<E, std::string>> names) {
        Entry e;
        e.name = std::move(name);
        // The name list is copied into both functions, as the parameter is gone once this call
        // returns.
        e.write = [member, names](const T& t) {
            // The first match wins: a value listed under two names is written by the first, while
            // reading accepts both.
            for (const auto& [v, n] : names)
                if (v == t.*member) return n;
            // A value without a name is written as its number; reading accepts listed names only.
            return std::to_string(static_cast<long long>(t.*member));
        };
        e.read = [member, names](T& t, const std::string& text) {
            for (const auto& [v, n] : names)
                if (n == text) {
                    t.*member = v;
                    return true;
                }
            return false;
        };
        entries_.push_back(std::move(e));
        return *this;
    }

    // The fields of a base record, first.
    template <class B>
    XmlFields& Base() {
        static_assert(std::is_base_of_v<B, T>);
        // Call Base before the record's own fields, since entries are appended. This table is
        // temporary, so its functions are copied into the new entries below.
        XmlFields<B> base;
        B::DescribeXml(base);
        for (const auto& b : base.entries()) {
            Entry e;
            e.name = b.name;
            e.write = [w = b.write](const T& t) { return w(static_cast<const B&>(t)); };
            // The cast refers to the base part of the same record, so the base's function fills t
            // itself and not a copy.
            e.read = [r = b.read](T& t, const std::string& text) { return r(static_cast<B&>(t), text); };
            entries_.push_back(std::move(e));
        }
        return *this;
    }

    // The reference is valid only as long as this object lives.
    const std::vector<Entry>& entries() const { return entries_; }

private:
    template <class F>
    static std::string Write(const F& v) {
        // Tested before the integers because std::is_integral_v is true for bool too, which would
        // write true as "1".
        if constexpr (std::is_same_v<F, bool>) return v ? "true" : "false";
        else if constexpr (std::is_integral_v<F>) return std::to_string(v);
        else if constexpr (std::is_same_v<F, float>) return xml_detail::WriteFloat(v);
        else {
            // Depends on F, so it stops the build only when a field of an unsupported type is
            // described.
            static_assert(std::is_same_v<F, std::string>, "XML fields: bool, integers, float or std::string");
            return v;
        }
    }
    template <class F>
    static bool Read(const std::string& text, F& v) {
        if constexpr (std::is_same_v<F, bool>) return xml_detail::ReadBool(text, v);
        else if constexpr (std::is_integral_v<F>) {
            long long out;
            // Passes the range of F along with the text; for std::int16_t the bounds are -32768
            // and 32767.
            if (!xml_detail::ReadInt(text, static_cast<long long>(std::numeric_limits<F>::min()),
                                     static_cast<long long>(std::numeric_limits<F>::max()), out))
                return false;
            // Reached only after a successful parse, so a rejected text leaves the field as it
            // was.
            v = static_cast<F>(out);
            return true;
        } else if constexpr (std::is_same_v<F, float>) return xml_detail::ReadFloat(text, v);
        else {
            v = text;
            return true;
        }
    }

    std::vector<Entry> entries_;
};

}  // namespace TesselKit
