/*
 * Finds a picture's format and size from its leading bytes without decoding pixels. The file
 * version checks the size on disk, loads a limited part from the start and passes it to
 * ReadPictureHeader. That function picks the PNG or JPEG reader by signature, then applies the
 * same pixel limits to either result. Failures go through Fail or None, which fill in the message
 * if the caller asked for one.
 */
#include "platform/graphics/PictureFormat.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace platform {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// A JPEG's frame header can follow large metadata segments; this much of the file is read for it.
constexpr std::size_t kMaxHeaderBytes = 1u << 20;

// Going through unsigned char keeps bytes of 0x80 and above from becoming negative where char is
// signed.
unsigned Byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned Be16(std::string_view b, std::size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
std::uint32_t Be32(std::string_view b, std::size_t i) { return std::uint32_t(Be16(b, i)) << 16 | Be16(b, i + 2); }

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

std::nullopt_t None(std::string* error, std::string text) {
    Fail(error, std::move(text));
    return std::nullopt;
}

bool ReadPng(std::string_view b, PictureHeader& h, std::string* error) {
    // Signature, then the first chunk must be IHDR: length 13, width, height.
    if (b.size() < 8 + 8 + 13) return Fail(error, "the PNG header is cut short");
    if (Be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return Fail(error, "the PNG file does not start with its header");
    const std::uint32_t w = Be32(b, 16), hgt = Be32(b, 20);
    // Both values must fit an int before the casts below; a zero passes here and is refused by
    // ReadPictureHeader.
    if (w > 0x7fffffffu || hgt > 0x7fffffffu) return Fail(error, "the PNG header declares an impossible size");
    h.format = PictureFormat::Png;
    h.width = static_cast<int>(w);
    h.height = static_cast<int>(hgt);
    return true;
}

// C4, C8 and CC lie inside the range but do not start a frame: they are Huffman tables, a reserved
// code and arithmetic coding conditioning.
bool IsFrameMarker(unsigned m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

bool ReadJpeg(std::string_view b, PictureHeader& h, std::string* error) {
    std::size_t i = 2;  // after SOI
    while (i + 4 <= b.size()) {
        if (Byte(b, i) != 0xFF) return Fail(error, "the JPEG file has a broken segment");
        const unsigned marker = Byte(b, i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return Fail(error, "the JPEG file has no frame header before its data");
        const unsigned length = Be16(b, i + 2);
        if (length < 2) return Fail(error, "the JPEG file has a broken segment");
        if (IsFrameMarker(marker)) {
            // The width's last byte is at i + 8, so nine bytes counted from the marker must be
            // present. Height is stored before width.
            if (i + 2 + 7 > b.size()) break;
            h.format = PictureFormat::Jpeg;
            h.height = static_cast<int>(Be16(b, i + 5));
            h.width = static_cast<int>(Be16(b, i + 7));
            return true;
        }
        // The length counts its own two bytes but not the two of the marker: a segment at 2 with
        // length 16 puts the next marker at 20.
        i += 2 + length;
    }
    return Fail(error, "the JPEG header is cut short");
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes, std::string* error, PictureLimits limits) {
    PictureHeader h;
    bool ok = false;
    if (bytes.substr(0, 8) == kPngSignature) ok = ReadPng(bytes, h, error);
    else if (bytes.size() >= 3 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8 && Byte(bytes, 2) == 0xFF)
        ok = ReadJpeg(bytes, h, error);
    else
        return None(error, "not a PNG or JPEG picture");
    if (!ok) return std::nullopt;
    if (h.width <= 0 || h.height <= 0) return None(error, "the picture declares no pixels");
    // Both tests are needed: with the default limits, 16384x16384 passes on its sides, but its
    // 268,435,456 pixels exceed the 67,108,864 allowed.
    if (h.width > limits.maxSide || h.height > limits.maxSide ||
        static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) > limits.maxPixels)
        return None(error, "the picture declares " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                               " pixels, more than allowed");
    return h;
}

std::optional<PictureHeader> ReadPictureFileHeader(const std::filesystem::path& file, std::string* error,
                                                   PictureLimits limits) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return None(error, "cannot be read (" + ec.message() + ")");
    // maxBytes is checked only here, against the whole file and not the part that is read.
    if (size > limits.maxBytes) return None(error, "is larger than " + std::to_string(limits.maxBytes) + " bytes");
    std::ifstream in(file, std::ios::binary);
    if (!in) return None(error, "cannot be read");
    std::string head(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxHeaderBytes)), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to what was really read, so its zero filling is never parsed as picture
    // data.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return ReadPictureHeader(head, error, limits);
}

}  // namespace platform
