/*
 * Finds where a card lies in front of the camera from matching points in the image, both for flat
 * cards and for cards curled about one axis. The flat solvers share SolveWithError;
 * SolveCardPoseAnyLens runs it again with other focal lengths, one of them suggested by
 * EstimateFocalLength. FitBentCard starts from flat poses and refines seven numbers (rotation,
 * translation, curvature) with Minimise, and ProjectOnCurl later maps single points through the
 * same model. The solving is done in OpenCV's axes, and CardPoseFromOpenCv converts each finished
 * pose to the engine's.
 */
#include "platform/tracking/CardPoseSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace platform {
namespace {

// Quaternion as x, y, z, w of a proper rotation (determinant +1). The branches choose a component
// that is well away from zero and divide by it. A half turn about x, diag(1, -1, -1), has trace -1
// and takes the second branch: s = 2 * sqrt(4) = 4, so x = 1 and the rest are 0. The trace branch
// would have divided by zero there.
std::array<float, 4> QuaternionFromMatrix(const cv::Matx33d& m) {
    double x, y, z, w;
    double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        double s = 0.5 / std::sqrt(trace + 1.0);
        w = 0.25 / s;
        x = (m(2, 1) - m(1, 2)) * s;
        y = (m(0, 2) - m(2, 0)) * s;
        z = (m(1, 0) - m(0, 1)) * s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        double s = 2.0 * std::sqrt(1.0 + m(0, 0) - m(1, 1) - m(2, 2));
        w = (m(2, 1) - m(1, 2)) / s;
        x = 0.25 * s;
        y = (m(0, 1) + m(1, 0)) / s;
        z = (m(0, 2) + m(2, 0)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        double s = 2.0 * std::sqrt(1.0 + m(1, 1) - m(0, 0) - m(2, 2));
        w = (m(0, 2) - m(2, 0)) / s;
        x = (m(0, 1) + m(1, 0)) / s;
        y = 0.25 * s;
        z = (m(1, 2) + m(2, 1)) / s;
    } else {
        double s = 2.0 * std::sqrt(1.0 + m(2, 2) - m(0, 0) - m(1, 1));
        w = (m(1, 0) - m(0, 1)) / s;
        x = (m(0, 2) + m(2, 0)) / s;
        y = (m(1, 2) + m(2, 1)) / s;
        z = 0.25 * s;
    }
    double n = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion and its negative are the same turn; a negative divisor flips all four parts
    // together.
    if (w < 0) n = -n;  // one sign for equal rotations
    return {float(x / n), float(y / n), float(z / n), float(w / n)};
}

}  // namespace

CardPose CardPoseFromOpenCv(const cv::Matx33d& rotation, const cv::Vec3d& position) {
    // Camera: OpenCV y points down, the engine's up. Card: OpenCV axes run right / down / into
    // the card; the engine's card axes are right / out of the face / towards the top.
    const cv::Matx33d flipY(1, 0, 0, 0, -1, 0, 0, 0, 1);
    // Takes engine card axes to OpenCV ones: the engine's +Y, out of the face, becomes (0, 0, -1),
    // since OpenCV's z runs into the card.
    const cv::Matx33d cardAxes(1, 0, 0, 0, 0, -1, 0, -1, 0);
    // Each of the two axis changes is a mirroring with determinant -1. Together they cancel, so r
    // is again a proper rotation, as QuaternionFromMatrix needs. Dropping just one would break the
    // quaternion.
    cv::Matx33d r = flipY * rotation * cardAxes;
    CardPose pose;
    pose.position = {float(position[0]), float(-position[1]), float(position[2])};
    pose.rotation = QuaternionFromMatrix(r);
    return pose;
}

namespace {

// A pose with the distance in pixels of its worst corner, not the average.
struct Fit {
    CardPose pose;
    double errorPx = 0;
};

std::optional<Fit> SolveWithError(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                                  double height) {
    if (!intrinsics.IsValid() || !(width > 0) || !(height > 0)) return std::nullopt;
    const float w = float(width / 2), h = float(height / 2);
    // Corners run top left, top right, bottom right, bottom left in OpenCV's axes (y down). The
    // image corners must come in the same order, since they are paired by position.
    std::vector<cv::Point3f> object = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
    std::vector<cv::Point2f> image(corners.begin(), corners.end());
    const cv::Mat k(intrinsics.Matrix());
    // Planar PnP; a pose that does not reproject onto the corners is not taken (the planar
    // solver can return the unturned pose for a card seen squarely and turned half round).
    auto solve = [&](int method, cv::Mat& rvec, cv::Mat& tvec) -> double {
        try {
            // Failure is reported as a huge error, so it loses every comparison and the limit
            // further down refuses it.
            if (!cv::solvePnP(object, image, k, cv::noArray(), rvec, tvec, false, method)) return 1e9;
            std::vector<cv::Point2f> back;
            cv::projectPoints(object, rvec, tvec, k, cv::noArray(), back);
            double worst = 0;
            for (std::size_t i = 0; i < back.size(); ++i) worst = std::max(worst, double(cv::norm(back[i] - image[i])));
            return worst;
        } catch (const cv::Exception&) {
            return 1e9;
        }
    };
    cv::Mat rvec, tvec;
    double error = solve(cv::SOLVEPNP_IPPE, rvec, tvec);
    if (error > 1.0) {
        // The second solver writes to its own vectors, so the first result survives when the
        // second one is worse.
        cv::Mat r2, t2;
        double e2 = solve(cv::SOLVEPNP_ITERATIVE, r2, t2);
        if (e2 < error) {
            rvec = r2;
            tvec = t2;
            error = e2;
        }
    }
    // The limit is 5 % of the card's diagonal in the image: corners 200 pixels apart may be off by
    // less than 10. The floor of 1 keeps the limit above zero when the corners fall together.
    if (!(error < 0.05 * std::max(1.0, double(cv::norm(image[0] - image[2]))))) return std::nullopt;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    cv::Vec3d t(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
    // The card must be in front of the camera. One sum tests all three parts, because a NaN or an
    // infinity in any of them makes the sum non-finite.
    if (!(t[2] > 0) || !std::isfinite(t[0] + t[1] + t[2])) return std::nullopt;
    return Fit{CardPoseFromOpenCv(r, t), error};
}

// Works on its own copy; the principal point and frame size stay as they were.
CameraIntrinsics WithFocal(CameraIntrinsics k, double focal) {
    k.fx = k.fy = focal;
    return k;
}

// The inverse of CameraIntrinsics::FromFieldOfView, but without its clamp, so the angle must lie
// between 0 and 180 degrees. A width of 640 at 90 degrees gives 320 pixels; a narrower view gives
// a longer focal length.
double FocalForFov(const CameraIntrinsics& k, double fovDeg) {
    return 0.5 * k.width / std::tan(0.5 * fovDeg * CV_PI / 180.0);
}

}  // namespace

std::optional<CardPose> SolveCardPose(const CardCorners& corners, const CameraIntrinsics& intrinsics, double width,
                                      double height) {
    if (auto fit = SolveWithError(corners, intrinsics, width, height)) return fit->pose;
    return std::nullopt;
}

std::optional<double> EstimateFocalLength(const CardCorners& corners, const CameraIntrinsics& intrinsics,
                                          double width, double height) {
    if (!intrinsics.IsValid() || !(width > 0) || !(height > 0)) return std::nullopt;
    // Image coordinates about the principal point, in units of the frame width, keep the two
    // constraints of comparable size.
    const double s = intrinsics.width;
    const double w = width / 2, h = height / 2;
    std::vector<cv::Point2f> object = {{float(-w), float(-h)}, {float(w), float(-h)}, {float(w), float(h)}, {float(-w), float(h)}};
    std::vector<cv::Point2f> image;
    // Centring on the principal point removes cx and cy from the equations, leaving the focal
    // length as the one unknown of the lens.
    for (const auto& c : corners) image.emplace_back(float((c.x - intrinsics.cx) / s), float((c.y - intrinsics.cy) / s));
    cv::Mat hm;
    try {
        hm = cv::getPerspectiveTransform(object, image);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (hm.empty()) return std::nullopt;
    cv::Matx33d H(hm);
    // H ~ K [r1 r2 t]: with u = 1/f^2, r1 . r2 = 0 and |r1| = |r2| are linear in u.
    const double a1 = H(0, 0), b1 = H(1, 0), c1 = H(2, 0), a2 = H(0, 1), b2 = H(1, 1), c2 = H(2, 1);
    // Each constraint reads p * u + q = 0. This pair says that the card's two axes are at right
    // angles, the next that they are equally long.
    const double p1 = a1 * a2 + b1 * b2, q1 = c1 * c2;
    const double p2 = a1 * a1 + b1 * b1 - a2 * a2 - b2 * b2, q2 = c1 * c1 - c2 * c2;
    const double den = p1 * p1 + p2 * p2;
    if (!(den > 0)) return std::nullopt;
    // Two equations for one unknown: this u minimises the sum of their squared errors.
    const double u = -(p1 * q1 + p2 * q2) / den;
    // Seen exactly squarely, the card has c1 = c2 = 0, so u is 0 and nothing can be said about the
    // lens. Noise can also push u below zero, which no real focal length gives.
    if (!(u > 0) || !std::isfinite(u)) return std::nullopt;
    // u was found in units of the frame width, so the width is multiplied back in: u = 4 in a
    // frame 640 wide gives 640 / 2 = 320 pixels.
    const double f = s / std::sqrt(u);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<LensPose> SolveCardPoseAnyLens(const CardCorners& corners, const CameraIntrinsics& intrinsics,
                                             double width, double height, double minFovDeg, double maxFovDeg) {
    if (!intrinsics.IsValid()) return std::nullopt;
    // With an unusable range no lens is searched for; the card is solved with the given one alone.
    if (!(minFovDeg > 0 && minFovDeg <= maxFovDeg && maxFovDeg < 180)) {
        auto fit = SolveWithError(corners, intrinsics, width, height);
        if (!fit) return std::nullopt;
        return LensPose{fit->pose, intrinsics.fx, fit->errorPx};
    }
    // The names cross over: the smallest angle gives the longest focal length.
    const double longest = FocalForFov(intrinsics, minFovDeg), shortest = FocalForFov(intrinsics, maxFovDeg);
    std::optional<LensPose> given;
    if (auto fit = SolveWithError(corners, intrinsics, width, height)) given = LensPose{fit->pose, intrinsics.fx, fit->errorPx};
    // A lens whose fit is within the corners' noise is as good as any other: keep the one we were
    // given. A small card fits a wrong lens within a pixel, so the margin scales with its size.
    const double margin = std::max(0.25, 0.003 * double(cv::norm(corners[0] - corners[2])));
    // Leaving here spares the search below, which can take twelve more solves. The margin is 0.9
    // pixels for a diagonal of 300 and stays at 0.25 for diagonals under about 83.
    if (given && given->errorPx <= margin) return given;

    std::vector<double> focals;
    // The estimate is tried first, pulled into the allowed range, since noise can throw it far
    // off. After it come eleven lenses evenly spaced in angle: for 40 to 80 degrees these are 40,
    // 44, 48 and so on up to 80.
    if (auto f = EstimateFocalLength(corners, intrinsics, width, height)) focals.push_back(std::clamp(*f, shortest, longest));
    for (int i = 0; i <= 10; ++i) focals.push_back(FocalForFov(intrinsics, minFovDeg + (maxFovDeg - minFovDeg) * i / 10));
    std::optional<LensPose> best;
    for (double f : focals) {
        auto fit = SolveWithError(corners, WithFocal(intrinsics, f), width, height);
        if (fit && (!best || fit->errorPx < best->errorPx)) best = LensPose{fit->pose, f, fit->errorPx};
    }
    // Another lens has to beat the given one by more than the margin, so small gains from noise
    // don't make the focal length jump.
    if (given && (!best || given->errorPx <= best->errorPx + margin)) return given;
    return best;
}

namespace {

// A point of the card, `along` its curled axis and `other` along the straight one (metres from
// the middle), on a cylinder of signed curvature `k` (1/m), in the card's OpenCV axes.
cv::Vec3d CurledPoint(double along, double other, double k, bool acrossHeight) {
    // Curling keeps lengths along the surface, so `along` is an arc length and x the angle it
    // spans. A positive curvature lifts both ends towards negative z, out of the face. With along
    // = 0.04 and k = 10, x is 0.4, the point moves in to 0.0389 and lifts by 0.0079.
    double a, lift;
    const double x = k * along;
    if (std::abs(x) < 1e-4) {
        // Series for small angles. The exact form below would divide zero by zero for a flat card,
        // where k is 0.
        a = along * (1 - x * x / 6);
        lift = -0.5 * k * along * along;
    } else {
        a = std::sin(x) / k;
        lift = -(1 - std::cos(x)) / k;
    }
    return acrossHeight ? cv::Vec3d(other, a, lift) : cv::Vec3d(a, other, lift);
}

// The matched points and lens that Minimise works on. card[i] belongs to image[i], so both lists
// must have the same length. The curl axis is fixed during a descent and isn't one of the seven
// parameters.
struct BendProblem {
    std::vector<cv::Point2d> card;   // metres from the card's middle (x right, y down)
    std::vector<cv::Point2d> image;
    CameraIntrinsics k;
    bool acrossHeight = false;

    // Parameters: rotation vector (3), translation (3), curvature.
    bool Project(const cv::Vec<double, 7>& p, double s, double t, cv::Point2d& out) const {
        cv::Matx33d r;
        cv::Rodrigues(cv::Vec3d(p[0], p[1], p[2]), r);
        return ProjectWith(r, p, s, t, out);
    }
    bool ProjectWith(const cv::Matx33d& r, const cv::Vec<double, 7>& p, double s, double t, cv::Point2d& out) const {
        const bool h = acrossHeight;
        cv::Vec3d local = CurledPoint(h ? t : s, h ? s : t, p[6], h);
        cv::Vec3d c = r * local + cv::Vec3d(p[3], p[4], p[5]);
        // Dividing by a zero or negative depth would give a meaningless image point, so such a
        // pose is reported as unusable.
        if (!(c[2] > 1e-4)) return false;
        out = {k.fx * c[0] / c[2] + k.cx, k.fy * c[1] / c[2] + k.cy};
        return true;
    }
    bool Residuals(const cv::Vec<double, 7>& p, cv::Mat& r) const {
        r.create(int(2 * card.size()), 1, CV_64F);
        cv::Matx33d rot;
        // The rotation matrix is the same for all points, so it is built once here rather than per
        // point through Project.
        cv::Rodrigues(cv::Vec3d(p[0], p[1], p[2]), rot);
        for (std::size_t i = 0; i < card.size(); ++i) {
            cv::Point2d q;
            if (!ProjectWith(rot, p, card[i].x, card[i].y, q)) return false;
            r.at<double>(int(2 * i)) = q.x - image[i].x;
            r.at<double>(int(2 * i + 1)) = q.y - image[i].y;
        }
        return true;
    }
};

// Levenberg-Marquardt from `p`; false when it leaves the camera's front.
bool Minimise(const BendProblem& pb, cv::Vec<double, 7>& p, double& sumSq) {
    cv::Mat r;
    // A start that puts a point behind the camera can't be refined, and sumSq is then left unset.
    if (!pb.Residuals(p, r)) return false;
    sumSq = r.dot(r);
    double lambda = 1e-3;
    const int n = r.rows;
    for (int iter = 0; iter < 30; ++iter) {
        cv::Mat j(n, 7, CV_64F);
        for (int c = 0; c < 7; ++c) {
            cv::Vec<double, 7> q = p;
            // Forward-difference steps suited to each unit: radians for rotation, a fraction of
            // the depth for translation, 1/m for curvature. At a depth of 0.4 the translation step
            // is 4e-7; the floor of 0.05 keeps it from vanishing near zero depth.
            const double step = c < 3 ? 1e-6 : c < 6 ? 1e-6 * std::max(0.05, std::abs(p[5])) : 1e-3;
            q[c] += step;
            cv::Mat rq;
            if (!pb.Residuals(q, rq)) return false;
            cv::Mat col = (rq - r) / step;
            col.copyTo(j.col(c));
        }
        cv::Mat jtj = j.t() * j, jtr = j.t() * r;
        bool improved = false;
        for (int tries = 0; tries < 6 && !improved; ++tries) {
            cv::Mat a = jtj.clone();
            // Damping by scaling the diagonal: a small lambda gives nearly a full Gauss-Newton
            // step, a large one a short, careful step. Scaling instead of adding a constant suits
            // parameters of different units.
            for (int d = 0; d < 7; ++d) a.at<double>(d, d) *= 1 + lambda;
            cv::Mat delta;
            if (!cv::solve(a, -jtr, delta, cv::DECOMP_CHOLESKY)) {
                lambda *= 10;
                continue;
            }
            cv::Vec<double, 7> next = p;
            for (int d = 0; d < 7; ++d) next[d] += delta.at<double>(d);
            cv::Mat rn;
            // A step that lands behind the camera or doesn't lower the error is dropped and tried
            // again with ten times the damping; p holds the last accepted step throughout.
            if (pb.Residuals(next, rn) && rn.dot(rn) < sumSq) {
                // Must be taken before sumSq is overwritten. A gain under a millionth of what
                // remains ends the descent.
                const double gain = sumSq - rn.dot(rn);
                p = next;
                r = rn;
                sumSq = rn.dot(rn);
                lambda = std::max(1e-7, lambda / 10);
                improved = true;
                if (gain < 1e-6 * sumSq) return true;
            } else {
                lambda *= 10;
            }
        }
        // Six dampings in a row found nothing better, so p is kept as the result. True therefore
        // means a usable p, not proof that it converged; running out of iterations returns true as
        // well.
        if (!improved) break;
    }
    return true;
}

}  // namespace

std::optional<BentCardFit> FitBentCard(const std::vector<cv::Point2f>& picturePts, const std::vector<cv::Point2f>& imagePts,
                                       cv::Size picture, const CameraIntrinsics& intrinsics, double width, double height,
                                       const BentCardFit* previous) {
    if (!intrinsics.IsValid() || !(width > 0) || !(height > 0) || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    // Twelve pairs give 24 residuals for the seven unknowns.
    if (picturePts.size() != imagePts.size() || picturePts.size() < 12) return std::nullopt;
    BendProblem pb;
    pb.k = intrinsics;
    auto toCard = [&](double u, double v) {
        // Whole pixel coordinates mean pixel centres, hence the half. In a picture 400 wide, u =
        // -0.5 is the left edge at -width / 2 and u = 399.5 the right edge at +width / 2.
        return cv::Point2d(((u + 0.5) / picture.width - 0.5) * width, ((v + 0.5) / picture.height - 0.5) * height);
    };
    std::vector<cv::Point3f> object;
    std::vector<cv::Point2f> image;
    for (std::size_t i = 0; i < picturePts.size(); ++i) {
        cv::Point2d c = toCard(picturePts[i].x, picturePts[i].y);
        if (!std::isfinite(c.x + c.y + imagePts[i].x + imagePts[i].y)) return std::nullopt;
        pb.card.push_back(c);
        pb.image.emplace_back(imagePts[i].x, imagePts[i].y);
        object.emplace_back(float(c.x), float(c.y), 0.f);
        image.push_back(imagePts[i]);
    }
    auto params = [](const cv::Vec3d& r, const cv::Vec3d& t, double k) { return cv::Vec<double, 7>(r[0], r[1], r[2], t[0], t[1], t[2], k); };
    struct Start {
        cv::Vec<double, 7> p;
        bool across;
    };
    auto finish = [&](const cv::Vec<double, 7>& p, bool across, double sumSq) -> std::optional<BentCardFit> {
        // Curvature times the length of the curled side is the angle the whole card spans: 10 per
        // metre over 0.09 m is 0.9 rad, or 51.6 degrees. More than half a turn is refused, and the
        // negated test refuses NaN too.
        const double bendDeg = p[6] * (across ? height : width) * 180.0 / CV_PI;
        if (!(std::abs(bendDeg) <= 180)) return std::nullopt;
        // pb is shared by all descents, so the axis is set again to match p before projecting.
        pb.acrossHeight = across;
        BentCardFit fit;
        // Root mean square distance per point, not per coordinate; the checks on sumSq outside
        // this lambda divide the same way so that the numbers compare.
        fit.rmsPx = std::sqrt(sumSq / double(pb.card.size()));
        // The corners are the picture's outer edges, half a pixel beyond the outermost pixel
        // centres, in the order top left, top right, bottom right, bottom left.
        const double cu[4] = {-0.5, picture.width - 0.5, picture.width - 0.5, -0.5};
        const double cv4[4] = {-0.5, -0.5, picture.height - 0.5, picture.height - 0.5};
        for (int i = 0; i < 4; ++i) {
            cv::Point2d c = toCard(cu[i], cv4[i]), q;
            if (!pb.Project(p, c.x, c.y, q)) return std::nullopt;
            fit.corners[std::size_t(i)] = cv::Point2f(float(q.x), float(q.y));
        }
        cv::Matx33d r;
        fit.rvec = cv::Vec3d(p[0], p[1], p[2]);
        fit.tvec = cv::Vec3d(p[3], p[4], p[5]);
        cv::Rodrigues(fit.rvec, r);
        // The curl is zero at the card's middle, so this pose is that of the flat plane touching
        // the card there.
        fit.pose = CardPoseFromOpenCv(r, fit.tvec);
        fit.bendDeg = bendDeg;
        fit.acrossHeight = across;
        fit.curvature = p[6];
        return fit;
    };
    auto run = [&](const Start& st, cv::Vec<double, 7>& p, double& sumSq) {
        pb.acrossHeight = st.across;
        p = st.p;
        return Minimise(pb, p, sumSq) && std::isfinite(sumSq);
    };
    // The last frame's curl usually still holds: one descent from it.
    if (previous) {
        cv::Vec<double, 7> p;
        double sumSq = 0;
        // Accepted below 1 pixel of error. Otherwise the card has moved too far or curled
        // differently, and the full search below takes over.
        if (run({params(previous->rvec, previous->tvec, previous->curvature), previous->acrossHeight}, p, sumSq) &&
            std::sqrt(sumSq / double(pb.card.size())) < 1.0)
            if (auto fit = finish(p, previous->acrossHeight, sumSq)) return fit;
    }
    // Otherwise from both poses of the flat card (a plane seen at a slant has two), flat and
    // curled both ways, about either axis: a single start can settle in the wrong way of curling.
    std::vector<cv::Mat> rvecs, tvecs;
    try {
        cv::solvePnPGeneric(object, image, cv::Mat(intrinsics.Matrix()), cv::noArray(), rvecs, tvecs, false, cv::SOLVEPNP_IPPE);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    std::optional<BentCardFit> best;
    for (std::size_t s = 0; s < rvecs.size(); ++s) {
        cv::Vec3d r(rvecs[s].at<double>(0), rvecs[s].at<double>(1), rvecs[s].at<double>(2));
        cv::Vec3d t(tvecs[s].at<double>(0), tvecs[s].at<double>(1), tvecs[s].at<double>(2));
        if (!(t[2] > 0)) continue;
        for (bool across : {false, true})
            for (double startDeg : {0.0, 60.0, -60.0, 120.0, -120.0}) {
                // Up to 20 descents: two poses, two axes, five curls. The starting curvature is
                // the angle divided by the curled length, the reverse of what `finish` computes:
                // 60 degrees over 0.09 m is 11.6 per metre.
                cv::Vec<double, 7> p;
                double sumSq = 0;
                if (!run({params(r, t, startDeg * CV_PI / 180.0 / (across ? height : width)), across}, p, sumSq)) continue;
                if (best && std::sqrt(sumSq / double(pb.card.size())) >= best->rmsPx) continue;
                // `finish` can still refuse a fit with a lower error, so `best` is replaced only
                // once it has succeeded.
                if (auto fit = finish(p, across, sumSq)) best = fit;
            }
    }
    return best;
}

// Takes a picture pixel through the fitted curl to the image. Picture size, lens and card size
// must be those the fit was made with, since the fit doesn't store them. On false, `out` is left
// untouched.
bool ProjectOnCurl(const BentCardFit& fit, cv::Point2f p, cv::Size picture, const CameraIntrinsics& intrinsics, double width,
                   double height, cv::Point2f& out) {
    if (picture.width <= 0 || picture.height <= 0) return false;
    BendProblem pb;
    pb.k = intrinsics;
    pb.acrossHeight = fit.acrossHeight;
    const cv::Vec<double, 7> params(fit.rvec[0], fit.rvec[1], fit.rvec[2], fit.tvec[0], fit.tvec[1], fit.tvec[2], fit.curvature);
    cv::Point2d q;
    // Has to stay the same mapping as `toCard` in FitBentCard, or points would shift against the
    // fitted corners.
    if (!pb.Project(params, ((p.x + 0.5) / picture.width - 0.5) * width, ((p.y + 0.5) / picture.height - 0.5) * height, q)) return false;
    out = cv::Point2f(float(q.x), float(q.y));
    return true;
}

// Angle between the face normal and the line of sight to the card's middle, not the camera's axis:
// 0 when looked at squarely, 90 when edge-on.
double CardTiltDeg(const CardPose& pose) {
    // The card's +Y (face normal) turned by the pose's quaternion.
    const double x = pose.rotation[0], y = pose.rotation[1], z = pose.rotation[2], w = pose.rotation[3];
    const cv::Vec3d n(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
    cv::Vec3d sight(pose.position[0], pose.position[1], pose.position[2]);
    double len = cv::norm(sight) * cv::norm(n);
    if (!(len > 0)) return 0;
    // The absolute value treats front and back alike. Rounding can push the ratio just above 1,
    // where acos would give NaN, hence the min.
    double c = std::min(1.0, std::abs(n.dot(sight)) / len);
    return std::acos(c) * 180.0 / CV_PI;
}

}  // namespace platform
