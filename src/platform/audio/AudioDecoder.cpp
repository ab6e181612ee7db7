/*
 * Turns the bytes of a WAV or Ogg Vorbis file into interleaved float samples with a channel count
 * and a rate. DecodeAudio picks the path by the first four bytes. The WAV path walks the chunks
 * and converts the samples itself. The Ogg path first checks the pages, collecting the header
 * packets as it goes, then the sizes inside those packets, and only then hands the bytes to
 * stb_vorbis. Failure is false with a text in `error`; `out` may be partly filled by then, so use
 * it only after true.
 */
#include "platform/audio/AudioDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace platform {
namespace {

// Puts the value together byte by byte, so neither alignment nor the byte order of the machine
// matters. The caller makes sure that four bytes are there. The bytes 44 AC 00 00 (hex) give
// 44100.
std::uint32_t ReadLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t ReadLe16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Shared by both formats. `frequency` is a long long so that an unsigned 32-bit rate from a header
// stays positive and is refused as too high.
bool CheckFormat(int channels, long long frequency, std::string& error) {
    if (channels < 1 || channels > AudioLimits::kMaxChannels) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (frequency < AudioLimits::kMinFrequency || frequency > AudioLimits::kMaxFrequency) {
        error = "unsupported sample rate " + std::to_string(frequency);
        return false;
    }
    return true;
}

// Counts values over all channels, not frames. The limit itself still passes; true means refuse,
// with `error` set.
bool TooLong(std::size_t values, std::string& error) {
    if (values <= AudioLimits::kMaxValues) return false;
    error = "too long (more than " + std::to_string(AudioLimits::kMaxValues) + " samples)";
    return true;
}

// --- WAV ---

struct WavFormat {
    int code = 0;  // 1 integer PCM, 3 float
    int channels = 0;
    long long frequency = 0;
    // Bytes of one frame, all channels together.
    int blockAlign = 0;
    int bits = 0;
};

constexpr int kWavPcm = 1;
constexpr int kWavFloat = 3;
constexpr int kWavExtensible = 0xFFFE;

// The caller has checked that `size` bytes are present at `p`. The fields read here end at byte
// 15, hence the minimum of 16.
bool ReadWavFormat(const unsigned char* p, std::uint32_t size, WavFormat& f, std::string& error) {
    if (size < 16) {
        error = "WAV format chunk too short";
        return false;
    }
    f.code = ReadLe16(p);
    f.channels = ReadLe16(p + 2);
    f.frequency = ReadLe32(p + 4);
    f.blockAlign = ReadLe16(p + 12);
    f.bits = ReadLe16(p + 14);
    if (f.code == kWavExtensible) {
        if (size < 40) {
            error = "WAV extensible format chunk too short";
            return false;
        }
        f.code = ReadLe16(p + 24);  // first bytes of the sub-format id
    }
    const bool pcm = f.code == kWavPcm && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool flt = f.code == kWavFloat && f.bits == 32;
    if (!pcm && !flt) {
        error = "unsupported WAV encoding (format " + std::to_string(f.code) + ", " + std::to_string(f.bits) +
                " bits); expected 8/16/24/32-bit PCM or 32-bit float";
        return false;
    }
    if (!CheckFormat(f.channels, f.frequency, error)) return false;
    // 16-bit stereo must give 2 * 16 / 8 = 4. DecodeWav counts frames by blockAlign but steps
    // through values by bits / 8, so the two must agree. With at least one channel and 8 bits this
    // also rules out a division by 0.
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = "inconsistent WAV block size";
        return false;
    }
    return true;
}

float WavSample(const unsigned char* p, const WavFormat& f) {
    switch (f.bits) {
    // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives 127 / 128.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.f;
    case 16: return static_cast<std::int16_t>(ReadLe16(p)) / 32768.f;
    case 24: {
        std::int32_t v = std::int32_t(p[0]) | std::int32_t(p[1]) << 8 | std::int32_t(p[2]) << 16;
        // Extends the sign from 24 bits: 0xFFFFFF is 16777215, and minus 16777216 gives -1.
        if (v & 0x800000) v -= 0x1000000;
        return v / 8388608.f;
    }
    default:
        if (f.code == kWavFloat) {
            float v;
            std::memcpy(&v, p, 4);
            // Float files can hold values beyond full scale, which are clamped. NaN and infinity
            // become silence, so they cannot spread through later sums.
            return std::isfinite(v) ? std::fmax(-1.f, std::fmin(1.f, v)) : 0.f;
        }
        // Divided as a double, since a float cannot hold every 32-bit integer exactly; only the
        // result is rounded.
        return static_cast<float>(static_cast<std::int32_t>(ReadLe32(p)) / 2147483648.0);
    }
}

// --- Ogg pages ---

std::uint32_t OggCrc(const unsigned char* p, std::size_t n) {
    // Built on the first call. Entry i is what eight shift steps make of byte i placed at the top
    // of the register, so the loop below can take a whole byte at a time.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xFF];
    return crc;
}

// The decoder resynchronises silently over damaged or missing pages, so the page structure,
// the checksums and the final page are checked first: a cut or damaged file is refused
// instead of playing a shortened sound. The three header packets (format, comments, codec
// setup) are collected on the way for CheckVorbisHeaders.
bool CheckOggPages(const unsigned char* data, std::size_t size, std::vector<std::string>& headers,
                   std::string& error) {
    constexpr std::size_t kHeader = 27;
    constexpr std::size_t kWantedPackets = 3;
    std::size_t pos = 0;
    bool ended = false;
    std::vector<unsigned char> page;
    std::string packet;
    headers.clear();
    while (pos < size && !ended) {
        const std::size_t left = size - pos;
        // The first test keeps byte 26, the number of segment lengths, from being read when the
        // fixed header itself is cut off. The second makes sure that those lengths are present
        // before they are summed.
        if (left < kHeader || left < kHeader + data[pos + 26]) {
            error = "truncated Ogg stream (page at byte " + std::to_string(pos) + " is cut off)";
            return false;
        }
        // Byte 4 is the version of the page format, and 0 is the one accepted.
        if (std::memcmp(data + pos, "OggS", 4) != 0 || data[pos + 4] != 0) {
            error = "damaged Ogg stream (no page at byte " + std::to_string(pos) + ")";
            return false;
        }
        const int segments = data[pos + 26];
        std::size_t body = 0;
        // A page has at most 255 segments of at most 255 bytes, so the body stays within 65025
        // bytes.
        for (int i = 0; i < segments; ++i) body += data[pos + kHeader + i];
        const std::size_t pageSize = kHeader + segments + body;
        if (left < pageSize) {
            error = "truncated Ogg stream (page at byte " + std::to_string(pos) + " is cut off)";
            return false;
        }
        // The checksum is defined over the page with its own four bytes set to zero. The input is
        // const, so this is done on a copy.
        page.assign(data + pos, data + pos + pageSize);
        const std::uint32_t stored = ReadLe32(page.data() + 22);
        std::memset(page.data() + 22, 0, 4);
        if (OggCrc(page.data(), page.size()) != stored) {
            error = "damaged Ogg page at byte " + std::to_string(pos) + " (checksum mismatch)";
            return false;
        }
        const unsigned char* segment = data + pos + kHeader + segments;
        // `packet` lives outside the page loop, so a header packet that runs on into the next page
        // is joined. After three packets the pages are still checked but no longer collected.
        for (int i = 0; i < segments && headers.size() < kWantedPackets; ++i) {
            const int lace = data[pos + kHeader + i];
            packet.append(reinterpret_cast<const char*>(segment), static_cast<std::size_t>(lace));
            segment += lace;
            // A length below 255 ends a packet: 600 bytes are stored as 255, 255, 90, and 510
            // bytes as 255, 255, 0.
            if (lace < 255) headers.push_back(std::move(packet)), packet.clear();
        }
        // Flag 0x04 marks the last page of the stream. Running out of data without having seen it
        // counts as truncation.
        ended = (data[pos + 5] & 0x04) != 0;
        pos += pageSize;
    }
    if (!ended) {
        error = "truncated Ogg stream (no final page)";
        return false;
    }
    return true;
}

// Reads a packet's bits the way Vorbis packs them: low bits of each byte first.
class BitReader {
public:
    explicit BitReader(const std::string& bytes) : bytes_(bytes) {}
    // When too few bits are left it fails without moving on or changing `value`. A count of 0
    // succeeds and gives 0.
    bool Read(int count, std::uint32_t& value) {
        if (count > 32 || Left() < static_cast<std::uint64_t>(count)) return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++bit_) {
            // Bit 11 of the packet is bit 3 of byte 1: 11 >> 3 is 1 and 11 & 7 is 3.
            const auto byte = static_cast<unsigned char>(bytes_[bit_ >> 3]);
            value |= static_cast<std::uint32_t>((byte >> (bit_ & 7)) & 1u) << i;
        }
        return true;
    }
    bool Skip(std::uint64_t count) {
        // Compared with what is left before adding, so a huge count cannot wrap the position.
        if (Left() < count) return false;
        bit_ += count;
        return true;
    }
    std::uint64_t Left() const { return std::uint64_t{bytes_.size()} * 8 - bit_; }

private:
    // A reference, not a copy: the packet must outlive the reader.
    const std::string& bytes_;
    std::uint64_t bit_ = 0;
};

// The number of bits needed to write v: 0 gives 0, 5 gives 3, 8 gives 4.
int BitLength(std::uint32_t v) {
    int n = 0;
    while (v) ++n, v >>= 1;
    return n;
}

// The largest r with r^dimensions <= entries.
std::uint64_t Lookup1Values(std::uint32_t entries, std::uint32_t dimensions) {
    const auto fits = [&](std::uint64_t r) {
        std::uint64_t p = 1;
        for (std::uint32_t i = 0; i < dimensions; ++i) {
            p *= r;
            // Leaving as soon as the product is too large keeps it from overflowing 64 bits.
            if (p > entries) return false;
        }
        return true;
    };
    // The floating-point root may land just beside an exact power, so it is only a first guess
    // that the loops below move down or up. For 4 dimensions, 81 entries give 3 and 80 entries
    // give 2.
    std::uint64_t r = static_cast<std::uint64_t>(std::floor(std::pow(double(entries), 1.0 / dimensions)));
    while (r > 0 && !fits(r)) --r;
    while (fits(r + 1)) ++r;
    return r;
}

// Walks the codebooks at the start of the setup header. The decoder sizes its tables from
// entries × dimensions in a 32-bit int, so large products in a crafted file make it allocate
// too little and write past the end; they are refused here, with generous limits (real
// streams stay far below them).
bool CheckCodebooks(const std::string& setup, std::string& error) {
    // A limit on the sum over all codebooks together, 4194304 values, not on a single one.
    constexpr std::uint64_t kMaxTotalValues = std::uint64_t{1} << 22;
    const auto damaged = [&] {
        error = "damaged Vorbis setup header";
        return false;
    };
    if (setup.size() < 7 || setup.compare(0, 7, "\x05vorbis") != 0) return damaged();
    BitReader bits(setup);
    std::uint32_t v = 0;
    bits.Skip(7 * 8);
    // The header stores the count less one, so there are 1 to 256 codebooks.
    if (!bits.Read(8, v)) return damaged();
    const std::uint32_t codebooks = v + 1;
    std::uint64_t totalValues = 0;
    for (std::uint32_t b = 0; b < codebooks; ++b) {
        std::uint32_t sync, dimensions, entries, ordered;
        // Each read moves the bit position, so the fields must be read in just this order; a
        // missed or swapped one would shift everything after it.
        if (!bits.Read(24, sync) || sync != 0x564342 || !bits.Read(16, dimensions) || !bits.Read(24, entries) ||
            !bits.Read(1, ordered))
            return damaged();
        if (entries > 0 && dimensions == 0) return damaged();
        // 24 bits times 16 bits stays below 2^40, so the 64-bit sum cannot overflow before it is
        // checked. The check comes before the loops over the entries, which an oversized count
        // would make long.
        totalValues += std::uint64_t{entries} * std::max<std::uint32_t>(dimensions, 1);
        if (totalValues > kMaxTotalValues) {
            error = "Vorbis setup header with oversized codebooks";
            return false;
        }
        // In the ordered form the file tells, for one code length after another, how many entries
        // have it, instead of giving a length for each entry.
        if (ordered) {
            std::uint32_t length;
            if (!bits.Read(5, length)) return damaged();
            for (std::uint32_t current = 0; current < entries;) {
                std::uint32_t number;
                // The width of the number shrinks with the entries left: with 10 of 16 assigned, 6
                // are left and the number takes 3 bits.
                if (!bits.Read(BitLength(entries - current), number)) return damaged();
                current += number;
                // A number of 0 assigns nothing, but the length still grows each round, so the
                // loop ends once it passes 32.
                if (current > entries || ++length > 32) return damaged();
            }
        } else {
            std::uint32_t sparse;
            if (!bits.Read(1, sparse)) return damaged();
            // In a sparse codebook a flag bit precedes each entry, and an unused one has no length
            // after it. Otherwise `used` stays 1 and each entry has its 5 bits.
            for (std::uint32_t i = 0; i < entries; ++i) {
                std::uint32_t used = 1;
                if (sparse && !bits.Read(1, used)) return damaged();
                if (used && !bits.Read(5, v)) return damaged();
            }
        }
        std::uint32_t lookup;
        if (!bits.Read(4, lookup) || lookup > 2) return damaged();
        if (lookup == 0) continue;
        std::uint32_t valueBits, sequence;
        // The 64 bits are two 32-bit numbers whose values do not matter here, only that they are
        // present.
        if (!bits.Skip(64) || !bits.Read(4, valueBits) || !bits.Read(1, sequence)) return damaged();
        // Type 1 stores one short list of values that the dimensions share; type 2 stores a value
        // for each dimension of each entry.
        const std::uint64_t values =
            lookup == 1 ? Lookup1Values(entries, dimensions) : std::uint64_t{entries} * dimensions;
        // The width is stored less one: 0 to 15 means 1 to 16 bits. Skipping the values proves
        // that the packet really holds them and leaves the reader at the next codebook.
        if (values == 0 || !bits.Skip(values * (valueBits + 1))) return damaged();
    }
    return true;
}

// The decoder trusts the sizes in the header packets; a crafted comment count, for one, makes
// it write past what it allocated. Sizes are checked against the bytes actually there.
bool CheckVorbisHeaders(const std::vector<std::string>& headers, std::string& error) {
    if (headers.size() < 3) {
        error = "Ogg stream without Vorbis headers";
        return false;
    }
    const std::string& id = headers[0];
    // 30 bytes cover p[29], the last one read from this packet.
    if (id.size() < 30 || id.compare(0, 7, "\x01vorbis") != 0) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(id.data());
    const int channels = p[11];
    const std::uint32_t rate = ReadLe32(p + 12);
    // One byte holds both block sizes as powers of two: 0xB8 gives 8 and 11, which are blocks of
    // 256 and 2048 samples.
    const int small = p[28] & 0x0F, large = p[28] >> 4;
    // The version must be 0, the block sizes 64 to 8192 with the small one not above the large
    // one, and the closing framing bit set.
    if (ReadLe32(p + 7) != 0 || small < 6 || large > 13 || small > large || (p[29] & 1) == 0) {
        error = "damaged Vorbis format header";
        return false;
    }
    if (!CheckFormat(channels, rate, error)) return false;

    const std::string& comments = headers[1];
    if (comments.size() < 7 || comments.compare(0, 7, "\x03vorbis") != 0) {
        error = "damaged Vorbis comment header";
        return false;
    }
    const auto* c = reinterpret_cast<const unsigned char*>(comments.data());
    std::size_t at = 7;
    // `at` moves only over bytes checked before, so it never passes the end and the subtraction
    // cannot wrap.
    const auto fits = [&](std::uint64_t bytes) { return bytes <= comments.size() - at; };
    // Summed in 64 bits, because a length close to 2^32 would wrap to a small number in 32 bits
    // and pass.
    if (!fits(4) || !fits(4 + std::uint64_t{ReadLe32(c + at)})) {
        error = "damaged Vorbis comment header";
        return false;
    }
    at += 4 + ReadLe32(c + at);
    if (!fits(4)) {
        error = "damaged Vorbis comment header";
        return false;
    }
    const std::uint32_t count = ReadLe32(c + at);
    at += 4;
    // A comment takes at least the four bytes of its length, so a count above a quarter of the
    // remaining bytes cannot be true.
    if (count > (comments.size() - at) / 4) {
        error = "damaged Vorbis comment header";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!fits(4) || !fits(4 + std::uint64_t{ReadLe32(c + at)})) {
            error = "damaged Vorbis comment header";
            return false;
        }
        at += 4 + ReadLe32(c + at);
    }
    return CheckCodebooks(headers[2], error);
}

// Lets unique_ptr close the decoder on the early returns as well.
struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

bool DecodeWav(std::string_view bytes, DecodedAudio& out, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // The total size stored at byte 4 is not used; the chunks are measured against the bytes
    // actually there.
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    std::optional<WavFormat> format;
    std::size_t pos = 12;
    while (true) {
        // `pos` is never above `size`, so the subtraction cannot wrap. Fewer than 8 bytes cannot
        // hold a chunk header, so the search ends here.
        if (size - pos < 8) {
            error = format ? "truncated WAV file (no data chunk)" : "truncated WAV file (no format chunk)";
            return false;
        }
        const unsigned char* chunk = d + pos;
        const std::uint32_t chunkSize = ReadLe32(chunk + 4);
        const std::size_t body = pos + 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) {
                error = "WAV data chunk before the format chunk";
                return false;
            }
            if (chunkSize > size - body) {
                error = "truncated WAV file (data chunk of " + std::to_string(chunkSize) + " bytes, " +
                        std::to_string(size - body) + " present)";
                return false;
            }
            // An incomplete last frame is dropped: 10 bytes in frames of 4 give 2 frames.
            const std::size_t frames = chunkSize / format->blockAlign;
            if (frames == 0) {
                error = "WAV file without samples";
                return false;
            }
            // Checked before the resize, so a sound over the limit is refused before memory is
            // taken for it.
            if (TooLong(frames * format->channels, error)) return false;
            out.channels = format->channels;
            out.frequency = static_cast<int>(format->frequency);
            out.samples.resize(frames * format->channels);
            const int width = format->bits / 8;
            const unsigned char* p = d + body;
            for (std::size_t i = 0; i < out.samples.size(); ++i, p += width) out.samples[i] = WavSample(p, *format);
            return true;
        }
        if (chunkSize > size - body) {
            error = "truncated WAV file (chunk at byte " + std::to_string(pos) + " is cut off)";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            WavFormat f;
            if (!ReadWavFormat(d + body, chunkSize, f, error)) return false;
            // Set only after the checks have passed, so a data chunk meets either no format or a
            // usable one.
            format = f;
        }
        pos = body + chunkSize + (chunkSize & 1u);  // chunks are padded to even sizes
        // A last chunk of odd size may lack its padding byte, which puts `pos` one past the end.
        // Without this, size - pos would wrap to a huge number and the next read would leave the
        // buffer.
        if (pos > size) pos = size;
    }
}

bool DecodeVorbis(std::string_view bytes, DecodedAudio& out, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 4 || std::memcmp(d, "OggS", 4) != 0) {
        error = "not an Ogg file";
        return false;
    }
    // Also covers callers that do not come through DecodeAudio; the size is narrowed to int for
    // the decoder below.
    if (bytes.size() > AudioLimits::kMaxFileBytes) {
        error = "file too large";
        return false;
    }
    std::vector<std::string> headers;
    // The page check has to run first, since it fills the packets that the header check reads.
    if (!CheckOggPages(d, bytes.size(), headers, error) || !CheckVorbisHeaders(headers, error)) return false;
    int openError = 0;
    // The decoder reads from `bytes` in place, so they must stay until `v` is closed.
    std::unique_ptr<stb_vorbis, VorbisCloser> v(
        stb_vorbis_open_memory(d, static_cast<int>(bytes.size()), &openError, nullptr));
    if (!v) {
        error = "not an Ogg Vorbis stream (decoder error " + std::to_string(openError) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (!CheckFormat(info.channels, info.sample_rate, error)) return false;
    // Counted in frames, so it is multiplied by the channels for the limit and for the reserve.
    const std::size_t expected = stb_vorbis_stream_length_in_samples(v.get());
    if (TooLong(expected * info.channels, error)) return false;
    out.channels = info.channels;
    out.frequency = static_cast<int>(info.sample_rate);
    out.samples.clear();
    out.samples.reserve(expected * info.channels);
    constexpr int kChunk = 4096;
    std::vector<float> chunk(static_cast<std::size_t>(kChunk) * info.channels);
    while (true) {
        // Takes the buffer size in floats but returns frames per channel: for stereo it gets 8192
        // and returns at most 4096. 0 means the end.
        const int got = stb_vorbis_get_samples_float_interleaved(v.get(), info.channels, chunk.data(),
                                                                 static_cast<int>(chunk.size()));
        if (got <= 0) break;
        const std::size_t values = static_cast<std::size_t>(got) * info.channels;
        // The length announced by the stream is only a forecast, so the limit is applied again to
        // what really comes out.
        if (TooLong(out.samples.size() + values, error)) return false;
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(values));
    }
    const int decodeError = stb_vorbis_get_error(v.get());
    // Running out of input is how reading from memory may end, and CheckOggPages has already found
    // the last page, so it is not treated as damage.
    if (decodeError != VORBIS__no_error && decodeError != VORBIS_need_more_data) {
        error = "damaged Ogg Vorbis stream (decoder error " + std::to_string(decodeError) + ")";
        return false;
    }
    if (out.samples.empty()) {
        error = "Ogg Vorbis stream without samples";
        return false;
    }
    return true;
}

// The content decides, not a file extension, so a WAV file named ".ogg" still decodes.
bool DecodeAudio(std::string_view bytes, DecodedAudio& out, std::string& error) {
    if (bytes.size() > AudioLimits::kMaxFileBytes) {
        error = "file too large (over " + std::to_string(AudioLimits::kMaxFileBytes) + " bytes)";
        return false;
    }
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return DecodeVorbis(bytes, out, error);
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") return DecodeWav(bytes, out, error);
    error = bytes.empty() ? "empty file" : "not an Ogg Vorbis or WAV file";
    return false;
}

}  // namespace platform
