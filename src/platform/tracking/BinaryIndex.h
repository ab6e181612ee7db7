#pragma once
// One nearest-neighbour index over the 256-bit descriptors of every reference card:
// locality-sensitive hashing on sampled bits, so that a query touches a few small buckets
// whatever the number of cards.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace platform {

class BinaryIndex {
public:
    static constexpr int kDescriptorBytes = 32;
    static constexpr int kMaxTables = 32;

    struct Params {
        int tables = 12;
        int keyBits = 14;
        std::uint64_t seed = 0x6B657374;
    };

    struct Match {
        int index = -1;
        int distance = 1 << 30;
    };

    // Parameters for a database of `entries` descriptors: bigger ones get longer keys.
    static Params ParamsFor(int entries);

    BinaryIndex() = default;
    // `descriptors`: N x 32 CV_8U; copied.
    void Build(const cv::Mat& descriptors, const Params& params);
    void Build(const cv::Mat& descriptors) { Build(descriptors, Params{}); }
    int Size() const { return count_; }

    // The closest `k` (at most 4) entries within `maxDistance`, closest first; unused slots have
    // index -1.
    void Query(const std::uint8_t* descriptor, int maxDistance, Match* out, int k) const;

    static int Distance(const std::uint8_t* a, const std::uint8_t* b);

private:
    std::uint32_t Key(const std::uint8_t* d, int table) const;

    Params params_;
    int count_ = 0;
    std::vector<std::uint64_t> data_;              // 4 words per descriptor
    std::vector<std::vector<std::uint16_t>> bits_; // sampled bit positions per table
    std::vector<std::vector<std::uint32_t>> offsets_;  // bucket starts per table, 2^keyBits + 1
    std::vector<std::vector<std::uint32_t>> entries_;  // descriptor indexes grouped by bucket
};

}  // namespace platform
