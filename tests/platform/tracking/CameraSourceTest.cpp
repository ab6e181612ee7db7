/*
 * Runs OpenCamera through its kinds of setting (device, video file, picture folder, synthetic,
 * none) and reads the frames back until Read returns false. The inputs are made in temporary
 * folders with known grey levels and sizes, so that order, timing and intrinsics can be worked out
 * by hand; only the synthetic camera uses the test cards. Failures are judged by a null camera
 * together with the exact lines in a log capture, which therefore has to be in place before the
 * camera is opened or read.
 */
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "TrackingTestSupport.h"
#include "platform/log/Log.h"
#include "platform/tracking/CameraSource.h"

using namespace platform;
using namespace trackingtest;
namespace fs = std::filesystem;

TEST(CameraSource, SourcesThatCannotOpenGiveOneErrorLine) {
    TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    std::ofstream(dir.Path() / "clip.mp4") << "this is no video";
    const std::string clip = (dir.Path() / "clip.mp4").string();
    const std::string missing = (dir.Path() / "missing.mp4").string();
    const std::string empty = (dir.Path() / "empty").string();
    CameraOptions options;
    // The synthetic camera looks for its cards in this empty folder, so "synthetic:3" gets past
    // the seed and fails on the pictures, while "synthetic:seven" fails on the seed.
    options.cardsDir = dir.Path() / "empty";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"webcam:63", "Camera could not be opened: webcam:63"},
        {"webcam:front", "Camera setting has no valid device number: webcam:front"},
        {"file:" + missing, "Video file could not be opened: " + missing},
        {"file:" + clip, "Video file could not be decoded: " + clip},
        {"file:", "Video file could not be opened: "},
        {"images:" + missing, "Picture folder could not be opened: " + missing},
        {"images:" + empty, "Picture folder has no pictures: " + empty},
        {"synthetic:seven", "Camera setting has no valid seed: synthetic:seven"},
        {"synthetic:3", "Synthetic camera has no card pictures in " + empty},
        {"projector:1", "Unknown camera setting: projector:1 (expected webcam:N, file:PATH, images:DIR, synthetic[:SEED] or none)"},
    };
    // Each case has its own capture, and the whole list of errors is compared, so a second error
    // line fails the case just as a missing one does.
    for (const auto& [setting, line] : cases) {
        SCOPED_TRACE(setting);
        platform::ScopedLogCapture log;
        EXPECT_EQ(OpenCamera(setting, options), nullptr);
        EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{line});
    }
}

TEST(CameraSource, NoneIsQuietlyNoCamera) {
    platform::ScopedLogCapture log;
    EXPECT_EQ(OpenCamera("none", {}), nullptr);
    EXPECT_EQ(OpenCamera("", {}), nullptr);
    // Lines of every level are looked at here, not just errors: a setting of "none" or an empty
    // one may not even leave a warning.
    EXPECT_TRUE(log->Lines().empty());
}

// The files are written out of order (b before a), so the order of the frames has to come from the
// names. The text file must be passed over without an error line, while the two broken PNG files
// must each give one and not end the playback.
TEST(CameraSource, PictureFolderPlaysInNameOrderAndSkipsBadPictures) {
    TempDir dir;
    cv::imwrite((dir.Path() / "b.png").string(), cv::Mat(240, 320, CV_8UC3, cv::Scalar(20, 20, 20)));
    cv::imwrite((dir.Path() / "a.jpg").string(), cv::Mat(240, 320, CV_8UC3, cv::Scalar(200, 200, 200)));
    std::ofstream(dir.Path() / "c.png") << "broken";
    std::ofstream(dir.Path() / "c2.png") << HugePngHeader();
    cv::imwrite((dir.Path() / "d.png").string(), cv::Mat(120, 160, CV_8UC3, cv::Scalar(90, 90, 90)));
    std::ofstream(dir.Path() / "readme.txt") << "not a picture";

    platform::ScopedLogCapture log;
    CameraOptions options;
    options.fieldOfViewDeg = 90;
    auto camera = OpenCamera("images:" + dir.Path().string(), options);
    ASSERT_NE(camera, nullptr);
    std::vector<CameraFrame> frames;
    CameraFrame frame;
    while (camera->Read(frame)) frames.push_back(frame);
    ASSERT_EQ(frames.size(), 3u);
    // The limits are wide because JPEG is lossy; they only have to tell the grey of 200 from the
    // grey of 20.
    EXPECT_GT(cv::mean(frames[0].image)[0], 150);  // a.jpg
    EXPECT_LT(cv::mean(frames[1].image)[0], 50);   // b.png
    EXPECT_EQ(frames[2].image.cols, 160);          // d.png
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Index and time count the pictures delivered, not the files: d.png comes after two
        // unreadable pictures and still has index 2 and time 2/30 s.
        EXPECT_EQ(frames[i].index, std::int64_t(i));
        EXPECT_DOUBLE_EQ(frames[i].timestamp, double(i) / 30.0);
    }
    // Intrinsics from the field of view: 90 degrees across 320 pixels.
    EXPECT_NEAR(frames[0].intrinsics.fx, 160.0, 1e-9);
    EXPECT_NEAR(frames[0].intrinsics.cx, 160.0, 1e-9);
    // Each picture gets intrinsics from its own width: half of 160 pixels over tan 45 degrees is
    // 80, although the first frame had 160.
    EXPECT_NEAR(frames[2].intrinsics.fx, 80.0, 1e-9);
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (std::vector<std::string>{
                  "Picture could not be decoded: " + (dir.Path() / "c.png").string() + " (not a PNG or JPEG picture)",
                  "Picture could not be decoded: " + (dir.Path() / "c2.png").string() +
                      " (the picture declares 100000x100000 pixels, more than allowed)"}));
    EXPECT_FALSE(camera->Read(frame));
}

// The longer side decides. The 200 x 140 picture may be halved for 100, since its half is 100 x
// 70, but not for 101. For 30 it stops at 50 x 35, because the next half would be only 25 wide.
// Zero asks for no halving, and a side of 1 ends at 1 x 1, never at an empty picture.
TEST(CameraSource, PicturesAreHalvedOnlyWhileTheHalfStillCoversTheSideAsked) {
    TempDir dir;
    cv::Mat picture(140, 200, CV_8UC3);
    cv::randu(picture, 0, 255);
    cv::imwrite((dir.Path() / "card.png").string(), picture);
    const std::vector<std::pair<int, cv::Size>> cases = {
        {0, {200, 140}}, {101, {200, 140}}, {100, {100, 70}}, {30, {50, 35}}, {1, {1, 1}}};
    for (const auto& [minSide, size] : cases) {
        SCOPED_TRACE(minSide);
        const auto pictures = LoadPictures(dir.Path(), minSide);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].size(), size);
    }
    // Unhalved, the picture is the file's, pixel for pixel (BGR order kept).
    EXPECT_EQ(cv::norm(LoadPictures(dir.Path())[0], picture, cv::NORM_INF), 0.0);
}

TEST(CameraSource, VideoFilePlaysItsFramesWithTheirTimes) {
    TempDir dir;
    const fs::path file = dir.Path() / "cards.avi";
    {
        cv::VideoWriter writer(file.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, cv::Size(320, 240));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 6; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(40 * i, 40 * i, 40 * i)));
    }
    auto camera = OpenCamera("file:" + file.string(), {});
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Describe(), "file:" + file.string());
    CameraFrame frame;
    int n = 0;
    while (camera->Read(frame)) {
        EXPECT_EQ(frame.index, n);
        EXPECT_NEAR(frame.timestamp, n / 25.0, 1e-6);
        // Motion JPEG shifts the grey a little, hence the tolerance of 6. Frames are 40 levels
        // apart, so a skipped or repeated frame still fails: frame 3 must be near 120 and come at
        // 0.12 s.
        EXPECT_NEAR(cv::mean(frame.image)[0], 40 * n, 6);
        EXPECT_TRUE(frame.intrinsics.IsValid());
        ++n;
    }
    EXPECT_EQ(n, 6);
}

TEST(CameraSource, SyntheticCameraIsRepeatableBySeed) {
    CameraOptions options;
    options.cardsDir = CardsDir();
    options.backgroundsDir = CardsDir() / "backgrounds";
    options.width = 320;
    options.height = 240;
    auto a = OpenCamera("synthetic:5", options), b = OpenCamera("synthetic:5", options), c = OpenCamera("synthetic:6", options);
    ASSERT_TRUE(a && b && c);
    CameraFrame fa, fb, fc;
    double differs = 0;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(a->Read(fa) && b->Read(fb) && c->Read(fc));
        ASSERT_EQ(fa.image.size(), cv::Size(320, 240));
        EXPECT_EQ(cv::norm(fa.image, fb.image, cv::NORM_INF), 0.0) << "frame " << i;
        // The differences are summed over all 60 frames, so two seeds may agree on single frames;
        // only an identical run fails.
        differs += cv::norm(fa.image, fc.image, cv::NORM_L1);
    }
    EXPECT_GT(differs, 0.0);
    EXPECT_NEAR(fa.timestamp, 59 / 30.0, 1e-9);
}
