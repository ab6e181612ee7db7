#pragma once
// Sound files for tests: 16-bit mono PCM WAV written from a sample function.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kestrel_test {

// Writes `count` samples at `rate` Hz; `sample(i)` gives sample i.
inline void WriteMonoWav(const std::filesystem::path& file, int rate, int count,
                         const std::function<std::int16_t(int)>& sample) {
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(count) * 2;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (int i = 0; i < count; ++i) u16(static_cast<std::uint16_t>(sample(i)));
}

}  // namespace kestrel_test
