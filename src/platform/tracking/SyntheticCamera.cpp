/*
 * Draws picture cards as a simulated camera sees them and records where each card truly lies. A
 * scenario gives every card a list of key poses; SetScenario derives the backdrop and three sets
 * of intrinsics from it, and Read interpolates the keys, draws the cards in list order and then
 * applies light, optics, sensor and compression effects to the whole frame. Geometry is worked out
 * at the rendered size, and only the finished frame and its corner points are moved to the
 * delivered size. Random and ForCondition build scenarios from seeds, and each frame seeds its own
 * generator, so a frame does not depend on those drawn before it.
 */
#include "platform/tracking/SyntheticCamera.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace platform {
namespace {

constexpr double kDeg = CV_PI / 180.0;

// A plain cluttered desk for when no desk pictures are installed.
cv::Mat ProceduralDesk(cv::Size size, std::uint32_t seed) {
    // The seed alone starts the generator, so SetScenario gets the same desk again for the same
    // background number and size.
    cv::RNG rng(0xD35Cu + seed);
    cv::Mat img(size, CV_8UC3, cv::Scalar(90, 120, 150));
    for (int i = 0; i < 160; ++i) {
        cv::Scalar c(rng.uniform(20, 240), rng.uniform(20, 240), rng.uniform(20, 240));
        cv::Point p(rng.uniform(0, size.width), rng.uniform(0, size.height));
        // Shapes grow with the frame: at 640 wide, r runs from 4 to 63, as the upper bound is
        // excluded.
        int r = rng.uniform(4, size.width / 10);
        switch (i % 3) {
            case 0: cv::rectangle(img, cv::Rect(p, cv::Size(r, r * 2 / 3)), c, cv::FILLED); break;
            case 1: cv::circle(img, p, r / 2, c, cv::FILLED, cv::LINE_AA); break;
            default:
                cv::line(img, p, p + cv::Point(rng.uniform(-r, r), rng.uniform(-r, r)), c, rng.uniform(1, 5), cv::LINE_AA);
        }
    }
    cv::GaussianBlur(img, img, {3, 3}, 0.8);
    return img;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// The vector's direction is the axis of rotation and its length the angle in radians, so a zero
// vector gives the identity.
cv::Matx33d Rodrigues(const cv::Vec3d& v) {
    cv::Matx33d r;
    cv::Rodrigues(v, r);
    return r;
}

double QuadArea(const std::vector<cv::Point2f>& q) { return std::abs(cv::contourArea(q)); }

// The lens the scenario is rendered with, at its rendered size.
CameraIntrinsics TrueIntrinsics(const SyntheticScenario& s) {
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(s.size.width, s.size.height, s.fieldOfViewDeg);
    // The offset is a share of the frame, not pixels: 0.04 at 640 wide moves the principal point
    // by 25.6 pixels.
    k.cx += s.principalOffset.x * s.size.width;
    k.cy += s.principalOffset.y * s.size.height;
    return k;
}

// Scale of the delivered frame over the rendered one (1 without scaling up).
double OutputScale(const SyntheticScenario& s) {
    // Only the widths decide the scale, and callers apply it to both axes, so upscaleTo has to
    // keep the aspect ratio of size. Rendering 320x240 and delivering 640x480 gives 2.
    if (s.upscaleTo.width <= 0 || s.upscaleTo.height <= 0 || s.size.width <= 0) return 1.0;
    return double(s.upscaleTo.width) / s.size.width;
}

// Pixel centres lie at whole numbers, so the image's edge is at -0.5 and must stay there. At scale
// 2 pixel 0 goes to 0.5, the middle of the two pixels that replace it; a plain multiplication
// would leave the corners half a pixel off the resized frame.
cv::Point2f ScalePoint(cv::Point2f p, double scale) {
    return cv::Point2f(float((p.x + 0.5) * scale - 0.5), float((p.y + 0.5) * scale - 0.5));
}

// Quantisation tables of the JPEG standard (its Annex K), in row order.
constexpr int kLumaTable[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kChromaTable[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// One plane through 8x8 DCT blocks quantised with `table` scaled for `quality` (as the common
// encoders scale it); the entropy coding that follows is lossless and left out.
void QuantisePlane(cv::Mat& plane, const int* table, int quality) {
    // Quality 50 gives 100 percent and leaves the table as it is, 25 doubles the steps, and 100
    // gives 0, where the clamp below lifts each step to 1. Quality must be above zero here;
    // SimulateJpeg sees to that.
    double scale = quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality;
    cv::Mat q(8, 8, CV_32F);
    for (int i = 0; i < 64; ++i) q.at<float>(i / 8, i % 8) = float(std::clamp(std::floor((table[i] * scale + 50) / 100), 1.0, 255.0));
    cv::Mat padded;
    // Blocks must be whole, so the right and bottom are filled up by repeating the edge: 30 rows
    // get 2 more, 240 get none. Repeating the edge avoids a false step that would ring back into
    // the picture.
    cv::copyMakeBorder(plane, padded, 0, (8 - plane.rows % 8) % 8, 0, (8 - plane.cols % 8) % 8, cv::BORDER_REPLICATE);
    cv::Mat f;
    // Centring the values on zero before the transform is what the standard's tables expect; the
    // last conversion adds the 128 back.
    padded.convertTo(f, CV_32F, 1.0, -128.0);
    cv::Mat block(8, 8, CV_32F), coeff(8, 8, CV_32F);
    for (int y = 0; y < f.rows; y += 8)
        for (int x = 0; x < f.cols; x += 8) {
            cv::Mat view = f(cv::Rect(x, y, 8, 8));
            // cv::dct is orthonormal, which for 8x8 blocks is the scaling JPEG uses, so the table
            // steps apply to its coefficients directly.
            cv::dct(view, coeff);
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    float step = q.at<float>(i, j);
                    // This rounding is where detail is lost: with a step of 16 a coefficient of 7
                    // becomes 0 and one of 9 becomes 16.
                    coeff.at<float>(i, j) = std::round(coeff.at<float>(i, j) / step) * step;
                }
            cv::idct(coeff, block);
            // The view shares its pixels with f, so this writes the block back in place.
            block.copyTo(view);
        }
    // Cuts the padding off again and clips to 0..255, since the quantised block can overshoot.
    f(cv::Rect(0, 0, plane.cols, plane.rows)).convertTo(plane, CV_8U, 1.0, 128.0);
}

// A colour frame as a JPEG encoder at `quality` leaves it: luma and half-size chroma quantised.
void SimulateJpeg(cv::Mat& bgr, int quality) {
    // Keeps zero out of the division in QuantisePlane and negative values out of its scale.
    quality = std::clamp(quality, 1, 100);
    cv::Mat ycc;
    cv::cvtColor(bgr, ycc, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> planes;
    cv::split(ycc, planes);
    QuantisePlane(planes[0], kLumaTable, quality);
    // OpenCV orders the planes Y, Cr, Cb; both chroma planes use the same table, so their order
    // does not matter here.
    for (int c = 1; c < 3; ++c) {
        cv::Mat half;
        // Rounding up keeps the last column or row of an odd size: 641 pixels become 321.
        cv::resize(planes[std::size_t(c)], half, cv::Size((bgr.cols + 1) / 2, (bgr.rows + 1) / 2), 0, 0, cv::INTER_AREA);
        QuantisePlane(half, kChromaTable, quality);
        cv::resize(half, planes[std::size_t(c)], bgr.size(), 0, 0, cv::INTER_LINEAR);
    }
    cv::merge(planes, ycc);
    cv::cvtColor(ycc, bgr, cv::COLOR_YCrCb2BGR);
}

// The side is odd, so the kernel has a centre pixel and the blur does not shift the image: a
// radius of 2.4 gives 7x7.
cv::Mat DiscKernel(double radius) {
    int half = int(std::ceil(radius));
    cv::Mat k = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_32F);
    // Centre and radius are fixed point with 4 fractional bits, which keeps fractions of a pixel:
    // a radius of 1.5 is passed as 24.
    cv::circle(k, cv::Point(half * 16, half * 16), int(std::lround(radius * 16)), cv::Scalar(1), cv::FILLED, cv::LINE_AA, 4);
    // Weights that sum to 1 leave the brightness unchanged.
    k /= std::max(1e-6, cv::sum(k)[0]);
    return k;
}

// The sensor in dim light: shot noise of the electrons collected, read noise, then the gain.
void LowLight(cv::Mat& canvas, const SyntheticEffects& fx, cv::RNG& rng) {
    // The lower limit keeps 1 / level finite below.
    double level = std::clamp(fx.lightLevel, 1e-3, 1.0);
    double well = std::max(1.0, fx.fullWellElectrons);
    cv::Mat electrons;
    // From here on the values are mean electron counts: white in full light fills the well, and at
    // level 0.1 it reaches a tenth of it.
    canvas.convertTo(electrons, CV_32FC3, well * level / 255.0);
    cv::Mat sd;
    // Shot noise has a variance equal to the count, and read noise adds its own square, so dark
    // pixels are relatively noisier. This must be taken from the mean counts, before any noise is
    // added to them.
    cv::sqrt(electrons + cv::Scalar::all(fx.readNoiseElectrons * fx.readNoiseElectrons), sd);
    cv::Mat noise(canvas.size(), CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 1);
    electrons += noise.mul(sd);
    // The gain makes up for the missing light only as far as maxGain allows. With a level of 0.05
    // and a cap of 8, white comes out at 0.05 * 8 * 255 = 102, so very dim scenes stay dark as
    // well as noisy.
    double gain = std::min(1.0 / level, std::max(1.0, fx.maxGain));
    electrons.convertTo(canvas, CV_8UC3, 255.0 * gain / well);
}

// Printing: gamma and gains per channel by table, then saturation against the grey.
void ApplyInk(cv::Mat& layer, const SyntheticInk& ink) {
    // An ink that changes nothing skips the table and its rounding.
    if (ink.gamma == 1 && ink.gains == cv::Vec3d(1, 1, 1) && ink.saturation == 1) return;
    cv::Mat lut(1, 256, CV_8UC3);
    // A gamma above 1 darkens the middle tones and leaves the ends alone: with gamma 2 and gain 1,
    // 128 becomes 64. The floor of 0.05 keeps a zero or negative gamma from blowing up at black.
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c)
            lut.at<cv::Vec3b>(0, v)[c] = cv::saturate_cast<std::uint8_t>(255.0 * ink.gains[c] * std::pow(v / 255.0, std::max(0.05, ink.gamma)));
    cv::LUT(layer, lut, layer);
    if (ink.saturation != 1) {
        cv::Mat grey, grey3;
        cv::cvtColor(layer, grey, cv::COLOR_BGR2GRAY);
        cv::cvtColor(grey, grey3, cv::COLOR_GRAY2BGR);
        // The two weights sum to 1, so a grey pixel keeps its value; 0 would give a grey print,
        // and values above 1 push colours away from grey until they clip.
        cv::addWeighted(layer, ink.saturation, grey3, 1.0 - ink.saturation, 0, layer);
    }
}

}  // namespace

// ParseSyntheticCondition compares against these same strings, so a new condition needs a case
// here before it can be parsed by a name of its own.
const char* SyntheticConditionName(SyntheticCondition condition) {
    switch (condition) {
        case SyntheticCondition::Plain: return "plain";
        case SyntheticCondition::Lens: return "lens";
        case SyntheticCondition::Glare: return "glare";
        case SyntheticCondition::Bent: return "bent";
        case SyntheticCondition::Jpeg: return "jpeg";
        case SyntheticCondition::Defocus: return "defocus";
        case SyntheticCondition::Colour: return "colour";
        case SyntheticCondition::LowLight: return "low_light";
        case SyntheticCondition::RollingShutter: return "rolling_shutter";
        case SyntheticCondition::Webcam: return "webcam";
    }
    return "?";
}

// Walks the numeric values from 0 up to the count, so the enumerators have to be contiguous from
// 0. An unknown name returns false and leaves condition untouched.
bool ParseSyntheticCondition(const std::string& name, SyntheticCondition& condition) {
    for (int i = 0; i < kSyntheticConditionCount; ++i)
        if (name == SyntheticConditionName(SyntheticCondition(i))) {
            condition = SyntheticCondition(i);
            return true;
        }
    return false;
}

// Fills two independent lanes with one card after another, each entering, moving through a few
// poses and leaving again. Without pictures the scenario has its effects and background but no
// cards.
SyntheticScenario SyntheticScenario::Random(std::uint32_t seed, int pictures, int frames, cv::Size size) {
    SyntheticScenario s;
    s.size = size;
    s.frames = frames;
    s.seed = seed;
    s.background = int(seed);
    // The product wraps in 32 bits and spreads neighbouring seeds far apart, so seeds 1 and 2 do
    // not start from nearly the same state.
    cv::RNG rng(0x5EEDu + seed * 2654435761u);
    s.effects.noiseSigma = 2.5;
    s.effects.lightAmplitude = 0.1;
    s.effects.lightGradient = 0.15;
    if (pictures <= 0) return s;

    // Two lanes, the left and the right half of the frame, so that cards seldom slide over each
    // other (as cards lying on a table); each card enters from its lane's side, top or bottom.
    for (int lane = 0; lane < 2; ++lane) {
        int t = 10 + lane * 70;
        const double centre = lane == 0 ? 0.29 : 0.71;
        // A card starts only while more than 60 frames are left, but it may run past the end. With
        // 70 frames or fewer no card is made at all, as the first lane begins at frame 10.
        while (t < frames - 60) {
            SyntheticCard card;
            card.picture = rng.uniform(0, pictures);
            card.occluderSide = rng.uniform(0, 4);
            int duration = rng.uniform(90, 240);
            // A pose inside the frame, within 6 percent of the frame width of the lane's centre.
            // About one pose in five is partly covered, by 5 to 30 percent.
            auto inner = [&](int frame) {
                SyntheticKey k;
                k.frame = frame;
                k.x = centre + rng.uniform(-0.06, 0.06);
                k.y = rng.uniform(0.35, 0.65);
                k.coverage = rng.uniform(0.05, 0.22);
                k.tiltDeg = rng.uniform(0.0, 55.0);
                k.tiltAxisDeg = rng.uniform(0.0, 180.0);
                k.rollDeg = rng.uniform(-180.0, 180.0);
                k.occlusion = rng.uniform(0.0, 1.0) < 0.2 ? rng.uniform(0.05, 0.3) : 0.0;
                return k;
            };
            // The neighbouring pose pushed out of view on the lane's own side, the top or the
            // bottom. Size, tilt and roll are kept, so the card slides in or out without turning.
            auto outside = [&](int frame, const SyntheticKey& near) {
                SyntheticKey k = near;
                k.frame = frame;
                int side = rng.uniform(0, 3);
                if (side == 0) k.x = lane == 0 ? -0.45 : 1.45;
                if (side == 1) k.y = -0.6;
                if (side == 2) k.y = 1.6;
                k.occlusion = 0;
                return k;
            };
            SyntheticKey first = inner(t + 25);
            card.keys.push_back(outside(t, first));
            card.keys.push_back(first);
            int stops = rng.uniform(1, 4);
            // Spreads the stops evenly and leaves 25 frames at each end for entering and leaving.
            // For t = 10, a duration of 150 and 2 stops the keys fall at 10, 35, 85, 135 and 160.
            for (int i = 1; i <= stops; ++i) card.keys.push_back(inner(t + 25 + (duration - 50) * i / stops));
            card.keys.push_back(outside(t + duration, card.keys.back()));
            s.cards.push_back(card);
            // The next card of the lane starts at least 20 frames after this one has left, so
            // cards in one lane do not overlap in time.
            t += duration + rng.uniform(20, 120);
        }
    }
    return s;
}

// Builds a pyramid of halved copies for each picture, from which RenderCard picks a level near the
// size on screen. The backgrounds must be stored before SetScenario runs, because it chooses one
// of them.
SyntheticCamera::SyntheticCamera(std::vector<cv::Mat> pictures, std::vector<cv::Mat> backgrounds, SyntheticScenario scenario)
    : scenario_(std::move(scenario)) {
    for (auto& p : pictures) {
        Picture pic;
        cv::Mat level = p;
        if (level.channels() == 1) cv::cvtColor(level, level, cv::COLOR_GRAY2BGR);
        pic.levels.push_back(level);
        // Halves until one side is 32 or less, rounding up. A 640x900 picture gets 320x450,
        // 160x225, 80x113, 40x57 and 20x29.
        while (level.rows > 32 && level.cols > 32) {
            cv::Mat next;
            cv::resize(level, next, cv::Size((level.cols + 1) / 2, (level.rows + 1) / 2), 0, 0, cv::INTER_AREA);
            pic.levels.push_back(next);
            level = next;
        }
        pictures_.push_back(std::move(pic));
    }
    backgrounds_ = std::move(backgrounds);
    SetScenario(scenario_);
}

// Replaces the scenario, starts again at frame 0 and recomputes whatever is derived from it.
// Rendering reads these derived members, so a changed scenario has to come in through here.
void SyntheticCamera::SetScenario(SyntheticScenario scenario) {
    scenario_ = std::move(scenario);
    next_ = 0;
    cv::Mat bg;
    // Any number selects a background, wrapping around the list; the same number seeds the
    // procedural desk when there is none to use.
    if (!backgrounds_.empty()) bg = backgrounds_[std::size_t(std::abs(scenario_.background)) % backgrounds_.size()];
    if (bg.empty()) bg = ProceduralDesk(scenario_.size, std::uint32_t(scenario_.background));
    if (bg.channels() == 1) cv::cvtColor(bg, bg, cv::COLOR_GRAY2BGR);
    // Fill the frame, keeping the desk's aspect, centred.
    double scale = std::max(double(scenario_.size.width) / bg.cols, double(scenario_.size.height) / bg.rows);
    cv::Mat scaled;
    // Rounding up makes the scaled desk at least as large as the frame on both axes, so the crop
    // below always fits. A 1000x1000 desk for 640x480 becomes 640x640, cropped from row 80.
    cv::resize(bg, scaled, cv::Size(int(std::ceil(bg.cols * scale)), int(std::ceil(bg.rows * scale))), 0, 0, cv::INTER_AREA);
    cv::Rect crop((scaled.cols - scenario_.size.width) / 2, (scaled.rows - scenario_.size.height) / 2, scenario_.size.width,
                  scenario_.size.height);
    // The copy lets the larger scaled image be freed.
    background_ = scaled(crop).clone();
    // Three lenses are kept apart: intrinsics_ is used for drawing, outputIntrinsics_ is the same
    // lens at the delivered size, and reported_ is what the frame claims.
    intrinsics_ = TrueIntrinsics(scenario_);
    outputIntrinsics_ = intrinsics_;
    double out = OutputScale(scenario_);
    if (out != 1.0) {
        outputIntrinsics_.fx *= out;
        outputIntrinsics_.fy *= out;
        // The same half-pixel shift as in ScalePoint, so that projecting with these intrinsics
        // agrees with the scaled truth corners.
        outputIntrinsics_.cx = (intrinsics_.cx + 0.5) * out - 0.5;
        outputIntrinsics_.cy = (intrinsics_.cy + 0.5) * out - 0.5;
        outputIntrinsics_.width = scenario_.upscaleTo.width;
        outputIntrinsics_.height = scenario_.upscaleTo.height;
    }
    // A positive reported field of view replaces the true lens in what the frame carries, so a
    // consumer can be tested with wrong intrinsics; otherwise it is given the true ones.
    reported_ = scenario_.reportedFieldOfViewDeg > 0
                    ? CameraIntrinsics::FromFieldOfView(outputIntrinsics_.width, outputIntrinsics_.height, scenario_.reportedFieldOfViewDeg)
                    : outputIntrinsics_;
}

// An index out of range gives an empty size rather than an error.
cv::Size SyntheticCamera::PictureSize(int picture) const {
    if (picture < 0 || picture >= int(pictures_.size())) return {};
    return pictures_[std::size_t(picture)].levels[0].size();
}

// Returns false once a scenario that does not loop has run out of frames, leaving frame and truth_
// as they were. Otherwise truth_ describes the frame just delivered.
bool SyntheticCamera::Read(CameraFrame& frame) {
    if (!scenario_.loop && next_ >= scenario_.frames) return false;
    int index = int(scenario_.loop && scenario_.frames > 0 ? next_ % scenario_.frames : next_);
    Render(index, frame, truth_);
    // Render has set the index within the scenario; this replaces it with the running count so
    // that time keeps advancing over a loop. With 100 looping frames the 101st read shows frame 0
    // but carries index 100.
    frame.index = next_;
    frame.timestamp = double(next_) / scenario_.framesPerSecond;
    ++next_;
    return true;
}

// Gives a card's pose at a frame, or false when it is not in the scene, leaving key untouched.
// Keys must be sorted by frame. A single key holds from its frame onwards for good; with several,
// the card is gone after the last.
bool SyntheticCamera::PoseAt(const SyntheticCard& card, int frame, SyntheticKey& key) const {
    const auto& keys = card.keys;
    if (keys.empty() || frame < keys.front().frame) return false;
    if (keys.size() == 1) {
        key = keys.front();
        return true;
    }
    if (frame > keys.back().frame) return false;
    // Finds the segment whose end is the first key at or after the frame. A frame exactly on a
    // later key ends its segment with t = 1.
    std::size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame < frame) ++i;
    const SyntheticKey& a = keys[i];
    const SyntheticKey& b = keys[std::min(i + 1, keys.size() - 1)];
    // Two keys on the same frame give t = 0 instead of a division by zero.
    double t = b.frame > a.frame ? double(frame - a.frame) / (b.frame - a.frame) : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    key.frame = frame;
    key.x = Lerp(a.x, b.x, t);
    key.y = Lerp(a.y, b.y, t);
    // Coverage is an area that changes by ratio, so it is interpolated in logarithms: halfway from
    // 0.04 to 0.16 is 0.08, not 0.10. The floor keeps the logarithm finite.
    key.coverage = std::exp(Lerp(std::log(std::max(a.coverage, 1e-4)), std::log(std::max(b.coverage, 1e-4)), t));
    key.tiltDeg = Lerp(a.tiltDeg, b.tiltDeg, t);
    key.tiltAxisDeg = Lerp(a.tiltAxisDeg, b.tiltAxisDeg, t);
    // Angles are interpolated as plain numbers, without wrapping: from 170 to -170 the card turns
    // 340 degrees through zero. Keys meant to turn the short way must go beyond 180, as
    // ForCondition's do.
    key.rollDeg = Lerp(a.rollDeg, b.rollDeg, t);
    key.occlusion = Lerp(a.occlusion, b.occlusion, t);
    return true;
}

namespace {

// Where a key puts a flat card. Corners run from the picture's top left to top right, bottom right
// and bottom left, in rendered pixels. The other fields may be used only when valid is set.
struct Placement {
    bool valid = false;
    cv::Matx33d rotation;
    cv::Vec3d position;
    std::array<cv::Point2f, 4> corners;
    cv::Matx33d pictureToImage;  // picture pixel coordinates (level 0) to image pixels (of the flat card)
};

// Turns a key, given in shares of the frame, into a pose in camera space, and projects the corners
// with the given lens.
Placement Place(const SyntheticKey& key, cv::Size pictureSize, double cardWidth, const CameraIntrinsics& k) {
    Placement p;
    double w = cardWidth, h = cardWidth * pictureSize.height / pictureSize.width;
    // The limit of 85 degrees keeps the cosine, and so the distance below, above zero.
    double tilt = std::clamp(key.tiltDeg, 0.0, 85.0) * kDeg;
    double area = std::max(key.coverage, 1e-4) * k.width * k.height;
    // Solves the distance from the wanted area, since a card of w by h covers about fx² * w * h *
    // cos(tilt) / z² pixels. A 0.063 by 0.088 m card facing the camera at 10 percent of 640x480
    // with fx 600 lands at about 0.255 m. Perspective is ignored, so the real coverage differs
    // slightly and RenderCard measures it.
    double z = k.fx * std::sqrt(w * h * std::cos(tilt) / area);
    double u = key.x * k.width, v = key.y * k.height;
    // Casts the wanted centre pixel back to depth z, so the card's centre projects exactly there.
    p.position = cv::Vec3d((u - k.cx) / k.fx * z, (v - k.cy) / k.fy * z, z);
    cv::Matx33d roll = Rodrigues(cv::Vec3d(0, 0, key.rollDeg * kDeg));
    // The tilt axis lies in the card's plane and turns with the roll, so its angle is measured on
    // the picture, not on the screen.
    cv::Vec3d axis = roll * cv::Vec3d(std::cos(key.tiltAxisDeg * kDeg), std::sin(key.tiltAxisDeg * kDeg), 0);
    p.rotation = Rodrigues(axis * tilt) * roll;
    const cv::Vec3d local[4] = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    for (int i = 0; i < 4; ++i) {
        cv::Vec3d c = p.rotation * local[i] + p.position;
        // A corner at or behind the camera has no usable projection, so the whole placement is
        // left invalid.
        if (c[2] < 1e-3) return p;
        p.corners[i] = cv::Point2f(float(k.fx * c[0] / c[2] + k.cx), float(k.fy * c[1] / c[2] + k.cy));
    }
    const float pw = float(pictureSize.width), ph = float(pictureSize.height);
    // The picture's outer edges are half a pixel beyond the centres of its first and last pixels;
    // using 0 and the width instead would shift the print against the outline.
    std::vector<cv::Point2f> src = {{-0.5f, -0.5f}, {pw - 0.5f, -0.5f}, {pw - 0.5f, ph - 0.5f}, {-0.5f, ph - 0.5f}};
    std::vector<cv::Point2f> dst(p.corners.begin(), p.corners.end());
    p.pictureToImage = cv::Matx33d(cv::getPerspectiveTransform(src, dst));
    p.valid = true;
    return p;
}

cv::Point2f Apply(const cv::Matx33d& h, cv::Point2d p) {
    cv::Vec3d r = h * cv::Vec3d(p.x, p.y, 1);
    return cv::Point2f(float(r[0] / r[2]), float(r[1] / r[2]));
}

// The card's surface: picture pixel (u, v) of level 0 in camera space, bent or flat.
struct Surface {
    Placement place;
    double width = 0, height = 0;   // metres
    cv::Size picture;
    double bendRad = 0;
    bool acrossHeight = false;

    // Maps a picture pixel to metres on the card and, when bent, wraps it round a cylinder. The
    // arc keeps the card's length, so a 90 degree bend of a 0.063 m width has a radius of about
    // 0.040 m. The middle line stays in the flat plane, and a positive bend lifts the two edges
    // about 0.012 m towards the camera before the card is rotated.
    cv::Vec3d Point(double u, double v) const {
        double s = ((u + 0.5) / picture.width - 0.5) * width;
        double t = ((v + 0.5) / picture.height - 0.5) * height;
        cv::Vec3d local(s, t, 0);
        // Below this the radius would grow without bound, so the card counts as flat.
        if (std::abs(bendRad) > 1e-6) {
            double along = acrossHeight ? t : s;
            double radius = (acrossHeight ? height : width) / std::abs(bendRad);
            double phi = along / radius;
            double lift = -(bendRad > 0 ? 1.0 : -1.0) * radius * (1 - std::cos(phi));
            if (acrossHeight) local = cv::Vec3d(s, radius * std::sin(phi), lift);
            else local = cv::Vec3d(radius * std::sin(phi), t, lift);
        }
        return place.rotation * local + place.position;
    }
    bool Image(double u, double v, const CameraIntrinsics& k, cv::Point2f& out) const {
        cv::Vec3d c = Point(u, v);
        if (c[2] < 1e-3) return false;
        out = cv::Point2f(float(k.fx * c[0] / c[2] + k.cx), float(k.fy * c[1] / c[2] + k.cy));
        return true;
    }
};

// Used both for the strips of a bent card and for the samples along each edge of its outline, so
// the two follow the same curve. At 90 degrees each strip turns by less than 2.
constexpr int kBendStrips = 48;

// Where each row's pixels come from under a rolling shutter: a row read at `share` of the
// readout after the middle row shows the card `share` of its motion later.
cv::Point2f Sheared(cv::Point2f p, cv::Point2f skew, int rows) {
    if (rows <= 0) return p;
    // Solves for the row where a point ends up, since the shift depends on that row itself: y' = y
    // + skew.y * (y' / rows - 0.5). With a sideways skew of 10, points in the top row move 5
    // pixels left, those at the bottom 5 right, and the middle row stays.
    double denom = 1.0 - skew.y / rows;
    // Near zero the card moves down almost as fast as the rows are read and the equation has no
    // sensible solution, so the point is left alone.
    if (std::abs(denom) < 0.2) return p;
    double y = (p.y - skew.y * 0.5) / denom;
    double x = p.x + skew.x * (y / rows - 0.5);
    return cv::Point2f(float(x), float(y));
}

// Draws a bent card into `layer` (the size of `roi`): the card in thin strips, each flat, farthest
// first; a strip seen from behind shows the card's white back.
void RenderBent(const Surface& surface, const CameraIntrinsics& k, const cv::Mat& src, const cv::Matx33d& pictureToLevel,
                const cv::Rect& roi, cv::Mat& layer) {
    const bool across = surface.acrossHeight;
    const double pw = surface.picture.width, ph = surface.picture.height;
    struct Strip {
        std::vector<cv::Point2f> image, picture;
        double depth = 0;
        bool back = false;
    };
    std::vector<Strip> strips;
    for (int i = 0; i < kBendStrips; ++i) {
        double a = double(i) / kBendStrips, b = double(i + 1) / kBendStrips;
        Strip st;
        if (across) st.picture = {{-0.5f, float(a * ph - 0.5)}, {float(pw - 0.5), float(a * ph - 0.5)}, {float(pw - 0.5), float(b * ph - 0.5)}, {-0.5f, float(b * ph - 0.5)}};
        else st.picture = {{float(a * pw - 0.5), -0.5f}, {float(b * pw - 0.5), -0.5f}, {float(b * pw - 0.5), float(ph - 0.5)}, {float(a * pw - 0.5), float(ph - 0.5)}};
        bool ok = true;
        for (const auto& q : st.picture) {
            cv::Point2f img;
            // A strip with a corner at or behind the camera is left out as a whole, while the
            // others are still drawn.
            ok = ok && surface.Image(q.x, q.y, k, img);
            st.image.push_back(img - cv::Point2f(float(roi.x), float(roi.y)));
            st.depth += surface.Point(q.x, q.y)[2] / 4;
        }
        if (!ok) continue;
        // The picture corners give a positive signed area when seen from the front; a negative one
        // means the winding flipped and the strip faces away.
        st.back = cv::contourArea(st.image, true) < 0;
        strips.push_back(std::move(st));
    }
    // Later strips overwrite the maps of earlier ones, so the nearest one wins wherever a curled
    // card overlaps itself.
    std::stable_sort(strips.begin(), strips.end(), [](const Strip& x, const Strip& y) { return x.depth > y.depth; });

    // For each pixel the maps hold the place in the source picture it comes from, so the picture
    // is sampled only once at the end. Pixels no strip touches keep a far outside position and
    // take the colour of the picture's corner; the outline mask of RenderCard decides what is
    // shown.
    cv::Mat mapX(roi.size(), CV_32F, cv::Scalar(-1e4)), mapY(roi.size(), CV_32F, cv::Scalar(-1e4));
    cv::Mat back(roi.size(), CV_8U, cv::Scalar(0));
    for (const auto& st : strips) {
        cv::Rect r = cv::boundingRect(st.image) & cv::Rect(0, 0, roi.width, roi.height);
        if (r.area() <= 0) continue;
        cv::Mat inside(r.size(), CV_8U, cv::Scalar(0));
        std::vector<cv::Point> poly;
        for (const auto& q : st.image) poly.emplace_back(int(std::lround((q.x - r.x) * 16)), int(std::lround((q.y - r.y) * 16)));
        cv::fillConvexPoly(inside, poly, cv::Scalar(255), cv::LINE_8, 4);
        cv::polylines(inside, poly, true, cv::Scalar(255), 1, cv::LINE_8, 4);  // no gaps between strips
        // Goes backwards, from a pixel of the layer to the picture and on to the chosen pyramid
        // level, as cv::remap needs.
        cv::Matx33d h = pictureToLevel * cv::Matx33d(cv::getPerspectiveTransform(st.image, st.picture));
        for (int y = 0; y < r.height; ++y) {
            const std::uint8_t* in = inside.ptr<std::uint8_t>(y);
            float* mx = mapX.ptr<float>(r.y + y);
            float* my = mapY.ptr<float>(r.y + y);
            std::uint8_t* bk = back.ptr<std::uint8_t>(r.y + y);
            for (int x = 0; x < r.width; ++x) {
                if (!in[x]) continue;
                cv::Point2f p = Apply(h, cv::Point2d(x + r.x, y + r.y));
                mx[r.x + x] = p.x;
                my[r.x + x] = p.y;
                bk[r.x + x] = st.back ? 255 : 0;
            }
        }
    }
    cv::remap(src, layer, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    layer.setTo(cv::Scalar(235, 238, 240), back);
}

}  // namespace

// Gives the corners a flat, still card would have in the delivered frame; bend and rolling shutter
// are not applied. Returns false without touching corners when the key cannot be placed.
bool SyntheticCamera::Project(const SyntheticKey& key, cv::Size pictureSize, std::array<cv::Point2f, 4>& corners) const {
    Placement p = Place(key, pictureSize, scenario_.cardWidthMetres, intrinsics_);
    if (!p.valid) return false;
    double scale = OutputScale(scenario_);
    for (int i = 0; i < 4; ++i) corners[i] = ScalePoint(p.corners[i], scale);
    return true;
}

// Draws one card: it places the surface, records the truth, builds the card as a separate layer
// with a soft mask, puts print, glare, shutter and motion blur on that layer, and blends it into
// the canvas. A bad picture index or a pose that cannot be placed returns early and leaves truth
// as Render reset it.
void SyntheticCamera::RenderCard(cv::Mat& canvas, const SyntheticCard& card, const SyntheticKey& key,
                                 const SyntheticKey& previous, bool moving, SyntheticTruth& truth, cv::RNG& rng) const {
    if (card.picture < 0 || card.picture >= int(pictures_.size())) return;
    const Picture& pic = pictures_[std::size_t(card.picture)];
    cv::Size size0 = pic.levels[0].size();
    Surface surface;
    surface.place = Place(key, size0, scenario_.cardWidthMetres, intrinsics_);
    if (!surface.place.valid) return;
    surface.width = scenario_.cardWidthMetres;
    surface.height = scenario_.cardWidthMetres * size0.height / size0.width;
    surface.picture = size0;
    surface.bendRad = std::clamp(card.bendDeg, -180.0, 180.0) * kDeg;
    surface.acrossHeight = card.bendAcrossHeight;
    const bool bent = std::abs(surface.bendRad) > 1e-4;
    const Placement& place = surface.place;

    // The outline, sampled along each edge (a bent card's edges are curves).
    const double pw = size0.width, ph = size0.height;
    const double cornerU[4] = {-0.5, pw - 0.5, pw - 0.5, -0.5}, cornerV[4] = {-0.5, -0.5, ph - 0.5, ph - 0.5};
    std::array<cv::Point2f, 4> corners = place.corners;
    std::vector<cv::Point2f> outline;
    // A bent card replaces the flat corners with the projected points of its curved surface. If
    // any sample of the outline is behind the camera the card is not drawn.
    if (bent) {
        for (int e = 0; e < 4; ++e)
            for (int i = 0; i < kBendStrips; ++i) {
                double t = double(i) / kBendStrips;
                cv::Point2f q;
                if (!surface.Image(Lerp(cornerU[e], cornerU[(e + 1) % 4], t), Lerp(cornerV[e], cornerV[(e + 1) % 4], t), intrinsics_, q)) return;
                if (i == 0) corners[std::size_t(e)] = q;
                outline.push_back(q);
            }
    } else {
        outline.assign(corners.begin(), corners.end());
    }

    cv::Point2f motion(0, 0);
    double blurLen = 0;
    // Motion is the shift of the corners' mean since the previous frame, and the blur covers the
    // share of it that falls within the exposure: 12 pixels at an exposure of 0.25 blur over 3. On
    // a card's first frame there is no earlier pose, so nothing is blurred.
    if (moving) {
        Placement before = Place(previous, size0, scenario_.cardWidthMetres, intrinsics_);
        if (before.valid) {
            cv::Point2f a(0, 0), b(0, 0);
            for (int i = 0; i < 4; ++i) {
                a += place.corners[i] * 0.25f;
                b += before.corners[i] * 0.25f;
            }
            motion = a - b;
            blurLen = std::hypot(motion.x, motion.y) * scenario_.effects.exposure;
        }
    }
    // How far the card moves while the sensor reads from the first row to the last.
    const cv::Point2f skew = motion * float(std::clamp(scenario_.effects.readoutShare, 0.0, 1.0));
    const bool shutter = std::hypot(skew.x, skew.y) > 0.05;

    truth.inScene = true;
    // The corners get the same shear as the pixels below, or they would not match the image. The
    // rotation and position are kept as they are and hold for the middle row, where the shear is
    // zero.
    for (int i = 0; i < 4; ++i) truth.corners[i] = shutter ? Sheared(corners[i], skew, canvas.rows) : corners[i];
    truth.rotation = place.rotation;
    truth.position = place.position;
    std::vector<cv::Point2f> quad(truth.corners.begin(), truth.corners.end());
    // A bent card covers the area inside its curved outline, which the four corners alone would
    // misstate.
    double area = bent ? std::abs(cv::contourArea(outline)) : QuadArea(quad);
    std::vector<cv::Point2f> frameRect = {{0, 0}, {float(canvas.cols), 0}, {float(canvas.cols), float(canvas.rows)}, {0, float(canvas.rows)}};
    std::vector<cv::Point2f> inter;
    double quadArea = QuadArea(quad);
    double inside = quadArea > 0 ? cv::intersectConvexConvex(quad, frameRect, inter) : 0.0;
    truth.coverage = area / (double(canvas.cols) * canvas.rows);
    // The share inside the frame times the share left uncovered: half outside and 20 percent
    // occluded gives 0.5 * 0.8 = 0.4. Cards drawn on top later are not counted.
    truth.visibleShare = quadArea > 0 ? std::clamp(inside / quadArea, 0.0, 1.0) * (1.0 - std::clamp(key.occlusion, 0.0, 1.0)) : 0.0;

    cv::Rect bounds = cv::boundingRect(outline);
    // Room for blur and shear to spread beyond the outline; without it they would be cut off at
    // the edge of the region.
    int pad = int(std::ceil(blurLen + std::hypot(skew.x, skew.y))) + 3;
    cv::Rect roi = cv::Rect(bounds.x - pad, bounds.y - pad, bounds.width + 2 * pad, bounds.height + 2 * pad) &
                   cv::Rect(0, 0, canvas.cols, canvas.rows);
    if (roi.area() > 0) {
        // The pyramid level just larger than the card on screen keeps the warp free of aliasing.
        double onScreen = 0;
        for (int i = 0; i < 4; ++i) onScreen = std::max(onScreen, double(cv::norm(corners[i] - corners[(i + 1) % 4])));
        std::size_t level = 0;
        // Steps down while the next level still has as many rows as the longest edge has pixels,
        // and enough columns for an upright card. A 640x900 picture shown 200 pixels tall uses the
        // 160x225 level.
        while (level + 1 < pic.levels.size() && pic.levels[level + 1].rows >= onScreen && pic.levels[level + 1].cols >= onScreen * 0.6)
            ++level;
        const cv::Mat& src = pic.levels[level];
        double sx = double(size0.width) / src.cols, sy = double(size0.height) / src.rows;
        // Includes the half-pixel shift between levels: at a factor of 2, pixel 0 of the smaller
        // level sits at 0.5 in the full picture.
        cv::Matx33d levelToPicture(sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2, 0, 0, 1);
        cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
        cv::Mat layer;
        cv::Mat mask(roi.size(), CV_8UC1, cv::Scalar(0));
        if (!bent) {
            // Read from right to left: level pixel to full picture, to the image, to the region.
            cv::Matx33d h = shift * place.pictureToImage * levelToPicture;
            cv::warpPerspective(src, layer, cv::Mat(h), roi.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            std::vector<cv::Point> fixed;
            for (const auto& c : corners) fixed.emplace_back(int(std::lround((c.x - roi.x) * 16)), int(std::lround((c.y - roi.y) * 16)));
            cv::fillConvexPoly(mask, fixed, cv::Scalar(255), cv::LINE_AA, 4);
        } else {
            RenderBent(surface, intrinsics_, src, levelToPicture.inv(), roi, layer);
            std::vector<std::vector<cv::Point>> poly(1);
            for (const auto& c : outline) poly[0].emplace_back(int(std::lround((c.x - roi.x) * 16)), int(std::lround((c.y - roi.y) * 16)));
            // A curved outline can be concave, which the convex fill used for the flat card does
            // not handle.
            cv::fillPoly(mask, poly, cv::Scalar(255), cv::LINE_AA, 4);
        }
        // The print comes before the glare, because a reflection lies over the ink and must not
        // take on its gamma or saturation.
        ApplyInk(layer, card.ink);
        if (card.glare.strength > 0) {
            cv::Point2f centre;
            // The glare's centre is given in shares of the picture and follows the surface, bend
            // included. If that point is behind the camera the glare is skipped.
            if (surface.Image(card.glare.x * pw - 0.5, card.glare.y * ph - 0.5, intrinsics_, centre)) {
                double cardPx = 0.5 * (cv::norm(corners[1] - corners[0]) + cv::norm(corners[2] - corners[3]));
                double sigma = std::max(0.5, card.glare.radius * cardPx);
                cv::Mat glow(roi.size(), CV_32F);
                for (int y = 0; y < glow.rows; ++y) {
                    float* row = glow.ptr<float>(y);
                    for (int x = 0; x < glow.cols; ++x) {
                        double dx = x + roi.x - centre.x, dy = y + roi.y - centre.y;
                        // Strengths above 1 are cut off into a fully white core with a soft rim:
                        // at strength 2 everything within about 1.18 sigma of the centre is burnt
                        // out.
                        row[x] = float(std::min(1.0, card.glare.strength * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma))));
                    }
                }
                cv::Mat glow3, f;
                cv::merge(std::vector<cv::Mat>{glow, glow, glow}, glow3);
                layer.convertTo(f, CV_32FC3);
                // Moves each channel towards white by the glow's share, so nothing overshoots: 100
                // at a glow of 0.5 becomes 177.5.
                f += (cv::Scalar::all(255.0) - f).mul(glow3);
                f.convertTo(layer, CV_8UC3);
            }
        }
        // The mask becomes a weight that goes through the same shear and blur as the colours, so
        // the two stay aligned.
        cv::Mat weight;
        mask.convertTo(weight, CV_32F, 1.0 / 255);
        if (shutter) {
            cv::Mat mapX(roi.size(), CV_32F), mapY(roi.size(), CV_32F);
            for (int y = 0; y < roi.height; ++y) {
                // The share is measured over the full frame, not the region, because the readout
                // runs through every row of the sensor. Looking up the source at minus the shift
                // is the inverse of what Sheared does to the corners.
                double share = double(roi.y + y) / canvas.rows - 0.5;
                float* mx = mapX.ptr<float>(y);
                float* my = mapY.ptr<float>(y);
                for (int x = 0; x < roi.width; ++x) {
                    mx[x] = float(x - skew.x * share);
                    my[x] = float(y - skew.y * share);
                }
            }
            // Colours repeat at the border while the weight falls to zero, so the card fades out
            // at its rim without a dark fringe.
            cv::remap(layer, layer, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            cv::remap(weight, weight, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        }
        if (blurLen > 1.0) {
            // The lowest bit makes the length odd, so the kernel stays centred: 4 becomes 5.
            int len = int(std::ceil(blurLen)) | 1;
            cv::Mat kernel = cv::Mat::zeros(len, len, CV_32F);
            cv::Point2f dir = motion * (1.0f / std::max(1e-3f, float(std::hypot(motion.x, motion.y))));
            cv::Point2f c(len / 2.0f, len / 2.0f);
            cv::line(kernel, c - dir * float(blurLen / 2), c + dir * float(blurLen / 2), cv::Scalar(1), 1, cv::LINE_AA);
            kernel /= std::max(1e-6, cv::sum(kernel)[0]);
            cv::filter2D(layer, layer, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            cv::filter2D(weight, weight, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        }
        // The target is a window into the canvas, so copying the blend into it changes the frame
        // itself.
        cv::Mat target = canvas(roi);
        cv::Mat inverse = 1.0f - weight;
        cv::Mat blended;
        cv::blendLinear(layer, target, weight, inverse, blended);
        blended.copyTo(target);
    }

    // A hand-like blob over one edge, reaching in from outside the card.
    double occ = std::clamp(key.occlusion, 0.0, 0.95);
    // Drawn straight onto the canvas after the blend, so the card's own blur and shear do not
    // touch it, and it can also cover cards drawn earlier.
    if (occ > 0.005) {
        std::vector<cv::Point2d> region;
        // The sides are right, bottom, left and top, and the mask wraps other numbers into that
        // range. On a picture 400 wide, an occlusion of 0.25 on the right starts at column 300 and
        // reaches well past the edge, so the blob seems to come from outside.
        switch (card.occluderSide & 3) {
            case 0: region = {{pw * (1 - occ), -0.4 * ph}, {pw * 1.6, -0.4 * ph}, {pw * 1.6, 1.4 * ph}, {pw * (1 - occ), 1.4 * ph}}; break;
            case 1: region = {{-0.4 * pw, ph * (1 - occ)}, {1.4 * pw, ph * (1 - occ)}, {1.4 * pw, ph * 1.6}, {-0.4 * pw, ph * 1.6}}; break;
            case 2: region = {{-0.6 * pw, -0.4 * ph}, {pw * occ, -0.4 * ph}, {pw * occ, 1.4 * ph}, {-0.6 * pw, 1.4 * ph}}; break;
            default: region = {{-0.4 * pw, -0.6 * ph}, {1.4 * pw, -0.6 * ph}, {1.4 * pw, ph * occ}, {-0.4 * pw, ph * occ}}; break;
        }
        std::vector<cv::Point> poly;
        for (const auto& p : region) {
            // Uses the flat card's mapping, for bent cards as well.
            cv::Point2f q = Apply(place.pictureToImage, p);
            poly.emplace_back(int(std::lround(q.x * 16)), int(std::lround(q.y * 16)));
        }
        cv::Scalar skin(110 + rng.uniform(-10, 10), 150 + rng.uniform(-10, 10), 205 + rng.uniform(-10, 10));
        cv::fillConvexPoly(canvas, poly, skin, cv::LINE_AA, 4);
    }
}

// Draws the cards and then applies the effects in the order light meets them: lighting, optics,
// sensor, colour processing, compression, scaling up. Moving a step changes the result; noise
// added before the blur, for instance, would be smoothed away.
void SyntheticCamera::Render(int index, CameraFrame& frame, std::vector<SyntheticTruth>& truth) const {
    cv::Mat canvas = background_.clone();
    // Seeding from the scenario and the frame index gives a frame the same noise whenever it is
    // drawn, also when the scenario loops.
    cv::RNG rng(std::uint64_t(scenario_.seed) * 1000003u + std::uint64_t(index) + 1);
    // There is one entry per card of the scenario, in the same order, and cards absent from this
    // frame keep the default values.
    truth.assign(scenario_.cards.size(), SyntheticTruth{});
    for (std::size_t i = 0; i < scenario_.cards.size(); ++i) {
        const auto& card = scenario_.cards[i];
        truth[i].card = int(i);
        truth[i].picture = card.picture;
        SyntheticKey key, previous;
        if (!PoseAt(card, index, key)) continue;
        bool moving = PoseAt(card, index - 1, previous);
        RenderCard(canvas, card, key, previous, moving, truth[i], rng);
    }

    const SyntheticEffects& fx = scenario_.effects;
    if (fx.lightAmplitude != 0 || fx.lightGradient != 0) {
        double gain = 1.0 + fx.lightAmplitude * std::sin(2 * CV_PI * index / std::max(1.0, fx.lightPeriodFrames));
        cv::Mat row(1, canvas.cols, CV_32F);
        // The gradient is centred on the frame: 0.15 gives about 0.925 of the light at the left
        // edge and 1.075 at the right.
        for (int x = 0; x < canvas.cols; ++x) row.at<float>(0, x) = float(gain * (1.0 + fx.lightGradient * (double(x) / canvas.cols - 0.5)));
        cv::Mat gainMap, gain3;
        cv::repeat(row, canvas.rows, 1, gainMap);
        cv::merge(std::vector<cv::Mat>{gainMap, gainMap, gainMap}, gain3);
        cv::Mat f;
        canvas.convertTo(f, CV_32FC3);
        cv::multiply(f, gain3, f);
        f.convertTo(canvas, CV_8UC3);
    }
    if (fx.defocusPx > 0.3) cv::filter2D(canvas, canvas, -1, DiscKernel(fx.defocusPx), cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    if (fx.blurPx > 1.0) {
        int len = int(std::ceil(fx.blurPx)) | 1;
        cv::Mat kernel = cv::Mat::zeros(len, len, CV_32F);
        cv::Point2f dir(float(std::cos(fx.blurAngleDeg * kDeg)), float(std::sin(fx.blurAngleDeg * kDeg)));
        cv::Point2f c(len / 2.0f, len / 2.0f);
        cv::line(kernel, c - dir * float(fx.blurPx / 2), c + dir * float(fx.blurPx / 2), cv::Scalar(1), 1, cv::LINE_AA);
        kernel /= std::max(1e-6, cv::sum(kernel)[0]);
        cv::filter2D(canvas, canvas, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    }
    if (fx.lightLevel < 1.0) LowLight(canvas, fx, rng);
    if (fx.noiseSigma > 0) {
        // Signed 16-bit values let the noise go below zero and above 255; clipping happens only in
        // the conversion back.
        cv::Mat noise(canvas.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, fx.noiseSigma);
        cv::Mat wide;
        canvas.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(canvas, CV_8UC3);
    }
    if (fx.whiteBalance != cv::Vec3d(1, 1, 1)) cv::multiply(canvas, cv::Scalar(fx.whiteBalance[0], fx.whiteBalance[1], fx.whiteBalance[2]), canvas);
    // Compression comes before scaling up, so the block pattern is enlarged along with the
    // picture.
    if (fx.jpegQuality > 0) SimulateJpeg(canvas, fx.jpegQuality);
    double scale = OutputScale(scenario_);
    if (scale != 1.0) {
        cv::resize(canvas, canvas, scenario_.upscaleTo, 0, 0, cv::INTER_LINEAR);
        // The corners move with the resized frame. Coverage and visible share are ratios, and the
        // pose is in metres, so they need no change.
        for (auto& t : truth)
            for (auto& c : t.corners) c = ScalePoint(c, scale);
    }
    frame.image = canvas;
    frame.index = index;
    frame.timestamp = index / scenario_.framesPerSecond;
    frame.intrinsics = reported_;
}

// Builds a scenario with one card that stays in view and a single family of disturbance, its
// strength drawn from the seed. The family is part of the generator's seed, so each draws its own
// poses.
SyntheticScenario SyntheticScenario::ForCondition(SyntheticCondition family, std::uint32_t seed, int picture, cv::Size pictureSize,
                                                  int frames) {
    SyntheticScenario s;
    s.frames = std::max(1, frames);
    s.seed = seed;
    cv::RNG rng(0xC0D1u + std::uint64_t(seed) * 2654435761u + std::uint64_t(family) * 40503u);
    s.background = rng.uniform(0, 1 << 20);
    // The frame claims 60 degrees whatever the true lens is, which is how the lens family ends up
    // with wrong intrinsics.
    s.reportedFieldOfViewDeg = 60;
    s.effects.noiseSigma = 2.5;
    s.effects.lightAmplitude = 0.08;
    s.effects.lightPeriodFrames = 40;
    s.effects.lightGradient = rng.uniform(-0.15, 0.15);

    SyntheticCard card;
    card.picture = picture;
    card.occluderSide = rng.uniform(0, 4);
    double speedPx = 0;  // the rolling-shutter family's card moves back and forth this fast
    switch (family) {
        case SyntheticCondition::Plain: break;
        case SyntheticCondition::Lens:
            s.fieldOfViewDeg = rng.uniform(30.0, 100.0);
            s.principalOffset = cv::Point2d(rng.uniform(-0.04, 0.04), rng.uniform(-0.04, 0.04));
            break;
        case SyntheticCondition::Glare:
            card.glare.strength = rng.uniform(1.0, 2.5);
            card.glare.radius = rng.uniform(0.08, 0.25);
            card.glare.x = rng.uniform(0.25, 0.75);
            card.glare.y = rng.uniform(0.25, 0.75);
            break;
        case SyntheticCondition::Bent:
            // The integer draw gives 0 or 1, so the bend goes either way with equal chance.
            card.bendDeg = rng.uniform(30.0, 90.0) * (rng.uniform(0, 2) ? 1 : -1);
            card.bendAcrossHeight = rng.uniform(0.0, 1.0) < 0.3;
            break;
        case SyntheticCondition::Jpeg: s.effects.jpegQuality = rng.uniform(15, 51); break;
        case SyntheticCondition::Defocus: s.effects.defocusPx = rng.uniform(1.5, 4.0); break;
        case SyntheticCondition::Colour:
            s.effects.whiteBalance = cv::Vec3d(rng.uniform(0.7, 1.3), 1.0, rng.uniform(0.7, 1.3));
            card.ink.gamma = rng.uniform(0.75, 1.35);
            card.ink.gains = cv::Vec3d(rng.uniform(0.85, 1.1), rng.uniform(0.85, 1.1), rng.uniform(0.85, 1.1));
            card.ink.saturation = rng.uniform(0.6, 1.3);
            break;
        case SyntheticCondition::LowLight:
            // Drawn evenly in logarithms, so the dimmest part of the range comes up as often as
            // its brighter end.
            s.effects.lightLevel = std::exp(rng.uniform(std::log(0.03), std::log(0.15)));
            // LowLight makes its own noise from the electron counts, so the fixed noise is
            // switched off here.
            s.effects.noiseSigma = 0;
            s.effects.lightAmplitude = 0;
            break;
        case SyntheticCondition::RollingShutter:
            s.effects.readoutShare = rng.uniform(0.6, 1.0);
            s.effects.exposure = 0.25;
            speedPx = rng.uniform(6.0, 18.0);
            break;
        case SyntheticCondition::Webcam:
            // The size has to be settled before TrueIntrinsics is called below, as the poses are
            // tested against that lens.
            s.size = cv::Size(320, 240);
            s.upscaleTo = cv::Size(640, 480);
            s.effects.jpegQuality = rng.uniform(50, 86);
            s.effects.noiseSigma = 3.0;
            break;
    }
    // Without a usable picture the scenario keeps its effects but has no card.
    if (picture < 0 || pictureSize.width <= 0 || pictureSize.height <= 0) return s;

    // A start and an end pose that keep the whole card in the frame (with a margin) all the way.
    const CameraIntrinsics k = TrueIntrinsics(s);
    const double period = 6;  // frames between the turns of the rolling-shutter family's motion
    // The card crosses twice the amplitude between turns: 12 pixels a frame over 6 frames is 72,
    // so it swings 36 to each side. Below, the swing is turned into shares of the frame, as keys
    // use them.
    const double amplitude = speedPx * period / 2;  // pixels
    const double direction = rng.uniform(0.0, CV_PI);
    const cv::Point2d swing(amplitude * std::cos(direction) / k.width, amplitude * std::sin(direction) / k.height);
    // True when the whole card lies at least 4 percent inside each border, which is 25.6 pixels at
    // 640 wide.
    auto fits = [&](const SyntheticKey& key) {
        Placement p = Place(key, pictureSize, s.cardWidthMetres, k);
        if (!p.valid) return false;
        const double mx = 0.04 * k.width, my = 0.04 * k.height;
        for (const auto& c : p.corners)
            if (c.x < mx || c.y < my || c.x > k.width - mx || c.y > k.height - my) return false;
        return true;
    };
    SyntheticKey a, b;
    double maxCoverage = 0.40;
    bool placed = false;
    for (int attempt = 0; attempt < 400 && !placed; ++attempt) {
        // Large cards at awkward angles may never fit, so after every 50 failures the size limit
        // drops by a fifth: 0.40, 0.32, 0.256 and so on. It stops at 0.10, the lower bound of the
        // draws below, since std::clamp needs its limits in order. After 400 tries the last pair
        // is taken as it is.
        if (attempt > 0 && attempt % 50 == 0) maxCoverage = std::max(0.10, maxCoverage * 0.8);
        a.coverage = std::exp(rng.uniform(std::log(0.10), std::log(maxCoverage)));
        b.coverage = std::clamp(a.coverage * std::exp(rng.uniform(-0.15, 0.15)), 0.10, maxCoverage);
        a.tiltDeg = rng.uniform(0.0, 60.0);
        b.tiltDeg = std::clamp(a.tiltDeg + rng.uniform(-12.0, 12.0), 0.0, 60.0);
        a.tiltAxisDeg = rng.uniform(0.0, 180.0);
        b.tiltAxisDeg = a.tiltAxisDeg + rng.uniform(-15.0, 15.0);
        a.rollDeg = rng.uniform(-180.0, 180.0);
        // Left unwrapped beyond 180, so that interpolating turns the card by at most 10 degrees
        // and not nearly all the way round.
        b.rollDeg = a.rollDeg + rng.uniform(-10.0, 10.0);
        a.x = rng.uniform(0.25, 0.75);
        a.y = rng.uniform(0.25, 0.75);
        b.x = a.x + rng.uniform(-0.05, 0.05);
        b.y = a.y + rng.uniform(-0.05, 0.05);
        placed = true;
        // Tests start, middle and end at both extremes of the swing; without a swing the two sides
        // are the same. The interpolation repeats that of PoseAt and has to stay in step with it,
        // or the poses tested are not those drawn.
        for (double t : {0.0, 0.5, 1.0})
            for (double side : {-1.0, 1.0}) {
                SyntheticKey m;
                m.coverage = std::exp(Lerp(std::log(a.coverage), std::log(b.coverage), t));
                m.tiltDeg = Lerp(a.tiltDeg, b.tiltDeg, t);
                m.tiltAxisDeg = Lerp(a.tiltAxisDeg, b.tiltAxisDeg, t);
                m.rollDeg = Lerp(a.rollDeg, b.rollDeg, t);
                m.x = Lerp(a.x, b.x, t) + side * swing.x;
                m.y = Lerp(a.y, b.y, t) + side * swing.y;
                placed = placed && fits(m);
            }
    }
    a.frame = 0;
    b.frame = s.frames - 1;
    if (speedPx <= 0) {
        card.keys = {a, b};
    } else {
        // A key every 6 frames, on alternating sides of the drifting path. The loop runs one
        // period past the end, because PoseAt drops a card after its last key: for 60 frames the
        // keys go from 0 to 60.
        for (int f = 0, turn = 0; f < s.frames + int(period); f += int(period), ++turn) {
            // Progress stops at 1, so the extra key at the end does not drift beyond the end pose
            // that was tested.
            double t = s.frames > 1 ? std::min(1.0, double(f) / (s.frames - 1)) : 0.0;
            SyntheticKey m;
            m.frame = f;
            m.coverage = std::exp(Lerp(std::log(a.coverage), std::log(b.coverage), t));
            m.tiltDeg = Lerp(a.tiltDeg, b.tiltDeg, t);
            m.tiltAxisDeg = Lerp(a.tiltAxisDeg, b.tiltAxisDeg, t);
            m.rollDeg = Lerp(a.rollDeg, b.rollDeg, t);
            double side = turn % 2 == 0 ? -1.0 : 1.0;
            m.x = Lerp(a.x, b.x, t) + side * swing.x;
            m.y = Lerp(a.y, b.y, t) + side * swing.y;
            card.keys.push_back(m);
        }
    }
    s.cards.push_back(card);
    return s;
}

}  // namespace platform
