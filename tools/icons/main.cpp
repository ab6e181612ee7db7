// kestrel_icons [--font FILE] [--out DIR] [--size PIXELS]
//
// Draws every button picture of the interface from an icon font: the glyph in white, centred in a
// square with a margin, with a soft dark rim so that it reads on any camera picture. Writes
// <out>/<name>.png (RGBA) for each entry of kIcons; the same font gives the same files every run.
#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Turns a table of names and codepoints into picture files, one glyph at a time. Rasterise has
// FreeType render a glyph and copies it into a square of coverage values from 0 to 1. Compose
// turns that coverage into white and rim pixels, and WritePng stores them. Banner uses Rasterise
// too, but blends several glyphs onto one wide background. All of them share a single FT_Face,
// whose pixel size and glyph slot change with every Rasterise call, so coverage is copied out
// before the next glyph is loaded.
struct Icon {
    const char* name;
    unsigned codepoint;  // in the font's private use area
};

// The controls of the AR scene and the shared dinosaur controls.
constexpr Icon kIcons[] = {
    {"menu", 0xf0c9},        {"close", 0xf00d},      {"confirm", 0xf00c},    {"back", 0xf060},
    {"instructions", 0xf059}, {"language", 0xf0ac},  {"rotate", 0xf01e},     {"support", 0xf1cd},
    {"getcard", 0xf07a},     {"swapcamera", 0xf021}, {"headset", 0xf1e5},    {"vr", 0xf06e},
    {"capture", 0xf030},     {"photobooth", 0xf083}, {"library", 0xf02d},    {"holo", 0xf1b2},
    {"exit", 0xf08b},        {"action", 0xf0e7},     {"skeleton", 0xf21e},   {"drive", 0xf1b9},
    {"funfact", 0xf0eb},     {"compare", 0xf183},    {"info", 0xf129},       {"joystick", 0xf11b},
    {"play", 0xf04b},        {"stop", 0xf04d},       {"video", 0xf03d},      {"share", 0xf1e0},
    {"tools", 0xf0ad},       {"features", 0xf005},
};

// Expects rgba to hold width * height * 4 bytes, rows from the top down without padding. The data
// goes to a .tmp file beside the target, which is renamed at the end, so an error from libpng
// leaves an earlier picture at path untouched.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<unsigned char>& rgba) {
    const std::filesystem::path tmp = path.string() + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns nonzero. It
    // must be set before the first call that writes; the branch frees the structs and closes the
    // file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// Coverage of the glyph, centred in a size x size square with `margin` pixels free on each side.
bool Rasterise(FT_Face face, unsigned codepoint, int size, int margin, std::vector<float>& cover) {
    const int inner = size - 2 * margin;
    // A width of 0 tells FreeType to use the height for both. This sets the nominal size of the
    // font, not the size of the glyph, so a wide glyph can still come out larger than inner.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(inner))) return false;
    if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER)) return false;
    // A reference into the face's glyph slot, not a copy: after the second load below, bm
    // describes the smaller glyph.
    FT_Bitmap& bm = face->glyph->bitmap;
    // Shrink the glyph when it is wider or taller than the free square.
    const int longest = static_cast<int>(std::max(bm.width, bm.rows));
    if (longest > inner) {
        // Scales the font size by inner / longest. With size 96 and margin 12, inner is 72; a
        // glyph 80 pixels wide gives 72 * 72 / 80 = 64, which brings it down to about 71.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(inner * inner / longest))) return false;
        if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER)) return false;
    }
    cover.assign(static_cast<std::size_t>(size) * size, 0.f);
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    // Centres the bitmap itself and ignores the glyph's baseline and bearings, so icons sit in the
    // middle however the font places them. A 60 x 72 glyph in a 96 square starts at 18, 12.
    const int x0 = (size - w) / 2, y0 = (size - h) / 2;
    // Rows are stepped by pitch, the distance in bytes between them, which can be larger than the
    // width.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cover[static_cast<std::size_t>(y0 + y) * size + (x0 + x)] = bm.buffer[y * bm.pitch + x] / 255.f;
    // A blank glyph renders without an error but has no pixels; returning false makes the caller
    // count it as a failure.
    return w > 0 && h > 0;
}

// White glyph over a dark rim (the coverage widened by `rim` pixels, half opaque).
std::vector<unsigned char> Compose(const std::vector<float>& cover, int size, int rim) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Becomes the strongest coverage within rim pixels of this one, which spreads the
            // glyph's shape outward. The test on squared distance keeps the neighbourhood round:
            // with rim 3, an offset of 2, 2 counts (8 <= 9) and 3, 1 does not (10 > 9). Neighbours
            // outside the square are skipped.
            float around = 0;
            for (int dy = -rim; dy <= rim; ++dy)
                for (int dx = -rim; dx <= rim; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= size || sy >= size || dx * dx + dy * dy > rim * rim) continue;
                    around = std::max(around, cover[static_cast<std::size_t>(sy) * size + sx]);
                }
            const float glyph = cover[static_cast<std::size_t>(y) * size + x];
            const float shadow = around * 0.55f;
            // The glyph laid over the shadow. For glyph 0.5 beside full coverage, shadow is 0.55,
            // alpha 0.5 + 0.55 * 0.5 = 0.775 and white 0.5 / 0.775 = 0.645, stored as level 174
            // and alpha 198. Colour is kept apart from alpha, not multiplied by it; the test for
            // alpha > 0 avoids dividing by zero in empty pixels.
            const float alpha = glyph + shadow * (1 - glyph);
            const float white = alpha > 0 ? glyph / alpha : 0;
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            const auto level = static_cast<unsigned char>(std::lround(255 * (0.1f + 0.9f * white)));
            p[0] = p[1] = p[2] = level;
            p[3] = static_cast<unsigned char>(std::lround(255 * alpha));
        }
    }
    return rgba;
}

// A wide dark banner with glyphs in a row (the exit prompt: "back again, exit?" without words, so
// that it serves every language).
std::vector<unsigned char> Banner(FT_Face face, const std::vector<unsigned>& glyphs, int width, int height, bool& ok) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    const float radius = height * 0.3f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rounded rectangle: distance outside the inner rectangle, against the radius.
            const float dx = std::max({radius - x - 0.5f, x + 0.5f - (width - radius), 0.f});
            const float dy = std::max({radius - y - 0.5f, y + 0.5f - (height - radius), 0.f});
            // Fades over one pixel at the edge. At height 96 the radius is 28.8: the corner pixel
            // lies about 40 from the arc's centre and gets 0, while the middle of the left edge
            // lies 28.3 away and gets 1.
            const float inside = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = 24, p[1] = 30, p[2] = 40;
            p[3] = static_cast<unsigned char>(std::lround(230 * inside));
        }
    const int cell = height;
    // Each glyph gets a square cell as high as the banner, and the row of cells is centred. Three
    // glyphs in 480 x 96 take 288 pixels and start at 96. The row must fit the width, or start
    // turns negative.
    const int start = (width - cell * static_cast<int>(glyphs.size())) / 2;
    ok = true;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        std::vector<float> cover;
        if (!Rasterise(face, glyphs[i], cell, cell / 5, cover)) {
            // One failed glyph marks the whole banner as failed through ok, though the remaining
            // glyphs are still drawn.
            ok = false;
            continue;
        }
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const float a = cover[static_cast<std::size_t>(y) * cell + x];
                unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + start + static_cast<int>(i) * cell + x) * 4];
                // Mixes towards white by coverage and leaves alpha alone, so the glyphs are as
                // opaque as the banner behind them.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(std::lround(p[c] * (1 - a) + 255 * a));
            }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
    std::filesystem::path out = std::filesystem::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources" / "Icons";
    int size = 96;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails the i + 1 test and ends up at the usage
        // message, like an unknown one.
        if (a == "--font" && i + 1 < argc) font = argv[++i];
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--size" && i + 1 < argc) size = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: kestrel_icons [--font FILE] [--out DIR] [--size PIXELS]\n");
            return 2;
        }
    }
    // The margin and rim are derived from size by whole-number division: 96 gives 12 and 3, while
    // below 32 the rim is 0 and no longer reaches past the glyph.
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "kestrel_icons: --size must be 16 to 1024\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font.c_str(), 0, &face)) {
        std::fprintf(stderr, "kestrel_icons: cannot read the icon font %s (Debian package fonts-font-awesome)\n", font.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // A failed icon is reported and counted and the loop goes on, so one run names every icon that
    // failed; any failure makes the exit code 1.
    int failures = 0;
    for (const Icon& icon : kIcons) {
        std::vector<float> cover;
        const std::filesystem::path file = out / (std::string(icon.name) + ".png");
        // The order matters: Rasterise fills cover, and Compose and WritePng run only when it
        // succeeded.
        if (!Rasterise(face, icon.codepoint, size, size / 8, cover) || !WritePng(file, size, size, Compose(cover, size, size / 32))) {
            std::fprintf(stderr, "kestrel_icons: could not draw %s (U+%04X)\n", icon.name, icon.codepoint);
            ++failures;
            continue;
        }
        std::printf("%s\n", file.c_str());
    }
    {
        bool ok = false;
        const int h = size, w = size * 5;
        const auto banner = Banner(face, {0xf060, 0xf08b, 0xf128}, w, h, ok);  // back, exit, question mark
        const std::filesystem::path file = out / "exit_prompt.png";
        if (!ok || !WritePng(file, w, h, banner)) {
            std::fprintf(stderr, "kestrel_icons: could not draw the exit prompt\n");
            ++failures;
        } else {
            std::printf("%s\n", file.c_str());
        }
    }
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return failures ? 1 : 0;
}
