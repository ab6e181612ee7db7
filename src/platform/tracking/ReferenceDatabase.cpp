/*
 * Turns card pictures into one searchable set of ORB features, and scores how well a thumbnail
 * matches a candidate image. Build hashes the pictures and parameters, then either loads a cache
 * file with that hash or computes the features and writes one; the distinct cells and the search
 * index are made afterwards in both cases. Points, owners, shapes and descriptor rows are
 * parallel: entry i of each describes the same feature. The features of one target lie together,
 * from firstFeature on for featureCount entries.
 */
#include "platform/tracking/ReferenceDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'K', 'T', 'R', 'K', 'R', 'E', 'F', '1'};
// ComputeHash includes this number, so a new version also changes the cache's file name and old
// files are no longer opened.
constexpr std::uint32_t kFormatVersion = 6;  // also bumped when the features computed change
constexpr std::size_t kMaxCacheBytes = std::size_t(1) << 30;
constexpr int kMaxCachesKept = 4;

// Streaming 64-bit hash, word at a time (change detection and the cache's checksum).
class Hasher {
public:
    // A last word is mixed even when no bytes are left over, so the result depends on how the data
    // is split into calls. The same bytes must be added in the same pieces to give the same hash.
    void Add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        while (n >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            Mix(w);
            p += 8;
            n -= 8;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        // The count of leftover bytes goes into the top byte. One zero byte and two zero bytes
        // both leave a zero tail, and only this count tells them apart.
        Mix(tail ^ (std::uint64_t(n) << 56));
    }
    template <typename T>
    void AddValue(const T& v) { Add(&v, sizeof v); }
    void AddString(const std::string& s) {
        // The length comes first so that neighbouring strings cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        AddValue(std::uint64_t(s.size()));
        Add(s.data(), s.size());
    }
    // Works on a copy of the state, so asking for the value does not disturb it and more data can
    // still be added.
    std::uint64_t Value() const {
        std::uint64_t h = h_ ^ (h_ >> 33);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }

private:
    void Mix(std::uint64_t w) {
        h_ ^= w * 0x9E3779B97F4A7C15ull;
        h_ = (h_ << 31) | (h_ >> 33);
        h_ *= 0xC2B2AE3D27D4EB4Full;
    }
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

// Appends raw values in the machine's own byte order. The type passed to Value decides how many
// bytes are written, so callers cast to fixed-width types and Reader must ask for the same types
// in the same order.
class Writer {
public:
    template <typename T>
    void Value(const T& v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void Raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
    void String(const std::string& s) {
        Value(std::uint32_t(s.size()));
        Raw(s.data(), s.size());
    }
    void Image(const cv::Mat& m) {
        Value(std::int32_t(m.cols));
        Value(std::int32_t(m.rows));
        // Rows are written one by one because a matrix may have padding between them. One byte per
        // pixel is assumed, so the image must be 8-bit with a single channel.
        for (int r = 0; r < m.rows; ++r) Raw(m.ptr(r), std::size_t(m.cols));
    }
    std::string bytes;
};

// Walks through a byte string it does not own, which must outlive it. pos_ never passes the end,
// so `size - pos_` cannot wrap below zero.
class Reader {
public:
    explicit Reader(const std::string& b) : bytes_(b) {}
    template <typename T>
    bool Value(T& v) { return Raw(&v, sizeof v); }
    bool Raw(void* p, std::size_t n) {
        // Compared with what is left rather than as `pos_ + n`, which could overflow for a huge n.
        // A failed read does not move the position.
        if (n > bytes_.size() - pos_) return false;
        std::memcpy(p, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool String(std::string& s, std::size_t maxLen) {
        std::uint32_t n = 0;
        if (!Value(n) || n > maxLen || n > bytes_.size() - pos_) return false;
        s.assign(bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool Image(cv::Mat& m) {
        std::int32_t cols = 0, rows = 0;
        if (!Value(cols) || !Value(rows) || cols <= 0 || rows <= 0 || cols > 4096 || rows > 4096) return false;
        // The pixel count is checked before the matrix is allocated, so damaged dimensions cost no
        // memory and the row reads below cannot run short.
        if (std::size_t(cols) * std::size_t(rows) > bytes_.size() - pos_) return false;
        m.create(rows, cols, CV_8UC1);
        for (int r = 0; r < rows; ++r) Raw(m.ptr(r), std::size_t(cols));
        return true;
    }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    std::size_t Position() const { return pos_; }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

// The size of a card's thumbnail: kThumbnailWidth wide, the picture's shape.
cv::Size ThumbnailSize(cv::Size picture) {
    // A picture of 600 by 800 gets a height of 4/3 of the thumbnail width. The floor of 8 rows
    // keeps very wide pictures from shrinking to nothing.
    return {ReferenceDatabase::kThumbnailWidth,
            std::max(8, int(std::lround(ReferenceDatabase::kThumbnailWidth * double(picture.height) / std::max(1, picture.width))))};
}

// Keeps up to `wanted` keypoints, spread over a grid so that no corner of the card is bare.
std::vector<int> SelectSpread(const std::vector<cv::KeyPoint>& kps, int wanted, cv::Size area, int cellsX, int cellsY) {
    // Returns indices into `kps`. Points are dealt to the cells from strongest to weakest
    // response, so each cell's list is itself in that order.
    std::vector<std::vector<int>> cells(std::size_t(cellsX * cellsY));
    std::vector<int> order(kps.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return kps[std::size_t(a)].response > kps[std::size_t(b)].response; });
    for (int i : order) {
        const auto& p = kps[std::size_t(i)].pt;
        // The clamp keeps points on or past the border in the outer cells. With a width of 600 and
        // 6 cells, x = 250 gives 2.5 and so cell 2.
        int cx = std::clamp(int(p.x * cellsX / std::max(1, area.width)), 0, cellsX - 1);
        int cy = std::clamp(int(p.y * cellsY / std::max(1, area.height)), 0, cellsY - 1);
        cells[std::size_t(cy * cellsX + cx)].push_back(i);
    }
    std::vector<int> chosen;
    // Each pass takes the next best point of every cell that still has one. If three cells hold 5,
    // 2 and 1 points and 6 are wanted, the passes take 3, 2 and 1 points, leaving the cells with
    // 3, 2 and 1 chosen.
    for (std::size_t pass = 0; int(chosen.size()) < wanted; ++pass) {
        bool any = false;
        for (auto& cell : cells) {
            if (pass < cell.size()) {
                chosen.push_back(cell[pass]);
                any = true;
                if (int(chosen.size()) >= wanted) break;
            }
        }
        // Every cell is used up, so fewer than `wanted` points are returned; without this the loop
        // would not end.
        if (!any) break;
    }
    return chosen;
}

// One simulated look at a card. The mask has the image's size and is non-zero where features may
// be found.
struct View {
    cv::Mat image, mask;
    cv::Matx33d fromReference;  // reference pixels to view pixels
};

// With no tilt the image shares its pixels with `ref`, so a caller must not draw into it.
View MakeView(const cv::Mat& ref, double tiltDeg, double directionDeg) {
    View v;
    if (tiltDeg <= 0) {
        v.image = ref;
        v.mask = cv::Mat(ref.size(), CV_8UC1, cv::Scalar(255));
        v.fromReference = cv::Matx33d::eye();
    } else {
        // Turn so that the tilt compresses along y, then blur and squeeze y (a card seen at a slant).
        double t = 1.0 / std::cos(tiltDeg * CV_PI / 180.0);
        cv::Point2f centre(ref.cols / 2.0f, ref.rows / 2.0f);
        cv::Mat rot = cv::getRotationMatrix2D(centre, directionDeg, 1.0);
        cv::Rect2f box = cv::RotatedRect(centre, cv::Size2f(float(ref.cols), float(ref.rows)), float(directionDeg)).boundingRect2f();
        // Moves the turned card so that its bounding box starts at the origin. A 400 by 600 card
        // turned by 90 degrees has a 600 by 400 box, so its centre moves from (200, 300) to (300,
        // 200).
        rot.at<double>(0, 2) += box.width / 2.0 - centre.x;
        rot.at<double>(1, 2) += box.height / 2.0 - centre.y;
        cv::Size rotSize(int(std::ceil(box.width)), int(std::ceil(box.height)));
        cv::Mat rotated, rotMask;
        // The corners outside the card repeat its border pixels, since a black fill would make
        // strong false edges. The mask is filled with 0 there and uses nearest sampling, so it
        // holds only 0 and 255.
        cv::warpAffine(ref, rotated, rot, rotSize, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::warpAffine(cv::Mat(ref.size(), CV_8UC1, cv::Scalar(255)), rotMask, rot, rotSize, cv::INTER_NEAREST, cv::BORDER_CONSTANT, 0);
        // The blur grows with the squeeze and runs along y only, to limit aliasing when rows are
        // dropped. At 60 degrees t is 2, sigma about 1.39 and the kernel 11 rows high.
        double sigma = 0.8 * std::sqrt(t * t - 1.0);
        int k = 2 * int(std::ceil(3 * sigma)) + 1;
        cv::GaussianBlur(rotated, rotated, cv::Size(1, k), 0.0, sigma, cv::BORDER_REPLICATE);
        cv::Size squeezed(rotSize.width, std::max(8, int(std::lround(rotSize.height / t))));
        cv::resize(rotated, v.image, squeezed, 0, 0, cv::INTER_LINEAR);
        cv::resize(rotMask, v.mask, squeezed, 0, 0, cv::INTER_NEAREST);
        double sy = double(squeezed.height) / rotSize.height;
        // The offset maps pixel centres, not corners. Halving the height gives sy = 0.5 and an
        // offset of -0.25, so rows 0 and 1 land at -0.25 and 0.25, on either side of new row 0.
        cv::Matx33d squeeze(1, 0, 0, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
        cv::Matx33d rot3(rot.at<double>(0, 0), rot.at<double>(0, 1), rot.at<double>(0, 2), rot.at<double>(1, 0),
                         rot.at<double>(1, 1), rot.at<double>(1, 2), 0, 0, 1);
        // The order matters: the rightmost matrix is applied first, so a point is turned and then
        // squeezed, as the image was.
        v.fromReference = squeeze * rot3;
    }
    // Features right at the card's edge describe the desk as much as the card.
    cv::erode(v.mask, v.mask, cv::getStructuringElement(cv::MORPH_RECT, {9, 9}));
    return v;
}

}  // namespace

cv::Mat ToGrey(const cv::Mat& image) {
    // A single-channel picture comes back as the same matrix data, not a copy, so writing to the
    // result would change the picture.
    if (image.channels() == 1) return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return grey;
}

cv::Mat MakeThumbnail(const cv::Mat& grey, cv::Size size) {
    cv::Mat small;
    cv::resize(grey, small, size, 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(small, small, {3, 3}, 0.8);
    return small;
}

namespace {

// Normalised correlation, from -1 to 1, which a change of brightness or contrast does not alter.
// Both deviations must be above zero; the callers skip flat cells before they get here.
double Correlation(const cv::Mat& a, const cv::Mat& b, double ma, double sa, double mb, double sb) {
    double cov = 0;
    for (int r = 0; r < a.rows; ++r) {
        const auto* pa = a.ptr(r);
        const auto* pb = b.ptr(r);
        for (int c = 0; c < a.cols; ++c) cov += (pa[c] - ma) * (pb[c] - mb);
    }
    return cov / (double(a.total()) * sa * sb);
}

}  // namespace

// The share of textured reference cells that the candidate reproduces. A textured cell that is
// flat in the candidate still counts in the total: with 20 textured cells, 5 of them covered and
// 12 agreeing, the score is 0.6. An empty `cells` uses the whole picture, and no textured cell at
// all gives 0.
double AppearanceScore(const cv::Mat& reference, const cv::Mat& candidate, const cv::Mat& cells) {
    CV_Assert(reference.size() == candidate.size() && reference.type() == CV_8UC1 && candidate.type() == CV_8UC1);
    constexpr int k = kAppearanceCell;
    int textured = 0, agreeing = 0;
    // Only whole cells are compared; a strip narrower than one cell at the right or bottom edge is
    // left out.
    for (int y = 0; y + k <= reference.rows; y += k) {
        for (int x = 0; x + k <= reference.cols; x += k) {
            if (!cells.empty() && !cells.at<std::uint8_t>(y / k, x / k)) continue;
            cv::Rect cell(x, y, k, k);
            cv::Scalar mr, sr, mc, sc;
            cv::meanStdDev(reference(cell), mr, sr);
            if (sr[0] < 6.0) continue;  // flat in the picture: says nothing
            ++textured;
            cv::meanStdDev(candidate(cell), mc, sc);
            if (sc[0] < 3.0) continue;  // flat in the frame: covered or washed out
            if (Correlation(reference(cell), candidate(cell), mr[0], sr[0], mc[0], sc[0]) > 0.5) ++agreeing;
        }
    }
    return textured > 0 ? double(agreeing) / textured : 0.0;
}

// Returns one mask per thumbnail, in the same order, with 0 where a cell looks like the average of
// all thumbnails of its size. Shared parts such as a common frame then stop counting in
// AppearanceScore, which indexes the mask by the same cell grid.
std::vector<cv::Mat> DistinctCells(const std::vector<cv::Mat>& thumbnails) {
    constexpr int k = kAppearanceCell;
    std::vector<cv::Mat> out(thumbnails.size());
    std::vector<bool> done(thumbnails.size(), false);
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        if (done[i]) continue;
        std::vector<std::size_t> group;
        for (std::size_t j = i; j < thumbnails.size(); ++j)
            if (!done[j] && thumbnails[j].size() == thumbnails[i].size()) group.push_back(j);
        // Summed as floats, because 8-bit pixels would overflow after a few thumbnails.
        cv::Mat sum = cv::Mat::zeros(thumbnails[i].size(), CV_32F);
        for (std::size_t j : group) cv::accumulate(thumbnails[j], sum);
        cv::Mat mean;
        sum.convertTo(mean, CV_8U, 1.0 / double(group.size()));
        const cv::Size grid(thumbnails[i].cols / k, thumbnails[i].rows / k);
        for (std::size_t j : group) {
            done[j] = true;
            cv::Mat cells(grid, CV_8UC1, cv::Scalar(1));
            // The mean includes the thumbnail itself, at half the weight in a group of two, so a
            // cell would resemble it for that reason alone. Smaller groups keep every cell.
            if (group.size() >= 3) {
                for (int y = 0; y < grid.height; ++y)
                    for (int x = 0; x < grid.width; ++x) {
                        cv::Rect cell(x * k, y * k, k, k);
                        cv::Scalar mt, st, mm, sm;
                        cv::meanStdDev(thumbnails[j](cell), mt, st);
                        cv::meanStdDev(mean(cell), mm, sm);
                        if (st[0] < 1.0 || sm[0] < 4.0) continue;  // the others average out here
                        if (Correlation(thumbnails[j](cell), mean(cell), mt[0], st[0], mm[0], sm[0]) > 0.5) cells.at<std::uint8_t>(y, x) = 0;
                    }
            }
            out[j] = cells;
        }
    }
    return out;
}

// Needs the thumbnails of all targets, so it runs after they are loaded or made. The masks are not
// in the cache file and are worked out on each build.
void ReferenceDatabase::MarkDistinctCells() {
    std::vector<cv::Mat> thumbnails;
    for (const auto& t : targets_) thumbnails.push_back(t.thumbnail);
    std::vector<cv::Mat> cells = DistinctCells(thumbnails);
    for (std::size_t i = 0; i < targets_.size(); ++i) targets_[i].distinctCells = cells[i];
}

// Covers what the cached features depend on. A new parameter that changes them must be added here,
// or a cache made with the old value would be accepted. The order of the targets counts too, since
// owners are stored as indices.
std::uint64_t ReferenceDatabase::ComputeHash(const ReferenceParams& params) const {
    Hasher h;
    h.AddValue(kFormatVersion);
    h.AddValue(params.referenceHeight);
    h.AddValue(params.frontalFeatures);
    h.AddValue(params.tiltedFeatures);
    h.AddValue(params.minFeatures);
    h.AddValue(params.detailHeight);
    h.AddValue(params.detailFeatures);
    h.AddValue(std::uint64_t(params.tiltsDeg.size()));
    for (double t : params.tiltsDeg) h.AddValue(t);
    for (const auto& t : targets_) {
        h.AddString(t.name);
        h.AddValue(t.physicalWidth);
        h.AddValue(t.picture.rows);
        h.AddValue(t.picture.cols);
        h.AddValue(t.picture.type());
        // Row by row, so that padding bytes between rows, which may hold anything, do not change
        // the hash.
        for (int r = 0; r < t.picture.rows; ++r) h.Add(t.picture.ptr(r), t.picture.cols * t.picture.elemSize());
    }
    return h.Value();
}

void ReferenceDatabase::Compute(const ReferenceParams& params) {
    points_.clear();
    owners_.clear();
    shapes_.clear();
    std::vector<cv::Mat> descriptorRows;
    // Asks for three times the frontal count so that SelectSpread has a surplus to choose from
    // when it evens out the grid.
    auto orb = cv::ORB::create(params.frontalFeatures * 3, 1.3f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 10);
    for (std::size_t ti = 0; ti < targets_.size(); ++ti) {
        ReferenceTarget& target = targets_[ti];
        cv::Mat grey = ToGrey(target.picture);
        double s = double(params.referenceHeight) / grey.rows;
        cv::Mat ref;
        cv::resize(grey, ref, cv::Size(std::max(16, int(std::lround(grey.cols * s))), params.referenceHeight), 0, 0,
                   s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        // Taken per axis from the real sizes, because rounding the width makes them differ. A 1000
        // by 1401 picture at a reference height of 400 becomes 286 wide, giving 3.4965 across and
        // 3.5025 down.
        double sx = double(grey.cols) / ref.cols, sy = double(grey.rows) / ref.rows;
        target.firstFeature = int(points_.size());

        std::vector<std::pair<double, double>> views = {{0.0, 0.0}};
        // Steeper views change faster with direction, so they get more directions (as in
        // affine-invariant matching: a step of 72 degrees over the tilt factor).
        for (double tilt : params.tiltsDeg) {
            double factor = 1.0 / std::cos(tilt * CV_PI / 180.0);
            // A tilt of 45 degrees has a factor of 1.41, and 2.5 times that rounds up to 4
            // directions, 45 degrees apart; 70 degrees gives 8. Half a turn is enough because
            // squeezing along opposite directions is the same.
            int directions = std::max(4, int(std::ceil(2.5 * factor)));
            for (int d = 0; d < directions; ++d) views.emplace_back(tilt, 180.0 * d / directions);
        }
        int frontal = 0;
        for (const auto& [tilt, dir] : views) {
            View view = MakeView(ref, tilt, dir);
            std::vector<cv::KeyPoint> kps;
            cv::Mat desc;
            orb->detectAndCompute(view.image, view.mask, kps, desc);
            int wanted = tilt > 0 ? params.tiltedFeatures : params.frontalFeatures;
            std::vector<int> chosen = SelectSpread(kps, wanted, view.image.size(), 6, 8);
            cv::Matx33d back = view.fromReference.inv();
            for (int i : chosen) {
                cv::Vec3d p = back * cv::Vec3d(kps[std::size_t(i)].pt.x, kps[std::size_t(i)].pt.y, 1.0);
                double rx = p[0] / p[2], ry = p[1] / p[2];
                // The half pixels convert between pixel centres. With a scale of 2, reference
                // pixel 0 covers picture pixels 0 and 1, so it maps to 0.5.
                points_.emplace_back(float((rx + 0.5) * sx - 0.5), float((ry + 0.5) * sy - 0.5));
                owners_.push_back(int(ti));
                // The patch's direction and size seen back in the picture's own axes.
                const cv::KeyPoint& kp = kps[std::size_t(i)];
                double a = kp.angle * CV_PI / 180.0;
                // The direction is carried back as a second point, one pixel along the keypoint's
                // angle, because undoing the squeeze bends angles and they cannot just be turned
                // back.
                cv::Vec3d tip = back * cv::Vec3d(kp.pt.x + std::cos(a), kp.pt.y + std::sin(a), 1.0);
                double angle = std::atan2(tip[1] / tip[2] - ry, tip[0] / tip[2] - rx) * 180.0 / CV_PI;
                // The square root of the area change gives one average scale for a stretch that
                // differs by axis. Undoing a squeeze to half height doubles the area, so the size
                // grows by about 1.41.
                double linear = std::sqrt(std::abs(back(0, 0) * back(1, 1) - back(0, 1) * back(1, 0)));
                shapes_.emplace_back(float(angle < 0 ? angle + 360.0 : angle), float(kp.size * linear * std::sqrt(sx * sy)));
                descriptorRows.push_back(desc.row(i));
            }
            if (tilt <= 0) frontal = int(chosen.size());
        }
        // Must come before featureCount is taken, so that the detail features fall inside this
        // target's range.
        AddDetail(orb, grey, params, int(ti), descriptorRows);
        target.featureCount = int(points_.size()) - target.firstFeature;
        // Judged by the frontal view alone; many tilted or detail features do not make up for a
        // plain picture.
        target.plain = frontal < params.minFeatures;
    }
    // One row per point, in the order they were added. With no features the matrix still gets its
    // column count, as vconcat cannot join an empty list.
    if (!descriptorRows.empty()) cv::vconcat(descriptorRows, descriptors_);
    else descriptors_ = cv::Mat(0, BinaryIndex::kDescriptorBytes, CV_8UC1);
}

void ReferenceDatabase::AddDetail(const cv::Ptr<cv::ORB>& orb, const cv::Mat& grey, const ReferenceParams& params, int target,
                                  std::vector<cv::Mat>& descriptorRows) {
    // Only pictures with detail beyond the reference height have any to add.
    const int height = std::min(params.detailHeight, grey.rows);
    // With a reference height of 400, a picture needs at least 600 rows, and detailHeight must
    // allow as many.
    if (params.detailFeatures <= 0 || height < 1.5 * params.referenceHeight) return;
    const double s = double(height) / grey.rows;
    cv::Mat detail;
    cv::resize(grey, detail, cv::Size(std::max(16, int(std::lround(grey.cols * s))), height), 0, 0, cv::INTER_AREA);
    cv::Mat mask(detail.size(), CV_8UC1, cv::Scalar(255));
    cv::erode(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, {9, 9}));
    std::vector<cv::KeyPoint> all, fine;
    cv::Mat desc;
    orb->detectAndCompute(detail, mask, all, desc);
    // The coarser scales repeat what the reference height already holds.
    std::vector<int> rows;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The height at which the keypoint's scale level saw the picture. For a detail height of
        // 1000 and a reference of 400, levels 0 to 2 see it at 1000, 769 and 592 rows and stay;
        // level 3, at 455, is below the limit of 460.
        const double seenAt = height / std::pow(double(orb->getScaleFactor()), all[i].octave);
        if (seenAt > 1.15 * params.referenceHeight) {
            fine.push_back(all[i]);
            rows.push_back(int(i));
        }
    }
    const double sx = double(grey.cols) / detail.cols, sy = double(grey.rows) / detail.rows;
    // SelectSpread returns indices into `fine`, while descriptors are still numbered as in `all`;
    // `rows` leads from one to the other.
    for (int i : SelectSpread(fine, params.detailFeatures, detail.size(), 6, 8)) {
        const cv::KeyPoint& kp = fine[std::size_t(i)];
        points_.emplace_back(float((kp.pt.x + 0.5) * sx - 0.5), float((kp.pt.y + 0.5) * sy - 0.5));
        owners_.push_back(target);
        // This view was not turned or tilted, so the angle is used as it is and only the size is
        // scaled.
        shapes_.emplace_back(kp.angle, float(kp.size * std::sqrt(sx * sy)));
        descriptorRows.push_back(desc.row(rows[std::size_t(i)]));
    }
}

// The order and types here must match Deserialise step by step; a change to either needs a new
// kFormatVersion.
std::string ReferenceDatabase::Serialise() const {
    Writer w;
    w.Raw(kMagic, sizeof kMagic);
    w.Value(kFormatVersion);
    w.Value(hash_);
    w.Value(std::uint32_t(targets_.size()));
    w.Value(std::uint32_t(points_.size()));
    for (const auto& t : targets_) {
        w.String(t.name);
        w.Value(std::int32_t(t.pictureSize.width));
        w.Value(std::int32_t(t.pictureSize.height));
        w.Value(std::int32_t(t.firstFeature));
        w.Value(std::int32_t(t.featureCount));
        w.Value(std::uint8_t(t.plain ? 1 : 0));
        w.Image(t.thumbnail);
    }
    w.Raw(points_.data(), points_.size() * sizeof(cv::Point2f));
    w.Raw(owners_.data(), owners_.size() * sizeof(int));
    w.Raw(shapes_.data(), shapes_.size() * sizeof(cv::Vec2f));
    for (int r = 0; r < descriptors_.rows; ++r) w.Raw(descriptors_.ptr(r), BinaryIndex::kDescriptorBytes);
    // The checksum covers all bytes before it and so has to be written last.
    w.Value(ReferenceCacheChecksum(w.bytes));
    return w.bytes;
}

// Needs targets_ and hash_ set by Build, and checks the file against them. A false return can
// leave some members already overwritten; Build then runs Compute and remakes the thumbnails,
// which replaces them all.
bool ReferenceDatabase::Deserialise(const std::string& bytes) {
    if (bytes.size() < sizeof kMagic + 8) return false;
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
    if (stored != ReferenceCacheChecksum(std::string_view(bytes).substr(0, bytes.size() - 8))) return false;

    Reader r(bytes);
    char magic[8];
    std::uint32_t version = 0, targetCount = 0, featureCount = 0;
    std::uint64_t hash = 0;
    if (!r.Raw(magic, 8) || std::memcmp(magic, kMagic, 8) != 0) return false;
    if (!r.Value(version) || version != kFormatVersion || !r.Value(hash) || hash != hash_) return false;
    if (!r.Value(targetCount) || targetCount != targets_.size() || !r.Value(featureCount)) return false;
    // The feature count is held against the bytes that are left before any array is sized by it,
    // so a wrong count cannot ask for a huge allocation.
    if (std::size_t(featureCount) * (sizeof(cv::Point2f) + sizeof(int) + sizeof(cv::Vec2f) + BinaryIndex::kDescriptorBytes) >
        r.Remaining())
        return false;
    for (auto& t : targets_) {
        std::string name;
        std::int32_t w = 0, h = 0, first = 0, count = 0;
        std::uint8_t plain = 0;
        if (!r.String(name, 4096) || name != t.name) return false;
        if (!r.Value(w) || !r.Value(h) || !r.Value(first) || !r.Value(count) || !r.Value(plain)) return false;
        // The sum is formed in 64 bits, since a first of 2147483647 and a count of 1 would
        // overflow an int.
        if (w != t.picture.cols || h != t.picture.rows || first < 0 || count < 0 || std::int64_t(first) + count > featureCount) return false;
        cv::Mat thumb;
        if (!r.Image(thumb) || thumb.size() != ThumbnailSize(t.picture.size())) return false;
        t.firstFeature = first;
        t.featureCount = count;
        t.plain = plain != 0;
        t.thumbnail = thumb;
    }
    points_.resize(featureCount);
    owners_.resize(featureCount);
    shapes_.resize(featureCount);
    descriptors_.create(int(featureCount), BinaryIndex::kDescriptorBytes, CV_8UC1);
    if (!r.Raw(points_.data(), points_.size() * sizeof(cv::Point2f))) return false;
    if (!r.Raw(owners_.data(), owners_.size() * sizeof(int))) return false;
    if (!r.Raw(shapes_.data(), shapes_.size() * sizeof(cv::Vec2f))) return false;
    for (int i = 0; i < descriptors_.rows; ++i)
        if (!r.Raw(descriptors_.ptr(i), BinaryIndex::kDescriptorBytes)) return false;
    // Just the 8 checksum bytes may be left; anything else means the contents and the counts
    // disagree.
    if (r.Remaining() != 8) return false;
    // Has to come before the next loop, which uses the owners as indices into targets_.
    for (int owner : owners_)
        if (owner < 0 || owner >= int(targets_.size())) return false;
    // Every value is one the tracker can compute with: inside the picture (with a margin as wide
    // as the picture), patch sizes no larger than a few pictures.
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const cv::Size size = targets_[std::size_t(owners_[i])].picture.size();
        const float w = float(size.width), h = float(size.height);
        const cv::Point2f p = points_[i];
        const cv::Vec2f s = shapes_[i];
        // Written as a negated "inside" test so that NaN, for which every comparison is false, is
        // refused as well.
        if (!(p.x >= -w && p.x <= 2 * w && p.y >= -h && p.y <= 2 * h)) return false;
        if (!(s[0] >= 0 && s[0] <= 360 && s[1] >= 0 && s[1] <= 4 * std::max(w, h))) return false;
    }
    // Each target's range may hold only its own features; the pointer difference is the target's
    // index.
    for (const auto& t : targets_)
        for (int i = t.firstFeature; i < t.firstFeature + t.featureCount; ++i)
            if (owners_[std::size_t(i)] != &t - targets_.data()) return false;
    return true;
}

// Adds everything in one call, because Hasher gives another value when the same bytes come in
// several pieces.
std::uint64_t ReferenceCacheChecksum(std::string_view bytes) {
    Hasher check;
    check.Add(bytes.data(), bytes.size());
    return check.Value();
}

// The steps depend on each other: the hash needs the targets, the cache name and Deserialise need
// the hash, and the cells and the index need the thumbnails and descriptors that loading or
// computing leaves behind.
void ReferenceDatabase::Build(std::vector<ReferenceTarget> targets, const fs::path& cacheDir, const ReferenceParams& params) {
    targets_ = std::move(targets);
    for (auto& t : targets_) {
        t.pictureSize = t.picture.size();
        // Follows from the picture's shape: a width of 63 with a picture of 630 by 880 pixels
        // gives a height of 88.
        t.physicalHeight = t.physicalWidth * t.picture.rows / std::max(1, t.picture.cols);
    }
    hash_ = ComputeHash(params);
    loadedFromCache_ = false;
    cacheFile_.clear();

    if (!cacheDir.empty()) {
        char name[40];
        // The hash in the name gives each set of pictures and parameters its own file, so
        // switching back to an earlier set can find its cache again.
        std::snprintf(name, sizeof name, "cards-%016llx.refdb", static_cast<unsigned long long>(hash_));
        cacheFile_ = cacheDir / name;
        std::error_code ec;
        if (fs::exists(cacheFile_, ec)) {
            std::string error;
            auto bytes = ReadFile(cacheFile_, kMaxCacheBytes, &error);
            if (bytes && Deserialise(*bytes)) loadedFromCache_ = true;
            else Log::Warning("Card database cache is unreadable, rebuilding: " + cacheFile_.string());
        }
    }
    if (!loadedFromCache_) {
        Compute(params);
        for (auto& t : targets_) {
            cv::Mat grey = ToGrey(t.picture);
            t.thumbnail = MakeThumbnail(grey, ThumbnailSize(grey.size()));
        }
        if (!cacheDir.empty()) {
            std::error_code ec;
            fs::create_directories(cacheDir, ec);
            std::string error;
            // A failed write costs only the next start's time; the database just computed stays in
            // use.
            if (!WriteFileAtomic(cacheFile_, Serialise(), &error)) {
                Log::Warning("Card database cache could not be written: " + cacheFile_.string() + " (" + error + ")");
            } else {
                // Older databases (other pictures) are dropped, newest few kept.
                std::vector<std::pair<fs::file_time_type, fs::path>> caches;
                for (const auto& e : fs::directory_iterator(cacheDir, ec)) {
                    std::string n = e.path().filename().string();
                    if (n.rfind("cards-", 0) == 0 && e.path().extension() == ".refdb") caches.emplace_back(e.last_write_time(ec), e.path());
                }
                std::sort(caches.begin(), caches.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
                // The list is sorted newest first, so deletion starts at the fifth file. The one
                // just written is spared even if other files carry later times.
                for (std::size_t i = kMaxCachesKept; i < caches.size(); ++i)
                    if (caches[i].second != cacheFile_) fs::remove(caches[i].second, ec);
            }
        }
    }
    MarkDistinctCells();
    for (const auto& t : targets_)
        if (t.plain) Log::Warning("Card picture too plain to track: " + t.name + " (" + std::to_string(t.featureCount) + " features)");
    // Built from the descriptors of either path, and last, because FeatureCount and the rows must
    // be final.
    index_.Build(descriptors_, BinaryIndex::ParamsFor(FeatureCount()));
}

}  // namespace platform
