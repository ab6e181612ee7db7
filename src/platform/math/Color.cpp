/*
 * Converts colours between floats, bytes, linear and sRGB values, and HSV, and blends and prints
 * them. The clamped Lerp versions limit t and pass on to the unclamped ones, which do the
 * arithmetic. RGBToHSV picks the strongest channel and leaves the formula to one helper; HSVToRGB
 * goes back by splitting the hue circle into six sectors.
 */
#include "platform/math/Color.h"

#include <cassert>
#include <cmath>
#include <ostream>

#include "platform/math/MathFormat.h"
#include "platform/math/Mathf.h"

namespace platform {

namespace {

// Clamping comes first so that the rounded value fits a byte: 1.2 gives 255, not an overflow.
std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f));
}

// The fraction is cut off, not rounded: 10 to 20 at t = 0.55 gives 15. The clamp matters for t
// outside 0..1, as 200 to 250 at t = 2 would be 300.
std::uint8_t LerpByte(std::uint8_t from, std::uint8_t to, float t) {
    return static_cast<std::uint8_t>(Mathf::Clamp(static_cast<int>(from + (to - from) * t), 0, 255));
}

// The sRGB curve is a straight line near black and a power above. Negative input takes the line,
// so pow never sees a negative base.
float ToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float ToGamma(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Hue in sixths from the dominant channel's offset (0 red, 2 green, 4 blue).
void HsvFromDominant(float offset, float dominant, float one, float two, float& h, float& s, float& v) {
    v = dominant;
    // Black has no hue or saturation, and dividing by v below would fail.
    if (v == 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    // The dominant channel is the largest, so the minimum must be one of the other two.
    float smallest = Mathf::Min(one, two);
    float difference = v - smallest;
    if (difference != 0.0f) {
        s = difference / v;
        // Orange (1, 0.5, 0) has offset 0 and gives 0.5 sixths, so h is about 0.083, or 30
        // degrees.
        h = offset + (one - two) / difference;
    } else {
        s = 0.0f;
        h = offset + (one - two);
    }
    h /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, which becomes 0.917.
    if (h < 0.0f) h += 1.0f;
}

}  // namespace

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t)};
}

std::string Color32::ToString() const {
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
}

std::ostream& operator<<(std::ostream& out, const Color32& color) { return out << color.ToString(); }

Color::operator Color32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

// With NDEBUG the assert is gone and a wrong index yields r.
float& Color::operator[](int index) {
    assert(index >= 0 && index < 4 && "Color index out of range");
    switch (index) {
        case 1: return g;
        case 2: return b;
        case 3: return a;
        default: return r;
    }
}

// The cast only shares the switch above; the value is read and returned by copy.
float Color::operator[](int index) const { return const_cast<Color&>(*this)[index]; }

float Color::maxColorComponent() const { return Mathf::Max({r, g, b}); }

Color Color::linear() const { return {ToLinear(r), ToLinear(g), ToLinear(b), a}; }

Color Color::gamma() const { return {ToGamma(r), ToGamma(g), ToGamma(b), a}; }

std::string Color::ToString(int decimals) const {
    return "RGBA(" + detail::FormatFixed(r, decimals) + ", " + detail::FormatFixed(g, decimals) + ", " +
           detail::FormatFixed(b, decimals) + ", " + detail::FormatFixed(a, decimals) + ")";
}

Color Color::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The other two channels are passed in cyclic order (r, g, b, r), which gives the hue offset its
// sign. Ties fall to the later branches: grey takes the red one and gets hue 0, yellow (1, 1, 0)
// gets 1/6.
void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    if (rgb.b > rgb.g && rgb.b > rgb.r) {
        HsvFromDominant(4.0f, rgb.b, rgb.r, rgb.g, h, s, v);
    } else if (rgb.g > rgb.r) {
        HsvFromDominant(2.0f, rgb.g, rgb.b, rgb.r, h, s, v);
    } else {
        HsvFromDominant(0.0f, rgb.r, rgb.g, rgb.b, h, s, v);
    }
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color result = white;
    if (s == 0.0f) {
        result.r = result.g = result.b = v;
    } else if (v == 0.0f) {
        result.r = result.g = result.b = 0.0f;
    } else {
        float sixths = h * 6.0f;
        int sector = static_cast<int>(std::floor(sixths));
        // Position within the sector, 0 to 1. Across it q falls from v to p while u rises from p
        // to v. For h = 0.5, s = v = 1 the sector is 3 and t is 0, so p = 0 and q = 1 give cyan
        // (0, 1, 1).
        float t = sixths - static_cast<float>(sector);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * t);
        float u = v * (1.0f - s * (1.0f - t));
        switch (sector) {
            // A hue of exactly 1 lands in sector 6 with t = 0, the same red as hue 0.
            case 6:
            case 0: result = {v, u, p}; break;
            case 1: result = {q, v, p}; break;
            case 2: result = {p, v, u}; break;
            case 3: result = {p, q, v}; break;
            case 4: result = {u, p, v}; break;
            case -1:
            case 5: result = {v, p, q}; break;
            // One more call is enough: 1.25 falls in sector 7, wraps to 0.25 and lands in sector
            // 1.
            default: {
                // Hue outside -1/6..7/6: wrap it rather than return garbage.
                return HSVToRGB(Mathf::Repeat(h, 1.0f), s, v, hdr);
            }
        }
        if (!hdr) {
            result.r = Mathf::Clamp01(result.r);
            result.g = Mathf::Clamp01(result.g);
            result.b = Mathf::Clamp01(result.b);
        }
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const Color& color) { return out << color.ToString(); }

}  // namespace platform
