#pragma once
// The synthetic camera: card pictures rendered in perspective over desk pictures, with scripted
// or random paths, blur, noise, lighting and occlusion, and the true corners of every card; and
// families of scenarios for the conditions of real cameras (lens, glare, bent cards, JPEG,
// defocus, colour casts, low light, rolling shutter, low-resolution webcams).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracking/CameraSource.h"

namespace platform {

// One point of a card's path. Between keys the values are interpolated linearly; before the
// first key and after the last the card is not in the scene.
struct SyntheticKey {
    int frame = 0;
    double x = 0.5, y = 0.5;    // card centre in the frame, in shares of width and height
    double coverage = 0.2;      // share of the frame area the card covers
    double tiltDeg = 0;         // angle between the card's normal and the line of sight
    double tiltAxisDeg = 0;     // direction of the tilt axis in the card plane
    double rollDeg = 0;         // turn in the image plane
    double occlusion = 0;       // share of the card hidden by a hand-like blob
};

// A specular highlight on the card's glossy face: towards white with a Gaussian fall-off.
struct SyntheticGlare {
    double strength = 0;        // share of the way to white at the centre; above 1 a blown-out core
    double x = 0.5, y = 0.5;    // centre on the picture, in shares of its width and height
    double radius = 0.15;       // standard deviation, in shares of the card's width on screen
};

// How the print differs from the picture file: ink gamma, per-channel gains (B, G, R), saturation.
struct SyntheticInk {
    double gamma = 1;
    cv::Vec3d gains{1, 1, 1};
    double saturation = 1;
};

struct SyntheticCard {
    int picture = 0;            // index into the camera's pictures
    std::vector<SyntheticKey> keys;
    int occluderSide = 0;       // 0 right, 1 bottom, 2 left, 3 top edge of the picture
    // A cylinder curl: the arc the card spans, in degrees (0 flat). Positive bends the edges
    // towards the camera. The middle of the card keeps the key's pose.
    double bendDeg = 0;
    bool bendAcrossHeight = false;  // false: the cylinder's axis runs along the picture's height
    SyntheticGlare glare;
    SyntheticInk ink;
};

struct SyntheticEffects {
    double noiseSigma = 2.0;    // Gaussian noise, grey levels
    double blurPx = 0;          // extra motion blur of the whole frame, length in pixels
    double blurAngleDeg = 0;
    double exposure = 0.5;      // a moving card is smeared over this share of its motion per frame
    double lightAmplitude = 0;  // brightness swings by this share ...
    double lightPeriodFrames = 90;  // ... over this many frames
    double lightGradient = 0;   // brightness slope across the frame (share from left to right)
    double defocusPx = 0;       // radius of the lens's blur disc
    cv::Vec3d whiteBalance{1, 1, 1};  // gains on B, G, R of the whole frame (a colour cast)
    // Low light: the share of normal light reaching the sensor (1: normal). Below 1 the frame
    // carries the sensor's shot noise and read noise, brightened by an automatic gain of at most
    // `maxGain`.
    double lightLevel = 1;
    double maxGain = 8;
    double fullWellElectrons = 6000;  // electrons of a white pixel in normal light
    double readNoiseElectrons = 3;
    // Rolling shutter: rows are read one after another over this share of the frame time, so
    // a moving card is sheared along its motion (0: a global shutter).
    double readoutShare = 0;
    int jpegQuality = 0;        // 1..100: 8x8 DCT blocks quantised as a JPEG encoder does (0: off)
};

// The families of conditions `SyntheticScenario::ForCondition` draws from.
enum class SyntheticCondition {
    Plain,          // noise and a swinging light only
    Lens,           // field of view 30-100 degrees, principal point off centre, frames claiming 60
    Glare,          // a specular highlight on the card
    Bent,           // a cylinder curl of 30-90 degrees
    Jpeg,           // JPEG quality 15-50
    Defocus,        // blur disc radius 1.5-4 pixels
    Colour,         // white balance and printing colour shifts
    LowLight,       // 3-15 % of normal light, shot noise
    RollingShutter, // a fast-moving card read out row by row
    Webcam,         // 320 x 240, compressed, scaled up to 640 x 480
};
inline constexpr int kSyntheticConditionCount = 10;
const char* SyntheticConditionName(SyntheticCondition condition);
// The condition called `name` (as SyntheticConditionName gives); false when there is none.
bool ParseSyntheticCondition(const std::string& name, SyntheticCondition& condition);

struct SyntheticScenario {
    cv::Size size{640, 480};    // the frame as rendered (see `upscaleTo`)
    double fieldOfViewDeg = 60;
    // Principal point off the frame's centre, in shares of the width and height.
    cv::Point2d principalOffset{0, 0};
    // The lens the frames claim in their intrinsics (0: the true one). A camera that knows
    // nothing of its lens says 60 degrees and a centred principal point.
    double reportedFieldOfViewDeg = 0;
    // Frames rendered at `size` and scaled up to this (a low-resolution webcam); empty: none.
    cv::Size upscaleTo;
    double framesPerSecond = 30;
    int frames = 300;           // Read() ends after this many frames unless `loop`
    bool loop = false;
    int background = 0;         // index into the desk pictures
    double cardWidthMetres = 0.063;
    std::uint32_t seed = 1;     // noise
    SyntheticEffects effects;
    std::vector<SyntheticCard> cards;

    // Cards entering, wandering (5 % to 22 % coverage, tilt up to 55 degrees, now and then partly
    // covered) and leaving, up to two at once, chosen among `pictures` card pictures.
    static SyntheticScenario Random(std::uint32_t seed, int pictures, int frames, cv::Size size);

    // One card under a condition of `family`, its settings drawn from the family's range by
    // `seed`: the card covers 10-40 % of the frame at a tilt of at most 60 degrees, lies wholly in
    // the frame on every frame, and drifts slowly (its tilt changes by up to 12 degrees), so that
    // the first frames test recognition and the rest tracking and the lens estimate.
    // `picture` < 0 gives the same condition without a card (for false finds).
    static SyntheticScenario ForCondition(SyntheticCondition family, std::uint32_t seed, int picture,
                                          cv::Size pictureSize, int frames = 35);
};

// Where a card really is in a frame.
struct SyntheticTruth {
    int card = 0;               // index into scenario.cards
    int picture = 0;
    bool inScene = false;       // between its first and last key and in front of the camera
    std::array<cv::Point2f, 4> corners;  // top-left, top-right, bottom-right, bottom-left of the picture
    double visibleShare = 0;    // share of the card inside the frame and not occluded
    double coverage = 0;        // share of the frame the whole card covers
    // Card pose in OpenCV camera axes (x right, y down, z forward); card axes x right, y down
    // along the picture, origin at its centre; metres.
    cv::Matx33d rotation = cv::Matx33d::eye();
    cv::Vec3d position;
};

class SyntheticCamera final : public CameraSource {
public:
    // `pictures` are the card pictures; `backgrounds` may be empty (a procedural desk is used).
    SyntheticCamera(std::vector<cv::Mat> pictures, std::vector<cv::Mat> backgrounds, SyntheticScenario scenario);

    bool Read(CameraFrame& frame) override;
    std::string Describe() const override { return description_; }
    void SetDescription(std::string d) { description_ = std::move(d); }

    // The truth for the frame last read, one entry per scenario card.
    const std::vector<SyntheticTruth>& Truth() const { return truth_; }
    const SyntheticScenario& Scenario() const { return scenario_; }
    // The true lens of the frames as delivered (after any scaling up); the frames themselves
    // carry the reported one.
    CameraIntrinsics Intrinsics() const { return outputIntrinsics_; }

    // Renders frame `index` without advancing (benchmarks replay frames).
    void Render(int index, CameraFrame& frame, std::vector<SyntheticTruth>& truth) const;
    // Starts over with another scenario (the pictures stay; frame size, desk and cards change).
    void SetScenario(SyntheticScenario scenario);
    // Where a card of `pictureSize` at `key` would appear; false when behind the camera.
    bool Project(const SyntheticKey& key, cv::Size pictureSize, std::array<cv::Point2f, 4>& corners) const;
    cv::Size PictureSize(int picture) const;

private:
    struct Picture {
        std::vector<cv::Mat> levels;  // halving pyramid, level 0 the picture itself
    };
    void RenderCard(cv::Mat& canvas, const SyntheticCard& card, const SyntheticKey& key, const SyntheticKey& previous,
                    bool moving, SyntheticTruth& truth, cv::RNG& rng) const;
    bool PoseAt(const SyntheticCard& card, int frame, SyntheticKey& key) const;

    std::vector<Picture> pictures_;
    std::vector<cv::Mat> backgrounds_;
    cv::Mat background_;
    SyntheticScenario scenario_;
    CameraIntrinsics intrinsics_;        // true, at the rendered size
    CameraIntrinsics outputIntrinsics_;  // true, at the delivered size
    CameraIntrinsics reported_;          // what the frames say
    std::vector<SyntheticTruth> truth_;
    std::int64_t next_ = 0;
    std::string description_ = "synthetic";
};

}  // namespace platform
