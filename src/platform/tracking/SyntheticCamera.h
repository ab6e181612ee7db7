#pragma once
// The synthetic camera: card pictures rendered in perspective over desk pictures, with scripted
// or random paths, blur, noise, lighting and occlusion, and the true corners of every card.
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

struct SyntheticCard {
    int picture = 0;            // index into the camera's pictures
    std::vector<SyntheticKey> keys;
    int occluderSide = 0;       // 0 right, 1 bottom, 2 left, 3 top edge of the picture
};

struct SyntheticEffects {
    double noiseSigma = 2.0;    // Gaussian noise, grey levels
    double blurPx = 0;          // extra motion blur of the whole frame, length in pixels
    double blurAngleDeg = 0;
    double exposure = 0.5;      // a moving card is smeared over this share of its motion per frame
    double lightAmplitude = 0;  // brightness swings by this share ...
    double lightPeriodFrames = 90;  // ... over this many frames
    double lightGradient = 0;   // brightness slope across the frame (share from left to right)
};

struct SyntheticScenario {
    cv::Size size{640, 480};
    double fieldOfViewDeg = 60;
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
    CameraIntrinsics Intrinsics() const { return intrinsics_; }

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
    CameraIntrinsics intrinsics_;
    std::vector<SyntheticTruth> truth_;
    std::int64_t next_ = 0;
    std::string description_ = "synthetic";
};

}  // namespace platform
