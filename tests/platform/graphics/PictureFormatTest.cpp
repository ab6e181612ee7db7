/*
 * Checks that a picture's type and declared size are judged from its first bytes, before decoding.
 * Png and Jpeg build small inputs with a chosen size; the first test passes them to
 * ReadPictureHeader, and the second confirms that Texture2D::LoadImage refuses the same kinds of
 * input and keeps its old content.
 */
#include <gtest/gtest.h>

#include "platform/graphics/PictureFormat.h"
#include "platform/graphics/Texture.h"

namespace {

using platform::PictureFormat;
using platform::ReadPictureHeader;

// A real 3x2 PNG, and the same with its header's size changed (the decoder never sees it).
std::string Png(int w = 3, int h = 2) {
    platform::Texture2D t(3, 2);
    std::string png = t.EncodeToPNG();
    // Writes both sizes as four bytes, highest first. They follow the 8-byte signature and the
    // chunk's length and type, so width starts at 16 and height at 20. For example, 100000 becomes
    // 00 01 86 A0.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((static_cast<unsigned>(w) >> (24 - 8 * i)) & 0xff);
        png[20 + i] = static_cast<char>((static_cast<unsigned>(h) >> (24 - 8 * i)) & 0xff);
    }
    return png;
}

// The start of a JPEG: SOI, an APP0 segment, then a baseline frame header of w x h.
std::string Jpeg(int w, int h) {
    std::string j = "\xFF\xD8\xFF\xE0";
    // The length is passed explicitly because the data contains zero bytes, which would end a
    // plain C string. The 0x10 counts the segment's 16 bytes, including the two of the count
    // itself.
    j += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    j += std::string("\xFF\xC0\x00\x11\x08", 5);
    // Height comes before width in a JPEG frame header, each as two bytes with the high one first:
    // 480 is 01 E0.
    j += static_cast<char>(h >> 8);
    j += static_cast<char>(h & 0xff);
    j += static_cast<char>(w >> 8);
    j += static_cast<char>(w & 0xff);
    // Filler for the rest of the frame segment. It declares 17 bytes, of which 2 are the length, 1
    // the precision and 4 the size, so 10 must follow.
    j += std::string(12, '\x01');
    return j;
}

TEST(PictureFormatTest, OnlyPngAndJpegOfAnAllowedSizePass) {
    // The cuts are chosen by offset. 20 bytes of PNG include the width but not the height; 22
    // bytes of JPEG end just after the frame marker. The JPEG size stays at 60000 because its
    // fields hold at most 65535.
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        const char* error;
    } cases[] = {
        {"a PNG", Png(), true, ""},
        {"a PNG declaring 100000 x 100000", Png(100000, 100000), false, "the picture declares 100000x100000"},
        {"a PNG declaring no pixels", Png(0, 5), false, "the picture declares no pixels"},
        {"a PNG cut short", Png().substr(0, 20), false, "the PNG header is cut short"},
        {"a JPEG", Jpeg(640, 480), true, ""},
        {"a JPEG declaring 60000 x 60000", Jpeg(60000, 60000), false, "the picture declares 60000x60000"},
        {"a JPEG without its frame header", Jpeg(640, 480).substr(0, 22), false, "the JPEG header is cut short"},
        {"a 16-bit PNM", std::string("P5\n2 2\n65535\n") + std::string(8, '\x7f'), false, "not a PNG or JPEG"},
        {"a BMP", std::string("BM") + std::string(60, '\0'), false, "not a PNG or JPEG"},
        {"nothing", "", false, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto header = ReadPictureHeader(c.bytes, &error);
        EXPECT_EQ(header.has_value(), c.ok) << error;
        if (!c.ok) {
            // Compares only the start of the message, so the text after it may change freely.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    EXPECT_EQ(ReadPictureHeader(Jpeg(640, 480))->format, PictureFormat::Jpeg);
    EXPECT_EQ(ReadPictureHeader(Jpeg(640, 480))->width, 640);
    EXPECT_EQ(ReadPictureHeader(Png())->height, 2);
}

TEST(PictureFormatTest, TexturesDecodeOnlyWhatTheHeaderCheckPasses) {
    platform::Texture2D t(1, 1);
    EXPECT_TRUE(t.LoadImage(Png()));
    EXPECT_EQ(t.width(), 3);
    EXPECT_FALSE(t.LoadImage(std::string("P5\n2 2\n65535\n") + std::string(8, '\x7f'))) << "a PNM never reaches the decoder";
    EXPECT_FALSE(t.LoadImage(Png(100000, 100000)));
    EXPECT_EQ(t.width(), 3) << "a refused picture changes nothing";
}

}  // namespace
