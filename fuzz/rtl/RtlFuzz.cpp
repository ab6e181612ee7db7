// Fuzz target: arbitrary bytes through RTL::Convert and RTL::ConvertWordWrap. Aborts when a conversion
// loses or invents a character (base characters compared, modulo shaping, mirroring and digits), or
// when a wrapped line is wider than asked without being a single character (with its marks).
//
// Input: byte 0 chooses the number format (bits 0-1) and the direction (bit 2); byte 1 the line width
// (255 NaN, 254 infinite, else 4 * value - 40 pixels); the rest is the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "rtl/RTL.h"
#include "rtl/UnicodeProperties.h"
#include "rtl/support/BaseCharacters.h"

namespace {

using RTLService::BidiClass;
using RTLService::RTL;
using RTLService::testing::BaseCharacters;
using RTLService::testing::DecodeUtf8;
using RTLService::testing::Hex;

// Widths that depend on the code point, zero for some, so that breaking meets every kind of character.
float FakeWidth(std::u32string_view text) {
    float w = 0;
    for (const char32_t c : text) w += static_cast<float>((c * 2654435761u >> 28) % 5) * 3.f;
    return w;
}

float FakeWidthUtf8(std::string_view utf8) { return FakeWidth(DecodeUtf8(utf8)); }

bool IsLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool IsSpace(char32_t c) {
    const BidiClass cls = RTLService::GetBidiClass(c);
    return cls == BidiClass::WS || cls == BidiClass::S;
}

bool ContinuesCluster(char32_t c) {
    const BidiClass cls = RTLService::GetBidiClass(c);
    return cls == BidiClass::NSM || cls == BidiClass::BN;
}

[[noreturn]] void Fail(const char* what, std::string_view input, std::string_view output) {
    std::fprintf(stderr, "%s\ninput:  %s\noutput: %s\n", what, Hex(DecodeUtf8(input)).c_str(),
                 Hex(DecodeUtf8(output)).c_str());
    std::abort();
}

// Spaces at a break hang outside the width; what is left must fit, or be one cluster.
bool LinesFit(const std::u32string& wrapped, float width) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= wrapped.size(); ++i) {
        if (i < wrapped.size() && !IsLineBreak(wrapped[i])) continue;
        std::size_t b = start, e = i;
        while (b < e && IsSpace(wrapped[b])) ++b;
        while (e > b && IsSpace(wrapped[e - 1])) --e;
        const std::u32string_view content(wrapped.data() + b, e - b);
        // Counted by base characters: in a reversed run a joiner comes before its letter.
        std::size_t bases = 0;
        for (const char32_t c : content) bases += ContinuesCluster(c) ? 0 : 1;
        if (bases > 1 && !(FakeWidth(content) <= width)) return false;
        start = i + 1;
    }
    return true;
}

std::u32string WithoutLineFeeds(std::u32string s) {
    std::erase(s, U'\n');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const BaseCharacters& base = BaseCharacters::Instance();
    if (!base.Error().empty()) {
        std::fprintf(stderr, "%s\n", base.Error().c_str());
        std::abort();
    }
    if (size < 2 || size > (1u << 16)) return 0;
    const auto format = static_cast<RTL::NumberFormat>(data[0] & 3);
    const bool ltr = (data[0] & 4) != 0;
    const float width = data[1] == 255   ? std::numeric_limits<float>::quiet_NaN()
                        : data[1] == 254 ? std::numeric_limits<float>::infinity()
                                         : 4.f * data[1] - 40.f;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::u32string decoded = DecodeUtf8(text);

    const std::string converted = RTL::Convert(text, format, ltr);
    if (base.OfUtf8(converted) != base.Of(decoded)) Fail("Convert lost or added a character", text, converted);

    const std::string wrapped = RTL::ConvertWordWrap(text, width, FakeWidthUtf8, format, ltr);
    const std::u32string wrapped32 = DecodeUtf8(wrapped);
    if (base.Of(WithoutLineFeeds(wrapped32)) != base.Of(WithoutLineFeeds(decoded))) {
        Fail("ConvertWordWrap lost or added a character", text, wrapped);
    }
    if (!LinesFit(wrapped32, width)) Fail("ConvertWordWrap made a line wider than the width", text, wrapped);
    return 0;
}
