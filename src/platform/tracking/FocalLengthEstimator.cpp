#include "platform/tracking/FocalLengthEstimator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace platform {

namespace {

// The two constraints a width x height rectangle seen under homography H puts on the image of
// the absolute conic w = [1 0 a; 0 1 b; a b c] (square pixels, no skew): h1' w h2 = 0 and
// h1' w h1 = h2' w h2. Both are linear in (a, b, c). Empty when the corners give no homography.
std::optional<cv::Matx<double, 2, 4>> Constraints(const std::array<cv::Point2d, 4>& image, double width, double height) {
    const float w = float(width / 2), h = float(height / 2);
    std::vector<cv::Point2f> object = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    std::vector<cv::Point2f> points;
    for (const auto& p : image) points.emplace_back(float(p.x), float(p.y));
    cv::Mat hm;
    try {
        hm = cv::getPerspectiveTransform(object, points);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (hm.empty()) return std::nullopt;
    cv::Matx33d H(hm);
    // Keeps the constraints of every view on one scale (they are quadratic in H).
    const double norm = std::sqrt((H(0, 0) * H(0, 0) + H(1, 0) * H(1, 0) + H(2, 0) * H(2, 0) + H(0, 1) * H(0, 1) +
                                   H(1, 1) * H(1, 1) + H(2, 1) * H(2, 1)) / 2);
    if (!(norm > 0) || !std::isfinite(norm)) return std::nullopt;
    H *= 1.0 / norm;
    const double a1 = H(0, 0), b1 = H(1, 0), c1 = H(2, 0), a2 = H(0, 1), b2 = H(1, 1), c2 = H(2, 1);
    cv::Matx<double, 2, 4> rows(a1 * c2 + c1 * a2, b1 * c2 + c1 * b2, c1 * c2, a1 * a2 + b1 * b2,
                                2 * (a1 * c1 - a2 * c2), 2 * (b1 * c1 - b2 * c2), c1 * c1 - c2 * c2,
                                a1 * a1 + b1 * b1 - a2 * a2 - b2 * b2);
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(rows.val[i])) return std::nullopt;
    return rows;
}

// A card's outline is a convex quadrilateral of some size, the corners going round one way.
bool IsCardOutline(const CardCorners& corners) {
    int sign = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Point2d a = corners[i], b = corners[(i + 1) % 4], c = corners[(i + 2) % 4];
        const double cross = (b - a).cross(c - b);
        if (!(std::abs(cross) >= 1.0)) return false;  // square pixels
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

}  // namespace

FocalLengthEstimator::FocalLengthEstimator(FocalLengthEstimatorOptions options) : options_(options) {
    Reset();
}

void FocalLengthEstimator::Reset() {
    views_.clear();
    frameSize_ = {};
    scale_ = 0;
    x_ = {0, 0, 0};
    solved_ = false;
    spread_ = std::numeric_limits<double>::infinity();
}

bool FocalLengthEstimator::AddView(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                                   double height) {
    if (!intrinsics.IsValid() || !(width > 0) || !(height > 0) || !std::isfinite(width / height)) return false;
    for (const auto& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    if (!IsCardOutline(corners)) return false;
    const cv::Size size(intrinsics.width, intrinsics.height);
    if (size != frameSize_) {
        // Another frame size is another lens as far as pixels go.
        Reset();
        frameSize_ = size;
        scale_ = intrinsics.width;
        centre_ = {intrinsics.cx, intrinsics.cy};
    }
    std::array<cv::Point2d, 4> image;
    for (std::size_t i = 0; i < 4; ++i)
        image[i] = {(corners[i].x - centre_.x) / scale_, (corners[i].y - centre_.y) / scale_};
    auto rows = Constraints(image, width, height);
    if (!rows) return false;
    View view;
    view.rows = *rows;
    // How the constraints move with each corner coordinate: what a pixel of corner noise does.
    constexpr double kStepPx = 0.05;
    for (int k = 0; k < 8; ++k) {
        auto moved = image;
        double& coordinate = k % 2 == 0 ? moved[std::size_t(k / 2)].x : moved[std::size_t(k / 2)].y;
        coordinate += kStepPx / scale_;
        auto shifted = Constraints(moved, width, height);
        if (!shifted) return false;
        view.perPixel[std::size_t(k)] = (*shifted - *rows) * (1.0 / kStepPx);
    }
    if (views_.empty() && !solved_) {
        const double f = intrinsics.fx / scale_;
        x_ = {0, 0, f * f};
    }
    views_.push_back(view);
    while (int(views_.size()) > std::max(1, options_.keptViews)) views_.pop_front();
    Solve();
    return true;
}

void FocalLengthEstimator::Solve() {
    solved_ = false;
    spread_ = std::numeric_limits<double>::infinity();
    const int n = int(views_.size());
    if (n < std::max(1, options_.minViews)) return;
    const double noise2 = options_.cornerNoisePx * options_.cornerNoisePx;
    const double spread2 = options_.principalPointSpread * options_.principalPointSpread;
    std::vector<double> robust(static_cast<std::size_t>(n), 1.0);
    cv::Vec3d x = x_;
    cv::Matx33d normal;
    double noiseScale = 1;
    for (int pass = 0; pass < 3; ++pass) {
        // The principal point is pulled towards the frame's centre; the focal term is free (a
        // tiny pull only keeps the system solvable when no view constrains it).
        normal = cv::Matx33d(1 / spread2, 0, 0, 0, 1 / spread2, 0, 0, 0, 1e-12);
        cv::Vec3d rhs(0, 0, 1e-12 * x[2]);
        std::vector<cv::Matx22d> weights(static_cast<std::size_t>(n));
        const cv::Vec4d at(x[0], x[1], x[2], 1);
        for (int v = 0; v < n; ++v) {
            const View& view = views_[std::size_t(v)];
            cv::Matx22d cov = cv::Matx22d::zeros();
            for (const auto& d : view.perPixel) {
                cv::Vec2d j = d * at;
                cov += noise2 * (j * j.t());
            }
            const double det = cov(0, 0) * cov(1, 1) - cov(0, 1) * cov(1, 0);
            if (!(det > 0) || !std::isfinite(det)) continue;
            cv::Matx22d w = cov.inv() * robust[std::size_t(v)];
            weights[std::size_t(v)] = w;
            cv::Matx<double, 2, 3> r(view.rows(0, 0), view.rows(0, 1), view.rows(0, 2), view.rows(1, 0), view.rows(1, 1),
                                     view.rows(1, 2));
            cv::Vec2d y(-view.rows(0, 3), -view.rows(1, 3));
            normal += r.t() * w * r;
            rhs += r.t() * (w * y);
        }
        const cv::Vec3d next = normal.solve(rhs, cv::DECOMP_LU);
        if (!std::isfinite(next[0] + next[1] + next[2])) return;
        x = next;
        // Views far off the fit (a corner that slipped) count less in the next pass.
        std::vector<double> misfit;
        const cv::Vec4d fitted(x[0], x[1], x[2], 1);
        for (int v = 0; v < n; ++v) {
            cv::Vec2d g = views_[std::size_t(v)].rows * fitted;
            const double e = (g.t() * (weights[std::size_t(v)] * g))(0);
            const double raw = robust[std::size_t(v)] > 0 ? e / robust[std::size_t(v)] : 0;
            robust[std::size_t(v)] = raw > 9 ? 3 / std::sqrt(raw) : 1.0;
            misfit.push_back(raw);
        }
        // The typical view's misfit (a median: the slipped ones do not count) against what
        // the assumed corner noise gives (1.39 is the median of chi-square with two degrees).
        std::nth_element(misfit.begin(), misfit.begin() + std::ptrdiff_t(misfit.size() / 2), misfit.end());
        noiseScale = misfit[misfit.size() / 2] / 1.39;
    }
    const double f2 = x[2] - x[0] * x[0] - x[1] * x[1];
    if (!(f2 > 0) || !std::isfinite(f2)) return;
    const double f = std::sqrt(f2);
    // Corners noisier than assumed widen the spread; never narrower than the assumption.
    cv::Matx33d cov = normal.inv() * std::max(1.0, noiseScale);
    const cv::Vec3d grad(-x[0] / f, -x[1] / f, 0.5 / f);
    const double var = (grad.t() * (cov * grad))(0);
    if (!(var >= 0) || !std::isfinite(var)) return;
    x_ = x;
    solved_ = true;
    spread_ = std::sqrt(var) / f;
}

std::optional<double> FocalLengthEstimator::Estimate() const {
    if (!solved_ || !(spread_ <= options_.maxRelativeError)) return std::nullopt;
    const double f2 = x_[2] - x_[0] * x_[0] - x_[1] * x_[1];
    return std::sqrt(f2) * scale_;
}

cv::Point2d FocalLengthEstimator::PrincipalPoint() const {
    if (!solved_) return centre_;
    return {centre_.x - x_[0] * scale_, centre_.y - x_[1] * scale_};
}

}  // namespace platform
