#pragma once
// The small fixed card database the reference cache target and its seed writer share: two
// generated pictures, features at a reduced size so that a rebuild takes milliseconds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/tracking/ReferenceDatabase.h"

namespace refcache {

// An input is one mode byte and the file. Mode bit 0: the checksum is appended; bit 1: the first
// 20 bytes (magic, version, picture hash) are replaced by the real ones. Without these the
// fuzzer would hardly ever get past the checksum and the hash.
inline constexpr std::uint8_t kSeal = 1, kRealHeader = 2;
inline constexpr std::size_t kHeaderBytes = 20;

inline cv::Mat Picture(int seed) {
    cv::RNG rng(std::uint64_t(seed) * 7919 + 11);
    cv::Mat picture(280, 200, CV_8UC1, cv::Scalar(235));
    for (int i = 0; i < 90; ++i) {
        const cv::Point p(rng.uniform(0, picture.cols), rng.uniform(0, picture.rows));
        const int r = rng.uniform(3, 22);
        const cv::Scalar ink(rng.uniform(0, 200));
        if (i % 3 == 0) cv::circle(picture, p, r, ink, rng.uniform(-1, 4));
        else if (i % 3 == 1) cv::rectangle(picture, p, p + cv::Point(r, r / 2 + 2), ink, rng.uniform(-1, 3));
        else cv::line(picture, p, p + cv::Point(rng.uniform(-r, r), rng.uniform(-r, r)), ink, rng.uniform(1, 4));
    }
    return picture;
}

inline std::vector<platform::ReferenceTarget> Targets() {
    std::vector<platform::ReferenceTarget> targets(2);
    for (int i = 0; i < 2; ++i) {
        targets[std::size_t(i)].name = "card" + std::to_string(i + 1);
        targets[std::size_t(i)].picture = Picture(i);
    }
    return targets;
}

inline platform::ReferenceParams Params() {
    platform::ReferenceParams p;
    p.referenceHeight = 200;
    p.frontalFeatures = 150;
    p.tiltedFeatures = 40;
    p.tiltsDeg = {50.0};
    p.minFeatures = 20;
    return p;
}

// The file an input stands for, given the real cache's first bytes.
inline std::string CacheBytes(const std::uint8_t* data, std::size_t size, std::string_view realHeader) {
    if (size == 0) return {};
    const std::uint8_t mode = data[0];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((mode & kRealHeader) && bytes.size() >= kHeaderBytes && realHeader.size() >= kHeaderBytes)
        bytes.replace(0, kHeaderBytes, realHeader.substr(0, kHeaderBytes));
    if (mode & kSeal) {
        const std::uint64_t sum = platform::ReferenceCacheChecksum(bytes);
        bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    }
    return bytes;
}

}  // namespace refcache
