#pragma once
// Reads sound files held in memory into interleaved float samples: Ogg Vorbis and PCM WAV.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DecodedAudio {
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;  // interleaved, channels values per frame
};

struct AudioLimits {
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    // Decoded values (frames × channels) a clip may hold: 128 MB of floats.
    static constexpr std::size_t kMaxValues = std::size_t{1} << 25;
    static constexpr int kMaxChannels = 8;
    static constexpr int kMinFrequency = 1000;
    static constexpr int kMaxFrequency = 384000;
};

// Each returns false with a short reason in `error` when the bytes are not a complete,
// undamaged file of that kind (or would decode to more than AudioLimits allow).
bool DecodeWav(std::string_view bytes, DecodedAudio& out, std::string& error);
bool DecodeVorbis(std::string_view bytes, DecodedAudio& out, std::string& error);
// Picks the reader by the file's first bytes ("OggS" or "RIFF").
bool DecodeAudio(std::string_view bytes, DecodedAudio& out, std::string& error);

}  // namespace platform
