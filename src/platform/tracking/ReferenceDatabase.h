#pragma once
// The reference database: features of every card picture at several scales and simulated
// tilts, one index over all of them, cached on disk under a hash of the pictures.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "platform/tracking/BinaryIndex.h"

namespace platform {

struct ReferenceTarget {
    std::string name;
    cv::Mat picture;            // 8-bit grey (TrackingService converts); not stored in the cache
    double physicalWidth = 0.063;
    // Filled by Build:
    cv::Size pictureSize;       // pixels
    double physicalHeight = 0;
    cv::Mat thumbnail;          // grey, kThumbnailWidth wide, for appearance checks
    cv::Mat distinctCells;      // 8-bit, one per thumbnail cell: 1 where this card differs from the others
    int firstFeature = 0, featureCount = 0;
    bool plain = false;         // too few distinct features to be found reliably
};

struct ReferenceParams {
    int referenceHeight = 400;   // the picture is analysed at this height ...
    int frontalFeatures = 500;   // ... with this many features seen face-on
    int tiltedFeatures = 160;    // and this many per simulated tilted view
    std::vector<double> tiltsDeg = {45.0, 65.0};  // each seen from several directions
    int minFeatures = 120;       // fewer face-on features than this: too plain
    // A card filling most of a big frame shows finer detail than the reference height holds: a
    // picture taller than that is also analysed face-on at up to this height, keeping this many
    // features of the scales finer than the reference's (0: none).
    int detailHeight = 1000;
    int detailFeatures = 500;
};

class ReferenceDatabase {
public:
    static constexpr int kThumbnailWidth = 48;

    // Features of `targets` (pictures set), from the cache in `cacheDir` when it holds exactly
    // these pictures, else computed and written there. An empty `cacheDir` means no cache.
    // Logs a warning for a cache that cannot be read and for every picture too plain to track.
    void Build(std::vector<ReferenceTarget> targets, const std::filesystem::path& cacheDir,
               const ReferenceParams& params = {});

    const std::vector<ReferenceTarget>& Targets() const { return targets_; }
    const BinaryIndex& Index() const { return index_; }
    // Rebuilds the index with other parameters (measurements compare indexes on one database).
    void SetIndexParams(const BinaryIndex::Params& params) { index_.Build(descriptors_, params); }
    const cv::Point2f& Point(int feature) const { return points_[std::size_t(feature)]; }
    int Owner(int feature) const { return owners_[std::size_t(feature)]; }
    // Orientation (degrees, picture axes) and size (picture pixels) of a feature's patch.
    const cv::Vec2f& Shape(int feature) const { return shapes_[std::size_t(feature)]; }
    int FeatureCount() const { return int(points_.size()); }
    const cv::Mat& Descriptors() const { return descriptors_; }

    bool LoadedFromCache() const { return loadedFromCache_; }
    std::filesystem::path CacheFile() const { return cacheFile_; }
    std::uint64_t Hash() const { return hash_; }

private:
    std::uint64_t ComputeHash(const ReferenceParams& params) const;
    void MarkDistinctCells();
    void Compute(const ReferenceParams& params);
    // Face-on features of `grey` finer than the reference height holds (see ReferenceParams).
    void AddDetail(const cv::Ptr<cv::ORB>& orb, const cv::Mat& grey, const ReferenceParams& params, int target,
                   std::vector<cv::Mat>& descriptorRows);
    std::string Serialise() const;
    bool Deserialise(const std::string& bytes);

    std::vector<ReferenceTarget> targets_;
    std::vector<cv::Point2f> points_;   // picture pixels
    std::vector<int> owners_;           // target of each feature
    std::vector<cv::Vec2f> shapes_;     // angle and size of each feature
    cv::Mat descriptors_;               // N x 32
    BinaryIndex index_;
    std::uint64_t hash_ = 0;
    bool loadedFromCache_ = false;
    std::filesystem::path cacheFile_;
};

// The checksum that ends a cache file, over every byte before it (for tools and tests that
// write a cache themselves).
std::uint64_t ReferenceCacheChecksum(std::string_view bytes);

// Grey copy of an 8-bit picture.
cv::Mat ToGrey(const cv::Mat& image);

// The thumbnail used for appearance checks, from a grey picture (or a rectified frame region).
cv::Mat MakeThumbnail(const cv::Mat& grey, cv::Size size);

// Side of the square cells the appearance check compares.
inline constexpr int kAppearanceCell = 8;

// Share (0..1) of the textured cells of `reference` that correlate with `candidate` (same size),
// counting only the cells set in `cells` (one per cell, as DistinctCells gives) when given.
double AppearanceScore(const cv::Mat& reference, const cv::Mat& candidate, const cv::Mat& cells = {});

// The cells of each thumbnail that tell its card from the others: those unlike the mean of all
// thumbnails of the same size. Cards share a layout (frame, name band, number, bar code), so a
// wrong card put where the layout fits would otherwise pass. With fewer than three cards of a
// size every cell counts.
std::vector<cv::Mat> DistinctCells(const std::vector<cv::Mat>& thumbnails);

}  // namespace platform
