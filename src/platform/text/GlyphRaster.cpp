/*
 * Draws single characters into 8-bit coverage pictures with FreeType and reports their advances
 * and the first font's vertical measures. A request turns the size into 26.6 fixed point, picks
 * the first loaded font that has the character, sets that font's size if it differs from the last
 * one, and loads the glyph into the font's slot. Slots and current sizes are shared between
 * callers, so these steps and the reading of the result happen under one mutex. Size limits and
 * font choice match those of TextMeasure.
 */
#include "platform/text/GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

#include "platform/log/Log.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/FormatCharacters.h"

namespace platform {
namespace {

constexpr float kMinSize = 1;
constexpr float kMaxSize = 1000;

// NaN, infinity and sizes outside 1 to 1000 become the default label size; the finite test and
// range run before any conversion to fixed point.
float UsableSize(float size) {
    return std::isfinite(size) && size >= kMinSize && size <= kMaxSize ? size : TextMeasure::DefaultFontSize();
}

}  // namespace

// The methods here take no lock themselves; callers hold the mutex until they have read the glyph
// slot, which the next load on the same face overwrites.
struct GlyphRaster::Impl {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<long> faceSize;
    mutable std::mutex mutex;

    // Faces go first, because FT_Done_FreeType also frees the faces that belong to the library.
    ~Impl() {
        for (FT_Face face : faces) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    std::size_t FaceFor(char32_t c) const {
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (FT_Get_Char_Index(faces[f], c) != 0) return f;
        return faces.size();
    }

    // Skips FreeType when the face already has this size. At 72 dpi a point equals a pixel, so 800
    // means 12.5 pixels. After a failure the old size stays recorded.
    bool SetSize(std::size_t f, long size26) {
        if (faceSize[f] == size26) return true;
        if (FT_Set_Char_Size(faces[f], 0, size26, 72, 72) != 0) return false;
        faceSize[f] = size26;
        return true;
    }

    // Loads c's glyph into its face's slot; null when nothing is to be drawn for it.
    FT_Face Load(char32_t c, long size26, bool render, bool& ignorable) {
        std::size_t f = FaceFor(c);
        FT_UInt glyph = 0;
        ignorable = IsIgnorableFormatCharacter(c);
        // With no font for c, an invisible character yields nothing, while others fall back to
        // glyph 0 of the first font, its missing-glyph box.
        if (f == faces.size()) {
            if (ignorable) return nullptr;
            f = 0;
        } else {
            glyph = FT_Get_Char_Index(faces[f], c);
        }
        FT_Face face = faces[f];
        if (!SetSize(f, size26)) return nullptr;
        const FT_Int32 flags = render ? FT_LOAD_DEFAULT | FT_LOAD_RENDER : FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
        if (FT_Load_Glyph(face, glyph, flags) != 0) return nullptr;
        return face;
    }
};

GlyphRaster::GlyphRaster() : GlyphRaster({TextMeasure::kLabelFont, TextMeasure::kCjkFont}) {}

GlyphRaster::GlyphRaster(std::vector<std::string> fontPaths) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        Log::Error("Text drawing: FreeType could not be started; labels show no glyphs");
        return;
    }
    for (const std::string& path : fontPaths) {
        FT_Face face = nullptr;
        if (FT_New_Face(impl_->library, path.c_str(), 0, &face) != 0) {
            Log::Error("Text drawing: font missing or unreadable: " + path);
            continue;
        }
        // Both lists grow together so that their indexes match. A skipped path leaves no gap: if
        // the first file is missing, the second font becomes index 0.
        impl_->faces.push_back(face);
        impl_->faceSize.push_back(0);
    }
}

GlyphRaster::~GlyphRaster() = default;

GlyphRaster& GlyphRaster::Default() {
    static GlyphRaster raster;
    return raster;
}

bool GlyphRaster::HasFonts() const { return !impl_->faces.empty(); }

int GlyphRaster::FontFor(char32_t c) const {
    std::lock_guard lock(impl_->mutex);
    const std::size_t f = impl_->FaceFor(c);
    return f < impl_->faces.size() ? static_cast<int>(f) : 0;
}

bool GlyphRaster::Render(char32_t c, float sizePx, GlyphBitmap& out) const {
    out = GlyphBitmap{};
    std::lock_guard lock(impl_->mutex);
    if (impl_->faces.empty()) return false;
    const long size26 = std::lround(UsableSize(sizePx) * 64.f);
    bool ignorable = false;
    FT_Face face = impl_->Load(c, size26, true, ignorable);
    // A glyph that could not be loaded still counts as success, with an empty picture and zero
    // advance.
    if (!face) return true;
    const FT_GlyphSlot slot = face->glyph;
    out.advance = static_cast<float>(slot->advance.x) / 64.f;
    if (ignorable) return true;  // advance only: these show as nothing
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return true;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    // Rows are copied one by one because the source steps by pitch, which can differ from the
    // width, while coverage is packed.
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return true;
}

float GlyphRaster::Advance(char32_t c, float sizePx) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->faces.empty()) return UsableSize(sizePx) / 2;
    bool ignorable = false;
    FT_Face face = impl_->Load(c, std::lround(UsableSize(sizePx) * 64.f), false, ignorable);
    return face ? static_cast<float>(face->glyph->advance.x) / 64.f : 0.f;
}

FontMetrics GlyphRaster::Metrics(float sizePx) const {
    const float size = UsableSize(sizePx);
    std::lock_guard lock(impl_->mutex);
    FontMetrics m;
    // Without a usable first font the measures are fixed shares of the size: 32 pixels give 25.6,
    // -6.4 and 36.8.
    if (impl_->faces.empty() || !impl_->SetSize(0, std::lround(size * 64.f))) {
        m.ascender = size * 0.8f;
        m.descender = -size * 0.2f;
        m.lineHeight = size * 1.15f;
        return m;
    }
    const FT_Size_Metrics& sm = impl_->faces[0]->size->metrics;
    m.ascender = static_cast<float>(sm.ascender) / 64.f;
    m.descender = static_cast<float>(sm.descender) / 64.f;
    m.lineHeight = static_cast<float>(sm.height) / 64.f;
    return m;
}

}  // namespace platform
