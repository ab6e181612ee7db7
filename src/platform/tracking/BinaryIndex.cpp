#include "platform/tracking/BinaryIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace platform {
namespace {

std::uint64_t SplitMix(std::uint64_t& s) {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline int Hamming4(const std::uint64_t* a, const std::uint64_t* b) {
    return __builtin_popcountll(a[0] ^ b[0]) + __builtin_popcountll(a[1] ^ b[1]) + __builtin_popcountll(a[2] ^ b[2]) +
           __builtin_popcountll(a[3] ^ b[3]);
}

// Distances of a batch of entries to one query. Built twice on x86-64, with and without the
// popcount instruction, and picked once for the CPU (an indirect call per batch, not per entry).
using DistanceBatch = void (*)(const std::uint64_t* q, const std::uint64_t* data, const std::uint32_t* entries, int n,
                               int* out);

void DistancesPlain(const std::uint64_t* q, const std::uint64_t* data, const std::uint32_t* entries, int n, int* out) {
    for (int i = 0; i < n; ++i) out[i] = Hamming4(q, &data[std::size_t(entries[i]) * 4]);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) void DistancesPopcnt(const std::uint64_t* q, const std::uint64_t* data,
                                                        const std::uint32_t* entries, int n, int* out) {
    for (int i = 0; i < n; ++i) {
        const std::uint64_t* d = &data[std::size_t(entries[i]) * 4];
        out[i] = __builtin_popcountll(q[0] ^ d[0]) + __builtin_popcountll(q[1] ^ d[1]) +
                 __builtin_popcountll(q[2] ^ d[2]) + __builtin_popcountll(q[3] ^ d[3]);
    }
}
#endif

DistanceBatch PickDistances() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt")) return DistancesPopcnt;
#endif
    return DistancesPlain;
}

DistanceBatch Distances() {
    static const DistanceBatch pick = PickDistances();
    return pick;
}

// Keeps the k best distinct entries, closest first.
inline void Offer(BinaryIndex::Match* best, int k, int index, int distance) {
    if (distance >= best[k - 1].distance) return;
    for (int i = 0; i < k; ++i)
        if (best[i].index == index) return;
    int pos = k - 1;
    while (pos > 0 && best[pos - 1].distance > distance) {
        best[pos] = best[pos - 1];
        --pos;
    }
    best[pos] = {index, distance};
}

}  // namespace

int BinaryIndex::Distance(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t wa[4], wb[4];
    std::memcpy(wa, a, 32);
    std::memcpy(wb, b, 32);
    const std::uint32_t first = 0;
    int d = 0;
    Distances()(wa, wb, &first, 1, &d);
    return d;
}

BinaryIndex::Params BinaryIndex::ParamsFor(int entries) {
    // About two entries per bucket (before the crowding correlated bits cause) at every size, so
    // a query costs about the same for ten cards as for a thousand. Longer keys miss more true
    // matches; more tables find them again. While the tables fit in the caches (up to a hundred
    // cards or so) a table costs little: 20 of them find about 80 % of the correct matches brute
    // force finds, 12 about 70 %. Beyond that every table costs cache misses on every query, and
    // 12 keep a big database's detection time.
    Params p;
    p.keyBits = std::clamp(int(std::lround(std::log2(std::max(entries, 2)))) - 1, 12, 22);
    p.tables = entries <= (1 << 18) ? 20 : 12;
    return p;
}

std::uint32_t BinaryIndex::Key(const std::uint8_t* d, int table) const {
    std::uint32_t key = 0;
    const auto& bits = bits_[std::size_t(table)];
    for (std::size_t i = 0; i < bits.size(); ++i) key |= std::uint32_t((d[bits[i] >> 3] >> (bits[i] & 7)) & 1u) << i;
    return key;
}

void BinaryIndex::Build(const cv::Mat& descriptors, const Params& params) {
    CV_Assert(descriptors.empty() || (descriptors.type() == CV_8UC1 && descriptors.cols == kDescriptorBytes));
    params_ = params;
    params_.keyBits = std::clamp(params_.keyBits, 4, 24);
    params_.tables = std::clamp(params_.tables, 1, kMaxTables);
    count_ = descriptors.rows;
    data_.assign(std::size_t(count_) * 4, 0);
    for (int i = 0; i < count_; ++i) std::memcpy(&data_[std::size_t(i) * 4], descriptors.ptr(i), 32);

    std::uint64_t s = params_.seed;
    bits_.assign(std::size_t(params_.tables), {});
    offsets_.assign(std::size_t(params_.tables), {});
    entries_.assign(std::size_t(params_.tables), {});
    const std::uint32_t buckets = 1u << params_.keyBits;
    std::vector<std::uint32_t> keys(static_cast<std::size_t>(count_));
    for (int t = 0; t < params_.tables; ++t) {
        // Random bits per table; correlated bits crowd some buckets, but choosing "independent"
        // bits on the data was measured to lose more recall than it saves time.
        std::vector<std::uint16_t> all(256);
        std::iota(all.begin(), all.end(), std::uint16_t(0));
        for (int i = 0; i < params_.keyBits; ++i) std::swap(all[std::size_t(i)], all[std::size_t(i) + SplitMix(s) % (256 - std::size_t(i))]);
        bits_[std::size_t(t)].assign(all.begin(), all.begin() + params_.keyBits);
        auto& offsets = offsets_[std::size_t(t)];
        auto& entries = entries_[std::size_t(t)];
        offsets.assign(buckets + 1, 0);
        for (int i = 0; i < count_; ++i) {
            keys[std::size_t(i)] = Key(descriptors.ptr(i), t);
            ++offsets[keys[std::size_t(i)] + 1];
        }
        for (std::uint32_t b = 0; b < buckets; ++b) offsets[b + 1] += offsets[b];
        entries.assign(std::size_t(count_), 0);
        std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
        for (int i = 0; i < count_; ++i) entries[fill[keys[std::size_t(i)]]++] = std::uint32_t(i);
    }
}

void BinaryIndex::Query(const std::uint8_t* descriptor, int maxDistance, Match* out, int k) const {
    k = std::clamp(k, 1, 4);
    for (int i = 0; i < k; ++i) out[i] = Match{-1, maxDistance + 1};
    if (count_ == 0) return;
    std::uint64_t q[4];
    std::memcpy(q, descriptor, 32);
    // A big database lives in main memory: every bucket, entry list and descriptor touched is a
    // cache miss. Asking for all of them before using any lets the misses overlap.
    const int tables = params_.tables;
    std::uint32_t keys[kMaxTables], begin[kMaxTables], end[kMaxTables];
    for (int t = 0; t < tables; ++t) {
        keys[t] = Key(descriptor, t);
        __builtin_prefetch(&offsets_[std::size_t(t)][keys[t]]);
    }
    for (int t = 0; t < tables; ++t) {
        begin[t] = offsets_[std::size_t(t)][keys[t]];
        end[t] = offsets_[std::size_t(t)][keys[t] + 1];
        __builtin_prefetch(&entries_[std::size_t(t)][std::min<std::size_t>(begin[t], entries_[std::size_t(t)].size() - 1)]);
    }
    constexpr int kBatch = 64;
    std::uint32_t batch[kBatch];
    int n = 0;
    int distances[kBatch];
    const DistanceBatch distancesOf = Distances();
    auto flush = [&]() {
        distancesOf(q, data_.data(), batch, n, distances);
        for (int i = 0; i < n; ++i) Offer(out, k, int(batch[i]), distances[i]);
        n = 0;
    };
    for (int t = 0; t < tables; ++t) {
        const auto& entries = entries_[std::size_t(t)];
        for (std::uint32_t e = begin[t]; e < end[t]; ++e) {
            std::uint32_t idx = entries[e];
            __builtin_prefetch(&data_[std::size_t(idx) * 4]);
            batch[n++] = idx;
            if (n == kBatch) flush();
        }
    }
    flush();
    for (int i = 0; i < k; ++i)
        if (out[i].distance > maxDistance) out[i] = Match{};
}

}  // namespace platform
