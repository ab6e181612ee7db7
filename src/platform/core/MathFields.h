/*
 * Each FieldTraits specialisation pairs a Save that writes the components as a plain list with a
 * Load that reads them back by position. The list forms share detail::ReadFloats, which checks the
 * whole list before it returns, so a bad list throws and leaves the target value as it was. Color
 * is the one type here that also takes a string.
 */
#pragma once
// Scene-file forms of the math types: vectors and quaternions as number lists, colours as
// [r, g, b, a] or "#RRGGBB(AA)", rects as [x, y, width, height].
#include "platform/core/FieldTraits.h"
#include "platform/math/Color.h"
#include "platform/math/ColorUtility.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace platform {

namespace detail {
// Accepts from minCount to N numbers. Places left out stay 0, so a caller that allows a short list
// must look at j.size() to tell a missing component from a written 0.
template <std::size_t N>
std::array<float, N> ReadFloats(const nlohmann::json& j, const char* what, std::size_t minCount = N) {
    if (!j.is_array() || j.size() < minCount || j.size() > N) ThrowFieldError(what, j);
    std::array<float, N> out{};
    for (std::size_t i = 0; i < j.size(); ++i) {
        // One entry that is not a number rejects the whole list, and the error shows the list, not
        // the entry.
        if (!j[i].is_number()) ThrowFieldError(what, j);
        out[i] = j[i].get<float>();
    }
    return out;
}
}  // namespace detail

template <>
struct FieldTraits<Vector2> {
    static nlohmann::json Save(const Vector2& v, SaveContext&) { return {v.x, v.y}; }
    static void Load(const nlohmann::json& j, Vector2& v, LoadContext&) {
        auto f = detail::ReadFloats<2>(j, "[x, y]");
        v = Vector2(f[0], f[1]);
    }
};

template <>
struct FieldTraits<Vector3> {
    static nlohmann::json Save(const Vector3& v, SaveContext&) { return {v.x, v.y, v.z}; }
    static void Load(const nlohmann::json& j, Vector3& v, LoadContext&) {
        auto f = detail::ReadFloats<3>(j, "[x, y, z]");
        v = Vector3(f[0], f[1], f[2]);
    }
};

template <>
struct FieldTraits<Vector4> {
    static nlohmann::json Save(const Vector4& v, SaveContext&) { return {v.x, v.y, v.z, v.w}; }
    static void Load(const nlohmann::json& j, Vector4& v, LoadContext&) {
        auto f = detail::ReadFloats<4>(j, "[x, y, z, w]");
        v = Vector4(f[0], f[1], f[2], f[3]);
    }
};

// Quaternions: [x, y, z, w]; Euler angles are written as a Vector3 field instead.
template <>
struct FieldTraits<Quaternion> {
    static nlohmann::json Save(const Quaternion& q, SaveContext&) { return {q.x, q.y, q.z, q.w}; }
    static void Load(const nlohmann::json& j, Quaternion& q, LoadContext&) {
        auto f = detail::ReadFloats<4>(j, "[x, y, z, w]");
        // Normalized before it is stored, so saving a loaded rotation may write other numbers than
        // the file had.
        q = Quaternion(f[0], f[1], f[2], f[3]).normalized();
    }
};

template <>
struct FieldTraits<Color> {
    static nlohmann::json Save(const Color& c, SaveContext&) { return {c.r, c.g, c.b, c.a}; }
    static void Load(const nlohmann::json& j, Color& c, LoadContext&) {
        if (j.is_string()) {
            if (!ColorUtility::TryParseHtmlString(j.get<std::string>(), c)) ThrowFieldError("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
            return;
        }
        auto f = detail::ReadFloats<4>(j, "a colour [r, g, b] or [r, g, b, a]", 3);
        // [1, 0.5, 0] has three entries, so f[3] is the 0 left by ReadFloats; the size test turns
        // that into alpha 1.
        c = Color(f[0], f[1], f[2], j.size() == 4 ? f[3] : 1.f);
    }
};

template <>
struct FieldTraits<Rect> {
    static nlohmann::json Save(const Rect& r, SaveContext&) { return {r.x, r.y, r.width, r.height}; }
    static void Load(const nlohmann::json& j, Rect& r, LoadContext&) {
        auto f = detail::ReadFloats<4>(j, "[x, y, width, height]");
        r = Rect(f[0], f[1], f[2], f[3]);
    }
};

}  // namespace platform
