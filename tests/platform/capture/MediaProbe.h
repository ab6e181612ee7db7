#pragma once
// Looks into media files with the FFmpeg command-line tools: ffprobe's view of the streams,
// decoded pictures (grey levels) and decoded sound (mono floats).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mediaprobe {

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard output of a shell command (stderr dropped).
inline std::string Run(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// ffprobe's streams and format as JSON; null when it cannot read the file.
inline nlohmann::json Probe(const std::string& file) {
    const std::string out =
        Run("ffprobe -v error -print_format json -show_streams -show_format " + Quote(file));
    auto j = nlohmann::json::parse(out, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
}

inline const nlohmann::json* Stream(const nlohmann::json& probe, const std::string& type) {
    if (!probe.contains("streams")) return nullptr;
    for (const auto& s : probe["streams"])
        if (s.value("codec_type", "") == type) return &s;
    return nullptr;
}

inline double Number(const nlohmann::json& j, const char* key) {
    if (!j.contains(key)) return -1;
    return j[key].is_string() ? std::stod(j[key].get<std::string>()) : j[key].get<double>();
}

// Mean grey level of every decoded picture, scaled to `w` x `h`.
inline std::vector<double> FrameBrightness(const std::string& file, int w = 32, int h = 18) {
    const std::string raw = Run("ffmpeg -v error -i " + Quote(file) + " -an -vf scale=" + std::to_string(w) + ":" +
                                std::to_string(h) + " -f rawvideo -pix_fmt gray -");
    std::vector<double> out;
    const std::size_t size = static_cast<std::size_t>(w) * h;
    for (std::size_t at = 0; at + size <= raw.size(); at += size) {
        double sum = 0;
        for (std::size_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(raw[at + i]);
        out.push_back(sum / static_cast<double>(size));
    }
    return out;
}

// The first decoded picture's RGB at its centre.
inline std::vector<int> CentreColour(const std::string& file) {
    const std::string raw =
        Run("ffmpeg -v error -i " + Quote(file) + " -an -frames:v 1 -vf scale=9:9 -f rawvideo -pix_fmt rgb24 -");
    if (raw.size() < 9 * 9 * 3) return {};
    const std::size_t c = (4 * 9 + 4) * 3;
    return {static_cast<unsigned char>(raw[c]), static_cast<unsigned char>(raw[c + 1]),
            static_cast<unsigned char>(raw[c + 2])};
}

// The decoded sound as mono floats at `rate`.
inline std::vector<float> Sound(const std::string& file, int rate = 48000) {
    const std::string raw = Run("ffmpeg -v error -i " + Quote(file) + " -vn -ac 1 -ar " + std::to_string(rate) +
                                " -f f32le -");
    std::vector<float> out(raw.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * sizeof(float));
    return out;
}

}  // namespace mediaprobe
