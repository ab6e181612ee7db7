// The executable draws what it runs: screenshots of chosen frames from the command line and from
// scripts, headless through EGL; --render none draws nothing.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

// A camera clearing to dark blue and a red square in the middle of an overlay canvas.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera",
   "components": [{"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": [0, 0, 0.5, 1]}}]},
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [{"name": "Square", "transform": {"type": "RectTransform", "sizeDelta": [200, 200]},
                 "components": [{"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]}
]})";

// Runs the built executable as a child process on a one-scene content folder and judges it by exit
// code, log file and pictures. Content, settings, log and stderr sit under tmp, so the tests don't
// affect each other.
class RenderRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tmp / "content" / "scenes");
        std::ofstream(tmp / "content" / "scenes" / "index.json") << R"({"scenes": ["start"]})";
        std::ofstream(tmp / "content" / "scenes" / "start.json") << kScene;
    }
    // The XDG assignments are a prefix of the shell command, so they reach the child and leave
    // this process as it was. Stderr goes to tmp/err, which the shell truncates on each call: read
    // it before the next Run.
    int Run(const std::string& args) {
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" + (tmp / "data").string() +
                                " XDG_STATE_HOME=" + (tmp / "state").string() + " XDG_CACHE_HOME=" + (tmp / "cache").string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" --headless --content ") + (tmp / "content").string() +
                                " --log-json " + (tmp / "log.jsonl").string() + " " + args + " >/dev/null 2>" +
                                (tmp / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: on Linux exit code 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2. Anything but a normal exit becomes -1, which
        // no test expects.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Collects the text of lines whose level isn't info, so errors are included, as are lines with
    // no level. Parsing without exceptions lets a broken line be skipped.
    std::vector<std::string> Warnings() {
        std::vector<std::string> out;
        std::ifstream in(tmp / "log.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("level", "") != "info") out.push_back(j.value("text", ""));
        }
        return out;
    }
    // Allows a difference of up to 3 per channel, since half of 255 may be rounded to 127 or 128.
    // Alpha isn't compared.
    static bool Near(platform::Color32 a, platform::Color32 b) {
        return std::abs(a.r - b.r) < 4 && std::abs(a.g - b.g) < 4 && std::abs(a.b - b.b) < 4;
    }
    TempDir tmp;
};

TEST_F(RenderRunTest, ScreenshotAtWritesThePictureOfThatFrame) {
    const fs::path shot = tmp / "start.png";
    ASSERT_EQ(Run("--frames 12 --screenshot-at 10:" + shot.string()), 0);
    auto png = platform::Texture2D::FromFile(shot.string());
    ASSERT_TRUE(png) << "no picture; warnings: " << (Warnings().empty() ? "" : Warnings().front());
    EXPECT_EQ(png->width(), 1280);
    EXPECT_EQ(png->height(), 720);
    // The 200 by 200 square is centred in 1280x720, so it spans about x 540 to 740 and y 260 to
    // 460. The point (640, 360) is inside and (100, 100) well outside.
    EXPECT_TRUE(Near(png->GetPixel(640, 360), platform::Color32(255, 0, 0, 255))) << "the square";
    EXPECT_TRUE(Near(png->GetPixel(100, 100), platform::Color32(0, 0, 128, 255))) << "the camera's colour";
}

TEST_F(RenderRunTest, AFrameTheRunNeverReachesIsReportedAndNoneIsDrawnWithoutRendering) {
    ASSERT_EQ(Run("--frames 5 --screenshot-at 50:" + (tmp / "late.png").string()), 0);
    EXPECT_FALSE(fs::exists(tmp / "late.png"));
    // Comparing the whole list also rules out further warnings, and after the second run below it
    // shows that the log doesn't keep the first run's line.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Screenshot at frame 50 not taken: the run ended at frame 5"});

    ASSERT_EQ(Run("--frames 5 --render none --screenshot-at 2:" + (tmp / "none.png").string()), 0);
    EXPECT_FALSE(fs::exists(tmp / "none.png"));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Screenshots are not written: rendering is off (--render none)"});
}

TEST_F(RenderRunTest, ScriptsTakeScreenshotsAndBadRequestsAreRefused) {
    const fs::path shot = tmp / "step.png";
    std::ofstream(tmp / "run.json") << R"([{"wait_frames": 3}, {"screenshot": ")" + shot.string() + R"("}])";
    // No --frames here: the run has to end by itself once the script is done.
    ASSERT_EQ(Run("--script " + (tmp / "run.json").string()), 0);
    auto png = platform::Texture2D::FromFile(shot.string());
    ASSERT_TRUE(png);
    EXPECT_TRUE(Near(png->GetPixel(640, 360), platform::Color32(255, 0, 0, 255)));

    for (const char* bad : {"--screenshot-at nonsense", "--screenshot-at 0:x.png", "--screenshot-at 12:", "--screenshot-at :x.png"})
        EXPECT_EQ(Run(std::string("--frames 1 ") + bad), 2) << bad;
    std::ofstream(tmp / "bad.json") << R"([{"screenshot": 7}])";
    EXPECT_EQ(Run("--script " + (tmp / "bad.json").string()), 2);
}

TEST_F(RenderRunTest, TheScreenSizeOptionSetsThePictureSizeAndRefusesBadSizes) {
    struct Case {
        const char* size;
        int w, h;
    };
    for (const Case c : {Case{"1024x768", 1024, 768}, Case{"640x480", 640, 480}, Case{"720x1280", 720, 1280}}) {
        SCOPED_TRACE(c.size);
        const fs::path shot = tmp / "sized.png";
        // The name is reused, so an old picture must not stand in for one this run failed to
        // write.
        fs::remove(shot);
        ASSERT_EQ(Run(std::string("--size ") + c.size + " --frames 4 --screenshot-at 3:" + shot.string()), 0);
        auto png = platform::Texture2D::FromFile(shot.string());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width(), c.w);
        EXPECT_EQ(png->height(), c.h);
        EXPECT_TRUE(Near(png->GetPixel(c.w / 2, c.h / 2), platform::Color32(255, 0, 0, 255))) << "the square in the middle";
        // Half the square is 100 pixels, so 110 to the right of the middle is just past its edge.
        // Holding at the three sizes, this shows that the square isn't scaled with the screen.
        EXPECT_TRUE(Near(png->GetPixel(c.w / 2 + 110, c.h / 2), platform::Color32(0, 0, 128, 255))) << "and no larger";
    }
    // Besides malformed text, the list has sizes that parse but are out of range, such as a width
    // of 15 and a height of 4097.
    for (const char* bad : {"1024", "x768", "1024x", "0x768", "15x768", "1024x4097", "axb", "1024x768x2", "-640x480", "10000x10"}) {
        EXPECT_EQ(Run(std::string("--frames 1 --size ") + bad), 2) << bad;
        std::ifstream err(tmp / "err");
        std::stringstream text;
        text << err.rdbuf();
        EXPECT_NE(text.str().find("takes WIDTHxHEIGHT"), std::string::npos) << bad << ": " << text.str();
    }
}

}  // namespace
