#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/audio/AudioDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::DecodedAudio out;
    std::string error;
    if (platform::DecodeAudio(bytes, out, error)) {
        // A decoded clip keeps to the limits and has whole frames.
        if (out.channels <= 0 || out.channels > platform::AudioLimits::kMaxChannels) std::abort();
        if (out.samples.size() % static_cast<std::size_t>(out.channels) != 0) std::abort();
        if (out.samples.size() > platform::AudioLimits::kMaxValues) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
