#include "platform/text/TextMeasure.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/folders/Settings.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

constexpr float kMinFontSize = 1;
constexpr float kMaxFontSize = 1000;
constexpr char32_t kReplacement = 0xFFFD;
// Enough for every character of several scripts at a few sizes; arbitrary input cannot grow it without end.
constexpr std::size_t kMaxCachedAdvances = 1 << 16;

// Invisible format characters (joiners, direction marks and controls, BOM). Shown as nothing when a
// font has no glyph for them, as the Unicode Standard asks of default-ignorable characters.
bool IsIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

bool UsableSize(float size) { return std::isfinite(size) && size >= kMinFontSize && size <= kMaxFontSize; }

// Decodes one character at text[i] and advances i; a byte that does not start a well-formed
// sequence is U+FFFD and skipped alone.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need = 0;
    char32_t c = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        c = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= text.size()) {
            i = j;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(text[j]);
        if (b < lo || b > hi) {
            i = j;
            return kReplacement;
        }
        lo = 0x80;
        hi = 0xBF;
        c = (c << 6) | (b & 0x3F);
    }
    i = j;
    return c;
}

}  // namespace

struct TextMeasure::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<long> faceSize;  // 26.6 size each face is set to, 0 when not yet
    std::unordered_map<std::uint64_t, float> advances;  // (code point, 26.6 size) -> pixels
    mutable std::mutex mutex;

    ~Impl() {
        for (FT_Face face : faces) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // The font that draws c, or faces.size() when none has it.
    std::size_t FaceFor(char32_t c) const {
        for (std::size_t f = 0; f < faces.size(); ++f) {
            if (FT_Get_Char_Index(faces[f], c) != 0) return f;
        }
        return faces.size();
    }

    float Advance(char32_t c, long size26) {
        const std::uint64_t key = (static_cast<std::uint64_t>(c) << 32) | static_cast<std::uint32_t>(size26);
        if (const auto it = advances.find(key); it != advances.end()) return it->second;
        std::size_t f = FaceFor(c);
        FT_UInt glyph = 0;
        if (f == faces.size()) {
            if (IsIgnorable(c)) return 0;
            f = 0;  // the first font's missing-glyph box, as a label would draw it
        } else {
            glyph = FT_Get_Char_Index(faces[f], c);
        }
        FT_Face face = faces[f];
        float advance = 0;
        if (faceSize[f] != size26 && FT_Set_Char_Size(face, 0, size26, 72, 72) == 0) faceSize[f] = size26;
        if (faceSize[f] == size26 && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            advance = static_cast<float>(face->glyph->advance.x) / 64.f;
        }
        if (advances.size() >= kMaxCachedAdvances) advances.clear();
        advances.emplace(key, advance);
        return advance;
    }
};

TextMeasure::TextMeasure(std::vector<std::string> fontPaths) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        Log::Error("Text measuring: FreeType could not be started; widths are estimated");
        return;
    }
    for (const std::string& path : fontPaths) {
        FT_Face face = nullptr;
        if (FT_New_Face(impl_->library, path.c_str(), 0, &face) != 0) {
            Log::Error("Text measuring: font missing or unreadable: " + path);
            continue;
        }
        impl_->faces.push_back(face);
        impl_->faceSize.push_back(0);
    }
    if (impl_->faces.empty()) {
        Log::Error("Text measuring: no font loaded; every character counts as half the font size wide");
    }
}

TextMeasure::~TextMeasure() = default;

TextMeasure& TextMeasure::Default() {
    static TextMeasure measure;
    return measure;
}

float TextMeasure::DefaultFontSize() {
    if (!Settings::Has(kFontSizeSetting)) return kDefaultFontSize;
    const float size = Settings::GetFloat(kFontSizeSetting, kDefaultFontSize);
    if (!UsableSize(size)) {
        Log::Warning(std::string("Setting ") + kFontSizeSetting + " is not a size from 1 to 1000 pixels; using 32");
        return kDefaultFontSize;
    }
    return size;
}

bool TextMeasure::HasFonts() const { return !impl_->faces.empty(); }

bool TextMeasure::HasGlyph(char32_t c) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->FaceFor(c) < impl_->faces.size();
}

float TextMeasure::Width(std::string_view utf8, float fontSizePx) const {
    const float size = UsableSize(fontSizePx) ? fontSizePx : DefaultFontSize();
    std::lock_guard lock(impl_->mutex);
    float width = 0;
    std::size_t i = 0;
    if (impl_->faces.empty()) {
        while (i < utf8.size()) {
            NextCodePoint(utf8, i);
            width += size / 2;
        }
        return width;
    }
    const long size26 = std::lround(size * 64.f);
    while (i < utf8.size()) width += impl_->Advance(NextCodePoint(utf8, i), size26);
    return width;
}

float TextMeasure::Width(std::string_view utf8, const TextStyle& style) const { return Width(utf8, style.fontSize); }

std::function<float(std::string_view)> TextMeasure::Measurer(TextStyle style) const {
    if (!UsableSize(style.fontSize)) style.fontSize = DefaultFontSize();
    return [this, style](std::string_view text) { return Width(text, style); };
}

}  // namespace platform
