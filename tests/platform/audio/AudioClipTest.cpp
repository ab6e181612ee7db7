/*
 * Checks that sound files and generated samples become clips with the right values, and that bad
 * input ends in a null clip and an error line. The decoding tests build or edit files in memory
 * with small byte helpers, hand them to the decoder and compare the floats or the message. The
 * resource tests go through a cache and folder settings that are process-wide, so a fixture sets
 * and resets them around each test. The last group shrinks the decoded-sample budget shared by
 * clips and follows which long clips give up their floats from one mix to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {

const std::string kFixtures = KESTREL_TEST_FIXTURES;
const std::string kOgg = kFixtures + "/content/Resources/Audio/SFX/tone.ogg";
const std::string kWav = kFixtures + "/content/Resources/Audio/BGM/duet.wav";

// A file that can't be read is reported as a failure but still yields an empty string, so callers
// that index into the bytes check the size first.
std::string ReadFixture(const std::string& path) {
    auto bytes = ReadFile(path, 1 << 20);
    EXPECT_TRUE(bytes) << path;
    return bytes ? *bytes : std::string();
}

// Samples are interleaved, so sample i of a channel sits at i * channels + channel. Zero counts as
// positive here: 0.1, 0, 0.1 has no change, while 0.1, -0.1, 0.1 has two. A steady tone therefore
// gives two changes per period.
int SignChanges(const AudioClip& clip, int channel) {
    int changes = 0;
    const auto& d = clip.data();
    for (int i = 1; i < clip.samples(); ++i) {
        const float a = d[static_cast<std::size_t>((i - 1) * clip.channels() + channel)];
        const float b = d[static_cast<std::size_t>(i * clip.channels() + channel)];
        if ((a < 0) != (b < 0)) ++changes;
    }
    return changes;
}

// Appends the low bytes of v, lowest first, and drops the rest: Le(s, 0x1234, 2) adds 0x34 then
// 0x12. Negative numbers work as two's complement, cut to the requested width.
void Le(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A claimedSize of 0xFFFFFFFF means "use the real size"; other values let a test lie about the
// length. The padding byte of an odd body is not counted in the size field: "LIST" with "abc"
// claims 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t claimedSize = 0xFFFFFFFFu) {
    std::string s = id;
    Le(s, claimedSize == 0xFFFFFFFFu ? static_cast<std::uint32_t>(body.size()) : claimedSize, 4);
    s += body;
    if (body.size() % 2 && claimedSize == 0xFFFFFFFFu) s.push_back('\0');
    return s;
}

// The plain body is 16 bytes and the extensible one 40. With blockAlign left at -1 the block size
// follows from the format: 2 channels of 16 bits give 4 bytes, and at 8000 Hz a byte rate of
// 32000. Passing a value of 0 or more writes a block size that need not match.
std::string Fmt(int code, int channels, int rate, int bits, bool extensible = false, int blockAlign = -1) {
    std::string f;
    Le(f, extensible ? 0xFFFE : code, 2);
    Le(f, channels, 2);
    Le(f, rate, 4);
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    Le(f, rate * align, 4);
    Le(f, align, 2);
    Le(f, bits, 2);
    if (extensible) {
        // 22 covers what follows it: 2 bytes of valid bits, 4 of channel mask and 16 of sub-format
        // id.
        Le(f, 22, 2);    // extension size
        Le(f, bits, 2);  // valid bits
        Le(f, 0, 4);     // channel mask
        Le(f, code, 2);  // sub-format: the format code, then the rest of the id
        f += std::string(14, '\0');
    }
    return Chunk("fmt ", f);
}

// The RIFF size counts "WAVE" and the chunks but not the 8 bytes before them, hence the 4.
std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    Le(s, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    return s + "WAVE" + chunks;
}

// Encodes values in [-1, 1] the way each WAV encoding stores them.
std::string Encode(const std::vector<float>& values, int code, int bits) {
    std::string s;
    for (float v : values) {
        // Float samples are stored as their raw bit pattern, so this encoding has no rounding and
        // can be compared exactly.
        if (code == 3) {
            std::uint32_t u;
            std::memcpy(&u, &v, 4);
            Le(s, u, 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0.5 becomes 64 + 128 = 192 and
            // -0.75 becomes -95 + 128 = 33.
            Le(s, static_cast<std::uint32_t>(std::lround(v * 127.0) + 128), 1);
        } else {
            // The shift is done in 64 bits because 32-bit samples need 1 << 31, which a signed int
            // can't hold. At 24 bits the scale is 8388607, so -0.5 rounds to -4194304 and is
            // stored as 00 00 C0.
            const double scale = double(std::uint64_t{1} << (bits - 1)) - 1;
            Le(s, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * scale))), bits / 8);
        }
    }
    return s;
}

// Recomputes every Ogg page checksum, so that an edited header reaches the Vorbis checks.
void FixOggChecksums(std::string& file) {
    std::size_t pos = 0;
    // Walks from page to page and stops at the first place without the "OggS" mark or without room
    // for the 27 fixed header bytes.
    while (pos + 27 <= file.size() && file.compare(pos, 4, "OggS") == 0) {
        auto* page = reinterpret_cast<unsigned char*>(file.data() + pos);
        // Byte 26 holds the number of segments, and one length byte per segment follows the fixed
        // header. Two segments of 255 and 10 bytes make a page of 27 + 2 + 255 + 10 = 294 bytes.
        std::size_t size = 27 + page[26];
        for (int i = 0; i < page[26]; ++i) size += page[27 + i];
        // The checksum covers its own field as if it were zero, so the old value must be cleared
        // before the sum is taken.
        std::memset(page + 22, 0, 4);
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Ogg's CRC feeds the highest bit first and starts from zero, unlike the common zlib
            // CRC-32, so a stock routine would not give the same number.
            crc ^= std::uint32_t(page[i]) << 24;
            for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        pos += size;
    }
}

// The fixture with bytes of one header packet replaced and the checksums made right again.
std::string EditedHeader(const std::string& ogg, const std::string& packetStart, std::size_t offset,
                         const std::string& bytes) {
    std::string edited = ogg;
    const std::size_t at = edited.find(packetStart);
    EXPECT_NE(at, std::string::npos);
    // Overwrites as many bytes as it inserts, so packet and page lengths stay valid and only the
    // checksum has to be redone.
    edited.replace(at + offset, bytes.size(), bytes);
    FixOggChecksums(edited);
    return edited;
}

// The comment packet opens with a type byte and "vorbis", 7 bytes together, followed by the vendor
// text's length in 4 little-endian bytes. The comment count comes after that text, at offset 11 +
// VendorLength from the packet start.
std::uint32_t VendorLength(const std::string& ogg) {
    const auto* p = reinterpret_cast<const unsigned char*>(ogg.data() + ogg.find("\x03vorbis") + 7);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

TEST(AudioClipDecode, OggFixtureIsAQuarterSecondOfA440HzTone) {
    auto clip = AudioClip::LoadFile(kOgg);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    // A quarter second at 22050 Hz is 5512.5 samples; the file holds the 5512 whole ones, which is
    // why the length is compared with a tolerance.
    EXPECT_EQ(clip->samples(), 5512);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3);
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
    // 440 Hz for 0.25 s crosses zero about 220 times.
    EXPECT_NEAR(SignChanges(*clip, 0), 220, 3);
    // Extremes as an independent decoder measures them in this file.
    const auto [lo, hi] = std::minmax_element(clip->data().begin(), clip->data().end());
    EXPECT_NEAR(*hi, 0.7251f, 2e-3);
    EXPECT_NEAR(*lo, -0.7205f, 2e-3);
}

TEST(AudioClipDecode, WavFixtureKeepsItsTwoChannelsApart) {
    auto clip = AudioClip::LoadFile(kWav);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "duet");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 16000);
    EXPECT_EQ(clip->samples(), 800);
    // 800 frames at 16 kHz last 0.05 s, so 440 Hz crosses zero 440 * 2 * 0.05 = 44 times and 880
    // Hz 88 times. Swapped or blended channels would miss both counts.
    EXPECT_NEAR(SignChanges(*clip, 0), 44, 2);  // 440 Hz left
    EXPECT_NEAR(SignChanges(*clip, 1), 88, 2);  // 880 Hz right
}

TEST(AudioClipDecode, EveryWavEncodingGivesTheSameValues) {
    const std::vector<float> values = {0.5f, -0.5f, 0.25f, -0.75f, 0.f, 0.9f};  // three stereo frames
    // The tolerance follows the step size of the encoding. In 8 bits 0.9 is stored as 114, which
    // reads back as 0.898 or 0.891 depending on whether it is divided by 127 or 128, and 1/64
    // admits both. Float has to match exactly.
    struct Case {
        const char* name;
        int code, bits;
        bool extensible;
        float tolerance;
    } cases[] = {
        {"8-bit", 1, 8, false, 1.f / 64}, {"16-bit", 1, 16, false, 1e-4f}, {"24-bit", 1, 24, false, 1e-6f},
        {"32-bit", 1, 32, false, 1e-6f},  {"float", 3, 32, false, 0.f},    {"extensible 16-bit", 1, 16, true, 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An odd-sized chunk before the data checks the padding rule.
        const std::string file = Riff(Fmt(c.code, 2, 8000, c.bits, c.extensible) + Chunk("LIST", "abc") +
                                      Chunk("data", Encode(values, c.code, c.bits)));
        auto clip = AudioClip::Decode(file, "case.wav");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 8000);
        ASSERT_EQ(clip->samples(), 3);
        // Walks the floats in interleaved order, so a decoder that swapped left and right would
        // fail as well.
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(clip->data()[i], values[i], c.tolerance) << i;
    }
}

TEST(AudioClipDecode, BadOrCutFilesGiveOneErrorLineAndNoClip) {
    const std::string ogg = ReadFixture(kOgg);
    ASSERT_GT(ogg.size(), 3000u);
    {
        // Redoing the checksums of an untouched file must change nothing. Otherwise the
        // edited-header cases below could be turned away for a bad checksum and would say nothing
        // about the header checks.
        std::string rechecked = ogg;
        FixOggChecksums(rechecked);
        ASSERT_EQ(rechecked, ogg) << "the checksum helper agrees with the file";
    }
    // Inverts four bits of one byte in the middle and leaves the checksum as it was, so the
    // mismatch is what gives the damage away.
    std::string flipped = ogg;
    flipped[ogg.size() / 2] = static_cast<char>(flipped[ogg.size() / 2] ^ 0x55);
    const std::string goodFmt = Fmt(1, 1, 8000, 16);
    // Four samples take 8 bytes, so a file made of goodFmt and these samples is 12 + 24 + 8 + 8 =
    // 52 bytes. Cut to 50, it lacks its last sample while its header still claims 8 bytes of data.
    const std::string samples = Encode({0.1f, 0.2f, 0.3f, 0.4f}, 1, 16);
    // The reason is a part of the expected message. The Ogg edits count from the packet start,
    // past 7 bytes of type and "vorbis". The channel count is at 11 because a 4-byte version
    // precedes it; the first codebook's dimensions are at 11 because a codebook count and a 3-byte
    // sync pattern precede them. The bytes 01 00 00 20 read as 0x20000001, or 536870913 comments.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty file"},
        {"text", "hello, not a sound at all", "not an Ogg Vorbis or WAV file"},
        {"ogg cut in its headers", ogg.substr(0, 100), "truncated Ogg stream"},
        {"ogg cut in half", ogg.substr(0, ogg.size() / 2), "truncated Ogg stream"},
        {"ogg without its last bytes", ogg.substr(0, ogg.size() - 10), "truncated Ogg stream"},
        {"ogg with a damaged byte", flipped, "damaged Ogg page"},
        {"ogg magic then junk", "OggS" + std::string(200, 'x'), "damaged Ogg stream"},
        // Headers that would make the decoder write past its tables, with valid checksums.
        {"ogg claiming half a billion comments",
         EditedHeader(ogg, "\x03vorbis", 11 + VendorLength(ogg), std::string("\x01\0\0\x20", 4)),
         "damaged Vorbis comment header"},
        {"ogg with a codebook of 65535 dimensions", EditedHeader(ogg, "\x05vorbis", 11, "\xFF\xFF"),
         "oversized codebooks"},
        {"ogg with 9 channels", EditedHeader(ogg, "\x01vorbis", 11, "\x09"), "unsupported channel count 9"},
        {"wav cut in its data", Riff(goodFmt + Chunk("data", samples)).substr(0, 50), "truncated WAV file"},
        {"wav claiming more data than there is", Riff(goodFmt + Chunk("data", samples, 1u << 30)),
         "truncated WAV file"},
        {"wav without data", Riff(goodFmt), "no data chunk"},
        {"wav without format", Riff(Chunk("data", samples)), "before the format chunk"},
        {"wav in ADPCM", Riff(Fmt(2, 1, 8000, 4) + Chunk("data", samples)), "unsupported WAV encoding"},
        {"wav with no channels", Riff(Fmt(1, 0, 8000, 16) + Chunk("data", samples)), "unsupported channel count 0"},
        {"wav at 10 Hz", Riff(Fmt(1, 1, 10, 16) + Chunk("data", samples)), "unsupported sample rate 10"},
        {"wav with a wrong block size", Riff(Fmt(1, 1, 8000, 16, false, 5) + Chunk("data", samples)), "block size"},
        {"wav with a short format chunk", Riff(Chunk("fmt ", "abcd") + Chunk("data", samples)), "too short"},
        {"wav with an empty data chunk", Riff(goodFmt + Chunk("data", "")), "without samples"},
        {"oversized file", "RIFF" + std::string(AudioLimits::kMaxFileBytes, '\0'), "file too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps the line count at one; a shared one would add up the errors
        // of earlier cases.
        ScopedLogCapture log;
        // The WAV cases also go by an .ogg name and still expect WAV messages: the format is
        // recognised from the bytes, and the name only appears in the error.
        EXPECT_EQ(AudioClip::Decode(c.bytes, "Audio/SFX/bad.ogg"), nullptr);
        const auto lines = log->Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(lines[0].text.rfind("Cannot load audio clip Audio/SFX/bad.ogg: ", 0), 0u) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.reason), std::string::npos) << lines[0].text;
    }
}

TEST(AudioClipDecode, MissingFileIsAnErrorLine) {
    ScopedLogCapture log;
    EXPECT_EQ(AudioClip::LoadFile(kFixtures + "/nothing-here.ogg"), nullptr);
    ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("nothing-here.ogg"), std::string::npos);
}

TEST(AudioClipCreate, SizesOutOfRangeAreRefused) {
    // Each row breaks one limit and keeps its other values reasonable. The last one shows that the
    // size limit counts floats, not frames: kMaxValues / 2 + 1 stereo frames need slightly more
    // than kMaxValues values.
    struct Case {
        int samples, channels, frequency;
    } bad[] = {{0, 1, 44100}, {-5, 1, 44100}, {100, 0, 44100}, {100, 9, 44100}, {100, 1, 999},
               {100, 1, 400000}, {static_cast<int>(AudioLimits::kMaxValues / 2) + 1, 2, 48000}};
    for (const Case& c : bad) {
        ScopedLogCapture log;
        EXPECT_EQ(AudioClip::Create("gen", c.samples, c.channels, c.frequency), nullptr)
            << c.samples << " " << c.channels << " " << c.frequency;
        EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    }
    auto clip = AudioClip::Create("gen", 22050, 2, 44100);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "gen");
    // Length is counted in frames: 22050 / 44100 is half a second, although the clip holds twice
    // as many floats.
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->data().size(), 44100u);
    EXPECT_TRUE(clip->loaded());
}

TEST(AudioClipData, ReadsAndWritesWrapAroundTheEnd) {
    auto clip = AudioClip::Create("ring", 4, 2, 8000);  // 4 stereo frames
    const std::vector<float> in = {1, 2, 3, 4, 5, 6};   // three frames from frame 3: 3, 0, 1
    ASSERT_TRUE(clip->SetData(in, 3));
    // The offset is in frames, so (1, 2) lands in frame 3 and the rest continues at frames 0 and
    // 1. Frame 2 isn't written and keeps the zeros a new clip starts with.
    EXPECT_EQ(clip->data(), (std::vector<float>{3, 4, 5, 6, 0, 0, 1, 2}));

    std::vector<float> out(6);
    ASSERT_TRUE(clip->GetData(out, 3));
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 6}));

    // Only the data wraps, not the starting point: offset 4 in a clip of 4 frames is refused
    // instead of being taken as 0.
    EXPECT_FALSE(clip->GetData(out, 4));
    EXPECT_FALSE(clip->SetData(in, -1));
    // More than one clip length: the excess is dropped, not written twice.
    std::vector<float> many(20, 9.f);
    ASSERT_TRUE(clip->SetData(many, 0));
    EXPECT_EQ(clip->data(), std::vector<float>(8, 9.f));
}

// Points the resource folder at the fixtures for one test. The cache is emptied before and after,
// since a clip cached under the same path would otherwise hide what the current folder holds.
class AudioClipResources : public ::testing::Test {
protected:
    void SetUp() override {
        FolderOptions options;
        options.contentDir = kFixtures + "/content";
        Folders::Configure(options);
        Resources::ClearCache();
        RegisterAudioLoaders();
    }
    void TearDown() override {
        Folders::Configure({});
        Resources::ClearCache();
    }
};

TEST_F(AudioClipResources, LoadFindsOggAndWavByPathWithoutExtension) {
    auto tone = Resources::Load<AudioClip>("Audio/SFX/tone");
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->frequency(), 22050);
    EXPECT_EQ(tone->sourceText, "res:Audio/SFX/tone");
    // Compares pointers, so a second decode with equal samples would not pass.
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/SFX/tone"), tone) << "loaded once, then shared";

    auto duet = Resources::Load<AudioClip>("Audio/BGM/duet");
    ASSERT_TRUE(duet);
    EXPECT_EQ(duet->channels(), 2);

    EXPECT_EQ(Resources::Load<AudioClip>("Audio/SFX/roar"), nullptr);
    // A path that climbs out with ".." gives no clip, even though the rest of it names an existing
    // sound.
    EXPECT_EQ(Resources::Load<AudioClip>("../Audio/SFX/tone"), nullptr);
    auto all = Resources::LoadAll<AudioClip>("Audio/SFX");
    ASSERT_EQ(all.size(), 1u);
    // Loading a whole folder hands out the clip already in the cache, not a second copy.
    EXPECT_EQ(all[0], tone);
}

TEST_F(AudioClipResources, BytesFromABundleDecodeThroughTheSameLoader) {
    // No file is read by the loader here: the type and extension are passed in directly, and the
    // clip takes its name from the last part of the path, without the extension.
    auto asset = Resources::LoadFromBytes(typeid(AudioClip), ".ogg", ReadFixture(kOgg), "VO/trex.ogg");
    auto clip = std::dynamic_pointer_cast<AudioClip>(asset);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "trex");
    EXPECT_EQ(clip->samples(), 5512);
    ScopedLogCapture log;
    // Starts like a WAV file but has no "WAVE" mark. The capture begins after the good decode, so
    // the one error belongs to this call.
    EXPECT_EQ(Resources::LoadFromBytes(typeid(AudioClip), ".wav", "RIFF....", "VO/bad.wav"), nullptr);
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
}

}  // namespace

namespace {

// A 16-bit mono WAV of `frames` frames at 44.1 kHz: a ramp that tells every frame apart.
std::string RampWav(int frames, int seed) {
    auto u32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, std::uint16_t v) {
        s += char(v & 0xff);
        s += char(v >> 8);
    };
    std::string w = "RIFF";
    // 36 is the header after the size field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // chunk header. Each mono frame adds 2.
    u32(w, 36 + std::uint32_t(frames) * 2);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);
    u16(w, 1);
    u32(w, 44100);
    u32(w, 44100 * 2);
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, std::uint32_t(frames) * 2);
    // Neighbouring frames differ by 7 and the seed shifts the start: with seed 1 the values run
    // -29000, -28993 and so on. The remainder keeps them between -30000 and 29999, inside the
    // 16-bit range.
    for (int i = 0; i < frames; ++i) u16(w, std::uint16_t(((i * 7 + seed * 1000) % 60000) - 30000));
    return w;
}

// Long clips start as bytes, decode when read and go back to bytes once the budget needs room.
class AudioClipOnDemand : public ::testing::Test {
protected:
    // The budget is static, so it outlives the test; TearDown sets 8 MB again for whatever runs
    // next.
    void SetUp() override { AudioClip::SetDecodedBudget(1u << 20); }
    void TearDown() override { AudioClip::SetDecodedBudget(8u << 20); }
    // At 4 bytes per float a clip decodes to 400,000 bytes. Two fit in the 1,048,576-byte budget
    // and a third makes 1,200,000, which is what the tests below rely on.
    static constexpr int kFrames = 100000;  // 400 KB of floats each
};

TEST_F(AudioClipOnDemand, SamplesAreDecodedOnFirstUseAndEqualAWholeDecode) {
    const std::string bytes = RampWav(kFrames, 1);
    DecodedAudio whole;
    std::string error;
    ASSERT_TRUE(DecodeAudio(bytes, whole, error)) << error;
    auto clip = AudioClip::Decode(bytes, "ramp.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), kFrames);
    // Asked after samples(), which shows that the length is known without decoding.
    EXPECT_FALSE(clip->HasSamples());
    // This call does the decoding. The reference comes from DecodeAudio, which turns the same
    // bytes into floats in one go.
    EXPECT_EQ(clip->data(), whole.samples);
    EXPECT_TRUE(clip->HasSamples());
    // Short sounds stay decoded from the start.
    auto shortClip = AudioClip::Decode(RampWav(1000, 2), "tap.wav");
    ASSERT_TRUE(shortClip);
    EXPECT_TRUE(shortClip->HasSamples());
}

TEST_F(AudioClipOnDemand, OnlyClipsNotPlayedLatelyMakeRoomAndTheyDecodeAgainTheSame) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 4; ++i) clips.push_back(AudioClip::Decode(RampWav(kFrames, i), "ramp" + std::to_string(i) + ".wav"));
    // Takes a copy, not a reference, because the clip's own floats are dropped further down and
    // are compared with these afterwards.
    const std::vector<float> first = clips[0]->data();
    clips[1]->data();
    AudioClip::NextMix();
    AudioClip::NextMix();
    // Two mixes later 0 and 1 are not being played. A third clip passes the 1 MB budget: the
    // oldest one not played lately goes, and only as many as needed.
    clips[2]->data();
    EXPECT_FALSE(clips[0]->HasSamples());
    EXPECT_TRUE(clips[1]->HasSamples());
    // Now 1, 2 and 3 would need 1,200,000 bytes. Clip 2 was read in this mix, so clip 1 is the one
    // to go.
    clips[3]->data();
    EXPECT_FALSE(clips[1]->HasSamples());
    EXPECT_TRUE(clips[2]->HasSamples());
    EXPECT_TRUE(clips[3]->HasSamples());
    // Clip 0 is decoded from its kept bytes a second time and must give the same floats.
    EXPECT_EQ(clips[0]->data(), first);
    // Read in this mix, every clip stays even over the budget.
    for (auto& c : clips) c->data();
    for (auto& c : clips) EXPECT_TRUE(c->HasSamples());
}

TEST_F(AudioClipOnDemand, WrittenSamplesAreNeverDropped) {
    auto clip = AudioClip::Decode(RampWav(kFrames, 5), "written.wav");
    ASSERT_TRUE(clip);
    const std::vector<float> ones(10, 1.f);
    // Writes to a clip that has not been read yet. From here on its bytes no longer describe its
    // samples: decoding them again would bring back about -0.76 in frame 0 instead of 1.
    ASSERT_TRUE(clip->SetData(ones, 0));
    AudioClip::NextMix();
    AudioClip::NextMix();
    std::vector<std::shared_ptr<AudioClip>> others;
    // Four more clips need 1,600,000 bytes, well over the budget. They are read in the current mix
    // and held in the vector, so the older, written clip is the obvious one to drop if writing did
    // not protect it.
    for (int i = 0; i < 4; ++i) {
        others.push_back(AudioClip::Decode(RampWav(kFrames, 10 + i), "other.wav"));
        others.back()->data();
    }
    // Must be asked before GetData, because reading would decode a dropped clip and hide the loss.
    ASSERT_TRUE(clip->HasSamples());
    std::vector<float> back(10);
    ASSERT_TRUE(clip->GetData(back, 0));
    EXPECT_EQ(back, ones);
}

}  // namespace
