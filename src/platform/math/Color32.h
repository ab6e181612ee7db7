#pragma once
// A colour as four bytes (0..255 per channel): pixels and compact colour storage.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace platform {

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : r(r), g(g), b(b), a(a) {}

    // Per channel, t clamped; fractions are cut off.
    static Color32 Lerp(const Color32& a, const Color32& b, float t);
    static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);

    // "RGBA(255, 255, 255, 255)".
    std::string ToString() const;

    friend constexpr bool operator==(const Color32& x, const Color32& y) = default;
};

std::ostream& operator<<(std::ostream& out, const Color32& color);

}  // namespace platform
