/*
 * Records made-up pictures and sound into real MP4 files, then reads them back with ffprobe and
 * ffmpeg, which must be installed for the content checks. A recording is created for a folder,
 * takes frames and samples stamped in seconds, and ends with FinishWriting, whose result is waited
 * for before its state and path are read. Encoding runs beside the test thread, which is why
 * finishing, aborting and callbacks have tests of their own. Each test has its own folder, so
 * listing it shows anything left behind.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <algorithm>
#include <thread>

#include "platform/capture/Mp4Recorder.h"
#include "platform/core/Engine.h"
#include "platform/capture/MediaProbe.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class RecorderTest : public ::testing::Test {
protected:
    // Process id and test name together keep test runs going on at the same time out of each
    // other's folders.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kestrel-recorder-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A small picture keeps encoding quick. The other settings stay at their defaults, so tests
    // using this can count on 30 fps and 48 kHz.
    RecorderSettings Small() const {
        RecorderSettings s;
        s.width = 320;
        s.height = 240;
        return s;
    }

    // Fills all four bytes of each pixel with v, then sets every fourth one, the alpha, to 255.
    // The result is an opaque grey that looks the same in either row order.
    static std::vector<std::uint8_t> Solid(int w, int h, std::uint8_t v) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, v);
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }

    // Lists whatever lies directly in the folder, unfinished `.part` files included, so an empty
    // list means nothing at all was left.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
        return out;
    }

    fs::path folder;
};

// Stereo blocks of `frames` samples: a 440 Hz tone where loud(t) says so, silence elsewhere.
std::vector<float> Block(int frames, double start, int rate, const std::function<bool(double)>& loud) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // Time is absolute, not counted from the block's start, so the tone's phase runs on across
        // blocks without clicks.
        const double t = start + static_cast<double>(i) / rate;
        const float v = loud(t) ? 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t)) : 0.f;
        out[static_cast<std::size_t>(i) * 2] = out[static_cast<std::size_t>(i) * 2 + 1] = v;
    }
    return out;
}

TEST_F(RecorderTest, WritesH264AndAacWithTheRecorderSettings) {
    RecorderSettings s;  // the defaults: 1280x720, 30 fps, 48 kHz stereo
    std::string error;
    auto rec = Mp4Recorder::Create(s, &error, folder);
    ASSERT_TRUE(rec) << error;
    EXPECT_EQ(rec->videoEncoder(), "libx264");
    const auto px = Solid(1280, 720, 90);
    // 30 pictures at 30 fps, with 48000 / 30 = 1600 samples for each, make one second of both.
    for (int f = 0; f < 30; ++f) {
        const double t = f / 30.0;
        EXPECT_TRUE(rec->CommitFrame(px.data(), 1280, 720, FrameLayout::RgbaBottomUp, t));
        auto audio = Block(1600, t, 48000, [](double) { return true; });
        rec->CommitSamples(audio.data(), 1600, t);
    }
    auto finish = rec->FinishWriting();
    finish->Wait();
    ASSERT_TRUE(finish->ok()) << finish->error();
    const fs::path file = finish->path();
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_EQ(file.extension(), ".mp4");

    // The stream pointers below point into this object, so it has to stay alive while they are
    // used.
    const auto probe = mediaprobe::Probe(file);
    const auto* v = mediaprobe::Stream(probe, "video");
    const auto* a = mediaprobe::Stream(probe, "audio");
    ASSERT_TRUE(v && a) << probe.dump();
    EXPECT_EQ((*v)["codec_name"], "h264");
    EXPECT_EQ((*v)["width"], 1280);
    EXPECT_EQ((*v)["height"], 720);
    EXPECT_EQ((*v)["r_frame_rate"], "30/1");
    EXPECT_EQ((*v)["avg_frame_rate"], "30/1");
    EXPECT_EQ((*v)["pix_fmt"], "yuv420p");
    EXPECT_EQ((*a)["codec_name"], "aac");
    EXPECT_EQ((*a)["sample_rate"], "48000");
    EXPECT_EQ((*a)["channels"], 2);
    // The sound is coded in blocks of 1024 samples, about 21 ms, so the length need not be exactly
    // one second.
    EXPECT_NEAR(mediaprobe::Number(probe["format"], "duration"), 1.0, 0.05);
    EXPECT_EQ(Files().size(), 1u) << "only the finished file is left";
}

TEST_F(RecorderTest, KeyFramesComeEveryTwoSeconds) {
    auto rec = Mp4Recorder::Create(Small(), nullptr, folder);
    ASSERT_TRUE(rec);
    // Every picture is unrelated to the one before, which could tempt an encoder to insert extra
    // key frames. Finding exactly three shows that the interval alone decides. The fixed seed
    // keeps runs alike.
    std::mt19937 noise(7);
    std::vector<std::uint8_t> px(320 * 240 * 4);
    for (int f = 0; f < 150; ++f) {  // 5 s of changing pictures
        for (auto& b : px) b = static_cast<std::uint8_t>(noise());
        rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaTopDown, f / 30.0);
    }
    auto finish = rec->FinishWriting();
    finish->Wait();
    ASSERT_TRUE(finish->ok()) << finish->error();
    // Prints one line per packet, the time and then the flags, with K first for a key frame.
    // Looking for ",K" picks those lines, and the text before the comma is the time.
    const std::string out = mediaprobe::Run("ffprobe -v error -select_streams v -show_entries packet=pts_time,flags -of csv=p=0 " +
                                            mediaprobe::Quote(finish->path()));
    std::vector<double> keys;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(",K") != std::string::npos) keys.push_back(std::stod(line.substr(0, line.find(','))));
    // Packets are listed in stored order, which need not be display order.
    std::sort(keys.begin(), keys.end());
    // Five seconds with a key frame every two give 0, 2 and 4 s.
    ASSERT_EQ(keys.size(), 3u) << out;
    EXPECT_NEAR(keys[0], 0.0, 1e-3);
    EXPECT_NEAR(keys[1], 2.0, 1e-3);
    EXPECT_NEAR(keys[2], 4.0, 1e-3);
}

// A flash in the picture and a tone in the sound at the same clock time must come out together,
// however the sound's blocks arrive.
TEST_F(RecorderTest, PictureAndSoundStayWithinOneFrame) {
    struct Case {
        const char* name;
        int blockFrames;        // samples per block
        double jitter;          // +- seconds on each block's stamp
        // Equal ends, such as -1 and -1, make an empty span, so no block is dropped.
        double gapFrom, gapTo;  // no blocks arrive in this span
        double audioStart;      // first block's stamp
    };
    const Case cases[] = {
        {"steady blocks of a 60 fps loop", 800, 0, -1, -1, 0},
        {"blocks stamped with jitter", 800, 0.004, -1, -1, 0},
        {"sound missing for a while", 800, 0, 0.4, 0.9, 0},
        {"sound starting late", 1024, 0, -1, -1, 0.3},
        {"large uneven blocks", 2048, 0.006, -1, -1, 0},
    };
    // Frame 45 at 30 fps. It comes after the longest gap and the latest start, so an error in
    // placing the sound has had time to build up and show.
    constexpr double kFlash = 1.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderSettings s = Small();
        auto rec = Mp4Recorder::Create(s, nullptr, folder);
        ASSERT_TRUE(rec);
        const auto dark = Solid(320, 240, 10), bright = Solid(320, 240, 240);
        std::mt19937 rng(3);
        // Seeded alike for every case. With jitter the first stamp can fall slightly below 0.
        std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter);
        double nextBlock = c.audioStart;
        for (int f = 0; f < 75; ++f) {  // 2.5 s
            const double t = f / 30.0;
            // The small margin keeps rounding in f / 30.0 from moving the flash to the next
            // picture.
            const bool flash = t >= kFlash - 1e-9;
            rec->CommitFrame((flash ? bright : dark).data(), 320, 240, FrameLayout::RgbaBottomUp, t);
            // Sends the blocks that begin before the next picture is due: two for 800 samples
            // (1/60 s each). Blocks of 2048 samples last 43 ms, longer than a picture, so some
            // pictures get none.
            while (nextBlock < t + 1.0 / 30) {
                const double stamp = nextBlock + jitter(rng);
                if (!(nextBlock >= c.gapFrom && nextBlock < c.gapTo)) {
                    // The contents follow the true time and only the stamp is jittered, so the
                    // tone still starts at 1.5 s on the clock.
                    auto b = Block(c.blockFrames, nextBlock, 48000, [](double x) { return x >= kFlash; });
                    rec->CommitSamples(b.data(), c.blockFrames, stamp);
                }
                // Moves on inside the gap too, so later blocks keep their place on the clock.
                nextBlock += static_cast<double>(c.blockFrames) / 48000;
            }
        }
        auto finish = rec->FinishWriting();
        finish->Wait();
        ASSERT_TRUE(finish->ok()) << finish->error();

        const auto frames = mediaprobe::FrameBrightness(finish->path());
        const auto sound = mediaprobe::Sound(finish->path());
        ASSERT_EQ(frames.size(), 75u);
        // 128 lies about midway between the two greys, 10 and 240, so compression noise cannot
        // cross it. The sound's limit of 0.1 is passed within a few samples of a 0.5 tone
        // starting. An index equal to the size means nothing was found, which the asserts rule
        // out.
        std::size_t firstBright = 0;
        while (firstBright < frames.size() && frames[firstBright] < 128) ++firstBright;
        std::size_t firstLoud = 0;
        while (firstLoud < sound.size() && std::fabs(sound[firstLoud]) < 0.1f) ++firstLoud;
        ASSERT_LT(firstBright, frames.size());
        ASSERT_LT(firstLoud, sound.size());
        const double pictureAt = static_cast<double>(firstBright) / 30;
        const double soundAt = static_cast<double>(firstLoud) / 48000;
        EXPECT_NEAR(pictureAt, kFlash, 1e-6);
        // The picture must sit on its exact frame, while the sound may be off by one picture, 33
        // ms.
        EXPECT_NEAR(soundAt, pictureAt, 1.0 / 30) << "picture at " << pictureAt << " s, sound at " << soundAt << " s";
        fs::remove(finish->path());
    }
}

// The engine's fixed steps at 60 fps: every other frame is taken, so 180 frames are 3 s of video.
TEST_F(RecorderTest, FramesFollowTheClockNotTheCallRate) {
    auto rec = Mp4Recorder::Create(Small(), nullptr, folder);
    ASSERT_TRUE(rec);
    const auto px = Solid(320, 240, 128);
    int taken = 0, wanted = 0;
    for (int f = 0; f < 180; ++f) {
        const double t = f / 60.0;
        // Asked before the commit, because an accepted frame uses up its tick. At 60 calls a
        // second, times 0 and 1/60 share the first tick of 1/30 s and 2/60 opens the next, so half
        // of the 180 calls are taken.
        if (rec->WantsFrame(t)) ++wanted;
        if (rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaBottomUp, t)) ++taken;
        EXPECT_FALSE(rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaBottomUp, t)) << "same tick twice";
    }
    EXPECT_EQ(wanted, 90);
    EXPECT_EQ(taken, 90);
    EXPECT_EQ(rec->framesCommitted(), 90);
    auto finish = rec->FinishWriting();
    finish->Wait();
    ASSERT_TRUE(finish->ok()) << finish->error();
    const auto probe = mediaprobe::Probe(finish->path());
    const auto* v = mediaprobe::Stream(probe, "video");
    ASSERT_TRUE(v);
    // ffprobe gives this count as a string, hence the quotes.
    EXPECT_EQ((*v)["nb_frames"], "90");
    EXPECT_NEAR(mediaprobe::Number(*v, "duration"), 3.0, 1e-3);
}

TEST_F(RecorderTest, BadPicturesAreRefusedAndChangeNothing) {
    auto rec = Mp4Recorder::Create(Small(), nullptr, folder);
    ASSERT_TRUE(rec);
    const auto px = Solid(320, 240, 1);
    // No pixels, no width and a time before the start are each refused while everything else is
    // valid. None may use up tick 0, or the good frame below would be turned away.
    EXPECT_FALSE(rec->CommitFrame(nullptr, 320, 240, FrameLayout::RgbaBottomUp, 0));
    EXPECT_FALSE(rec->CommitFrame(px.data(), 0, 240, FrameLayout::RgbaBottomUp, 0));
    EXPECT_FALSE(rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaBottomUp, -1));
    EXPECT_EQ(rec->framesCommitted(), 0);
    EXPECT_TRUE(rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaBottomUp, 0)) << "the tick is still free";
    // The call's result is not looked at here, so the unchanged sample count is what shows that a
    // null buffer was ignored.
    rec->CommitSamples(nullptr, 100, 0);
    EXPECT_EQ(rec->samplesCommitted(), 0);
}

TEST_F(RecorderTest, UnusableSettingsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(RecorderSettings&)> change;
    };
    // Every case spoils one field of otherwise good settings, so the refusal can be traced to that
    // field. Odd widths do not fit yuv420p, which halves the colour planes in both directions.
    const Case cases[] = {
        {"odd width", [](RecorderSettings& s) { s.width = 321; }},
        {"tiny", [](RecorderSettings& s) { s.height = 8; }},
        {"no frame rate", [](RecorderSettings& s) { s.frameRate = 0; }},
        {"no key frames", [](RecorderSettings& s) { s.keyFrameInterval = 0; }},
        {"too many channels", [](RecorderSettings& s) { s.channelCount = 9; }},
        {"sample rate too low", [](RecorderSettings& s) { s.sampleRate = 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderSettings s = Small();
        c.change(s);
        std::string error;
        EXPECT_FALSE(Mp4Recorder::Create(s, &error, folder));
        EXPECT_FALSE(error.empty());
        // A refused recording must not have created its temporary file already.
        EXPECT_TRUE(Files().empty());
    }
    std::string error;
    // The settings are good here, so the folder is the sole cause: nothing can be created under
    // /proc. The error has to name the path.
    EXPECT_FALSE(Mp4Recorder::Create(Small(), &error, "/proc/no-such-folder/x"));
    EXPECT_NE(error.find("/proc/no-such-folder/x"), std::string::npos) << error;
}

TEST_F(RecorderTest, AnUnfinishedRecordingLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<Mp4Recorder>&)> end;
    };
    const Case cases[] = {
        {"aborted", [](std::shared_ptr<Mp4Recorder>& r) { r->Abort(); }},
        {"destroyed while recording", [](std::shared_ptr<Mp4Recorder>& r) { r.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rec = Mp4Recorder::Create(Small(), nullptr, folder);
        ASSERT_TRUE(rec);
        const auto px = Solid(320, 240, 50);
        for (int f = 0; f < 20; ++f) rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaBottomUp, f / 30.0);
        c.end(rec);
        // After an abort this destroys the recorder; in the other case the pointer is already
        // empty and this does nothing. The folder is checked once the recorder is gone.
        rec.reset();
        EXPECT_TRUE(Files().empty()) << Files().front();
    }
}

TEST_F(RecorderTest, AbortReportsTheFinishAsFailed) {
    auto rec = Mp4Recorder::Create(Small(), nullptr, folder);
    ASSERT_TRUE(rec);
    auto finish = rec->FinishWriting();
    EXPECT_EQ(rec->FinishWriting(), finish) << "one finish per recording";
    finish->Wait();
    ASSERT_TRUE(finish->ok()) << "an empty recording still makes a file";

    auto second = Mp4Recorder::Create(Small(), nullptr, folder);
    ASSERT_TRUE(second);
    auto secondFinish = second->FinishWriting();
    // The finish is already under way, so the abort may arrive before or after it completes. Both
    // ends are accepted below: failed, with an error and no path, or complete, with a file that
    // exists.
    second->Abort();
    secondFinish->Wait();
    if (!secondFinish->ok()) {
        EXPECT_FALSE(secondFinish->error().empty());
        EXPECT_TRUE(secondFinish->path().empty());
    } else {
        EXPECT_TRUE(fs::exists(secondFinish->path())) << "a finish that won the race is a whole file";
    }
    // Both recordings share the folder, and aborting the second must leave the first one's file
    // alone.
    EXPECT_TRUE(fs::exists(finish->path()));
}

TEST_F(RecorderTest, FinishIsReportedOnTheMainThreadInALaterFrame) {
    // Frames of this engine deliver the callback, so it is created before the recorder.
    Engine engine;
    auto rec = Mp4Recorder::Create(Small(), nullptr, folder);
    ASSERT_TRUE(rec);
    const auto px = Solid(320, 240, 50);
    rec->CommitFrame(px.data(), 320, 240, FrameLayout::RgbaBottomUp, 0);
    auto finish = rec->FinishWriting();
    std::thread::id calledOn;
    // -1 is below any real frame number, so a callback that never ran fails the last check too.
    std::int64_t calledInFrame = -1;
    int calls = 0;
    const std::int64_t askedInFrame = engine.clock().frameCount;
    // Captures locals by reference, so it has to run before the test returns.
    finish->Then([&](const RecorderFinish& f) {
        ++calls;
        calledOn = std::this_thread::get_id();
        calledInFrame = engine.clock().frameCount;
        EXPECT_TRUE(f.ok());
    });
    // Blocks until the file is done but does not run the callback, which waits for a frame.
    finish->Wait();
    EXPECT_EQ(calls, 0) << "not from the encoder's thread";
    engine.Frame();
    engine.Frame();
    // Still one after two frames, so the callback is not repeated.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_GT(calledInFrame, askedInFrame);
}

TEST_F(RecorderTest, LeftoversOfGoneProcessesAreRemoved) {
    // The number before the dash is the process id. This one is above the largest id Linux hands
    // out, so no such process can be running.
    const fs::path gone = folder / "999999999-1.mp4.part";
    const fs::path mine = folder / (std::to_string(::getpid()) + "-77.mp4.part");
    const fs::path other = folder / "notes.txt";
    // Each temporary stream closes at once, leaving a small file in place before the clean-up
    // runs.
    for (const auto& p : {gone, mine, other}) std::ofstream(p) << "x";
    RemoveStaleRecordings(folder);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(mine)) << "this process may still be writing it";
    EXPECT_TRUE(fs::exists(other));
}

}  // namespace
