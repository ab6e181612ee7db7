/*
 * Runs the track command on card pictures and checks the JSON it writes per frame, its summary and
 * its refusals. WriteFrames renders a still card through a synthetic camera into image files and
 * keeps the true corners; Run then feeds the files to the command, and Lines parses the output for
 * comparison with that truth. Run clears the captured streams first, so out_ and err_ describe the
 * latest call.
 */
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/TrackCommand.h"
#include "platform/log/Log.h"
#include "platform/tracking/SyntheticCamera.h"

namespace fs = std::filesystem;

namespace {

const fs::path kCards = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "cards";

class TrackCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("kestrel-track-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_ / "targets");
        fs::create_directories(dir_ / "frames");
        fs::create_directories(dir_ / "data");
        // Two targets are installed but WriteFrames shows one, so a wrong match would appear under
        // the other name.
        for (const char* name : {"triceratops", "stegosaurus"}) fs::copy_file(kCards / (std::string(name) + ".png"), dir_ / "targets" / (std::string(name) + ".png"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Pictures of stegosaurus held still, as a folder of frames.
    void WriteFrames(int count) {
        std::vector<cv::Mat> pictures = {cv::imread((dir_ / "targets" / "stegosaurus.png").string())};
        platform::SyntheticScenario s;
        s.size = {480, 360};
        s.frames = count;
        platform::SyntheticCard card;
        platform::SyntheticKey k;
        k.coverage = 0.2;
        k.tiltDeg = 15;
        k.rollDeg = 5;
        // One key holds the pose for the whole scenario, so a single set of corners serves as the
        // truth for each frame.
        card.keys = {k};
        s.cards = {card};
        platform::SyntheticCamera camera(pictures, platform::LoadPictures(kCards / "backgrounds"), s);
        platform::CameraFrame frame;
        while (camera.Read(frame)) {
            char name[32];
            // Zero padding makes name order match frame order, which unpadded numbers lose from 10
            // on, as f10 sorts before f2.
            std::snprintf(name, sizeof name, "f%03d.png", int(frame.index));
            cv::imwrite((dir_ / "frames" / name).string(), frame.image);
        }
        truth_ = camera.Truth()[0].corners;
    }

    // Adds a data folder inside dir_, so the command isn't pointed at the user's own. The vector
    // is a copy, and the caller's arguments stay as they were.
    int Run(std::vector<std::string> args) {
        args.push_back("--data-dir");
        args.push_back((dir_ / "data").string());
        out_.str("");
        err_.str("");
        return kestrel::RunTrack(args, out_, err_);
    }

    fs::path dir_;
    std::ostringstream out_, err_;
    std::array<cv::Point2f, 4> truth_;
};

// parse throws on a line that isn't JSON, blank ones included, so stray text in the output fails
// the test. A final newline adds no extra entry.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

}  // namespace

TEST_F(TrackCommand, WritesOneJsonLinePerFrameWithCornersAndPose) {
    WriteFrames(4);
    const fs::path json = dir_ / "out.jsonl";
    ASSERT_EQ(Run({"--targets", (dir_ / "targets").string(), "--camera", "images:" + (dir_ / "frames").string(), "--json", json.string()}), 0)
        << err_.str();
    std::ifstream in(json);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        EXPECT_EQ(l["frame"], i);
        EXPECT_GE(l["ms"].get<double>(), 0.0);
        ASSERT_EQ(l["instances"].size(), 1u) << "frame " << i;
        const auto& inst = l["instances"][0];
        EXPECT_EQ(inst["target"], "stegosaurus");
        ASSERT_EQ(inst["corners"].size(), 4u);
        // Corners are matched by index, so their order counts as well as their place.
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(inst["corners"][c][0].get<double>(), truth_[c].x, 3.0);
            EXPECT_NEAR(inst["corners"][c][1].get<double>(), truth_[c].y, 3.0);
        }
        EXPECT_EQ(inst["pose"]["position"].size(), 3u);
        EXPECT_EQ(inst["pose"]["rotation"].size(), 4u);
        EXPECT_GT(inst["pose"]["position"][2].get<double>(), 0.0);  // in front of the camera
    }
    // The card is in view from the first frame, so it is found once, there, and the second frame
    // has no event. The summary below agrees: 1 found, 0 lost.
    EXPECT_EQ(lines[0]["events"], nlohmann::json::parse(R"([{"event":"found","id":1,"target":"stegosaurus"}])"));
    EXPECT_TRUE(lines[1]["events"].empty());
    EXPECT_EQ(err_.str(), "track: 4 frames, 1 found, 0 lost\n");
    EXPECT_TRUE(out_.str().empty());
}

TEST_F(TrackCommand, FramesLimitAndStandardOutput) {
    // Without --json the lines go to standard output. Numbering starts at 0, so five frames end
    // with frame 4.
    ASSERT_EQ(Run({"--targets", (dir_ / "targets").string(), "--camera", "synthetic:3", "--frames", "5", "--size", "320x240"}), 0) << err_.str();
    auto lines = Lines(out_.str());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back()["frame"], 4);
}

TEST_F(TrackCommand, ProblemsGiveAClearMessageAndStatus) {
    const std::string targets = (dir_ / "targets").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // start of what is written to err (or logged)
    };
    // Status 2 is for arguments refused as written, 1 for a camera, folder or output file that
    // can't be opened. An empty message means the reason is expected as a log entry instead of on
    // err.
    const std::vector<Case> cases = {
        {{"--camera", "synthetic"}, 2, "track: needs --targets DIR and a camera"},
        {{"--targets", targets, "--frames", "many", "--camera", "synthetic"}, 2, "track: --frames must be a whole number"},
        {{"--targets", targets, "--size", "big", "--camera", "synthetic"}, 2, "track: --size must be WIDTHxHEIGHT"},
        {{"--targets", targets, "--bogus", "1"}, 2, "track: unknown argument \"--bogus\""},
        {{"--targets", targets, "--camera", "file:" + (dir_ / "missing.mp4").string()}, 1, ""},
        {{"--targets", (dir_ / "nothing").string(), "--camera", "synthetic"}, 1, ""},
        {{"--targets", targets, "--camera", "synthetic", "--json", (dir_ / "no" / "such" / "dir.jsonl").string()}, 1, "track: cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        // A fresh capture per case, made before the run, keeps the count of error lines to that
        // case alone.
        platform::ScopedLogCapture log;
        EXPECT_EQ(Run(c.args), c.status);
        if (!c.message.empty()) {
            // Searching backwards from position 0 can match just at the start, so this is a prefix
            // test.
            EXPECT_EQ(err_.str().rfind(c.message, 0), 0u) << err_.str();
        } else {
            EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);  // the source's or the folder's line
        }
    }
}
