/*
 * Adds up glyph advances to get the pixel width of UTF-8 text. Width settles the font size,
 * converts it to 26.6 fixed point, decodes one code point at a time and asks Impl for its advance,
 * which comes from a cache or from loading the glyph with FreeType. The cache and the current size
 * of the faces are shared between callers, so one mutex is held for the whole string. The list of
 * fonts is filled in the constructor and stays unchanged afterwards.
 */
#include "platform/text/TextMeasure.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/text/FormatCharacters.h"

namespace platform {
namespace {

constexpr float kMinFontSize = 1;
constexpr float kMaxFontSize = 1000;
// Enough for every character of several scripts at a few sizes; arbitrary input cannot grow it without end.
constexpr std::size_t kMaxCachedAdvances = 1 << 16;

// Zero fails this test, which is how an empty TextStyle ends up at the default size.
bool UsableSize(float size) { return std::isfinite(size) && size >= kMinFontSize && size <= kMaxFontSize; }

}  // namespace

struct TextMeasure::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<long> faceSize;  // 26.6 size each face is set to, 0 when not yet
    std::unordered_map<std::uint64_t, float> advances;  // (code point, 26.6 size) -> pixels
    mutable std::mutex mutex;

    // Faces are released before the library that owns them, since closing the library frees them
    // too.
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

    // Expects the mutex to be held. The key has the code point in the upper 32 bits and the size
    // in the lower: 'A' at 32 pixels is 65 and 2048. The size fits, as 1000 pixels make 64000.
    float Advance(char32_t c, long size26) {
        const std::uint64_t key = (static_cast<std::uint64_t>(c) << 32) | static_cast<std::uint32_t>(size26);
        if (const auto it = advances.find(key); it != advances.end()) return it->second;
        std::size_t f = FaceFor(c);
        FT_UInt glyph = 0;
        if (f == faces.size()) {
            if (IsIgnorableFormatCharacter(c)) return 0;
            f = 0;  // the first font's missing-glyph box, as a label would draw it
        } else {
            glyph = FT_Get_Char_Index(faces[f], c);
        }
        FT_Face face = faces[f];
        float advance = 0;
        // The new size is recorded only if FreeType accepted it; otherwise the next test fails and
        // the advance stays 0 instead of being read at the wrong size.
        if (faceSize[f] != size26 && FT_Set_Char_Size(face, 0, size26, 72, 72) == 0) faceSize[f] = size26;
        if (faceSize[f] == size26 && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            advance = static_cast<float>(face->glyph->advance.x) / 64.f;
        }
        // A full cache is emptied as a whole; dropped advances are simply worked out again when
        // needed.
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

// Reads the setting on every call, so a changed value takes effect at the next one, and a bad
// value logs its warning each time.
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
    // NextCodePoint moves i forward, which ends the loop. Three characters at 32 pixels come to
    // 48.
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

// The size is settled here, once, so a later change of the setting does not alter a function
// already handed out. It keeps a plain pointer to this object.
std::function<float(std::string_view)> TextMeasure::Measurer(TextStyle style) const {
    if (!UsableSize(style.fontSize)) style.fontSize = DefaultFontSize();
    return [this, style](std::string_view text) { return Width(text, style); };
}

}  // namespace platform
