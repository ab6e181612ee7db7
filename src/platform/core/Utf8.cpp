/*
 * Converts between UTF-8 and code points, with strict checking on the way in. Every decoding path
 * rests on DecodeOne, which judges a single sequence and reports how many bytes to step over. The
 * decoders turn each ill-formed piece into one replacement character and carry on, whereas
 * FindInvalidUtf8 stops at the first and returns its offset.
 */
#include "platform/core/Utf8.h"

namespace platform {
namespace {

// Decodes one sequence at text[i]: its length, or the length of the maximal ill-formed
// subpart (at least 1) with ok = false.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& c, bool& ok) {
    // The caller must ensure i is inside the text; only the later bytes are bounds-checked.
    const auto b0 = static_cast<unsigned char>(text[i]);
    ok = true;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t need;
    // Allowed range of the next byte. Some lead bytes narrow it for the second byte only.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only encode values below 0x80, which must take one
    // byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        ok = false;
        return 1;
    }
    std::size_t len = 1;
    for (std::size_t k = 0; k < need; ++k) {
        if (i + len >= text.size()) {
            ok = false;
            return len;
        }
        const auto b = static_cast<unsigned char>(text[i + len]);
        // The offending byte is not counted, so it is decoded afresh: E2 41 gives one replacement
        // character and then 'A'.
        if (b < lo || b > hi) {
            ok = false;
            return len;
        }
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (b & 0x3F);
        ++len;
    }
    return len;
}

template <typename Out>
void DecodeInto(std::string_view text, Out& out) {
    // Each output element uses up at least one input byte, so this is enough room. Existing
    // contents of out are kept and appended to.
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Runs of ASCII are the common case in mixed text.
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        out.push_back(NextCodePoint(text, i));
    }
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    char32_t c = 0;
    bool ok = false;
    // Advances by at least one byte even on bad input, so loops over the text always finish.
    i += DecodeOne(text, i, c, ok);
    return ok ? c : kReplacementCharacter;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    DecodeInto(text, out);
    return out;
}

void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) { DecodeInto(text, out); }

std::size_t FindInvalidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        bool ok;
        const std::size_t len = DecodeOne(text, i, c, ok);
        if (!ok) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::string EncodeUtf8(char32_t c) {
    std::string out;
    AppendUtf8(c, out);
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) AppendUtf8(c, out);
    return out;
}

std::string EncodeUtf8(const std::vector<char32_t>& text) {
    return EncodeUtf8(std::u32string_view(text.data(), text.size()));
}

}  // namespace platform
