// Real runs of the VR mode on the app's content: the gaze menu, the gyroscope steps, a dinosaur
// scene in the stereo view, and the way back to the AR scene.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"
#include "platform/math/Quaternion.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::TempDir;

struct Line {
    long frame;
    std::string level, text;
};

class VrRunTest : public ::testing::Test {
protected:
    int Run(const std::string& args, const std::string& script) {
        std::ofstream(tmp / "run.json") << script;
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" + (tmp / "data").string() +
                                " XDG_STATE_HOME=" + (tmp / "state").string() + " XDG_CACHE_HOME=" + (tmp / "cache").string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" --headless --log-json ") + (tmp / "log.jsonl").string() +
                                " --script " + (tmp / "run.json").string() + " " + args + " >/dev/null 2>" +
                                (tmp / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::vector<Line> Log() {
        std::vector<Line> out;
        std::ifstream in(tmp / "log.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) out.push_back({j.value("frame", 0L), j.value("level", ""), j.value("text", "")});
        }
        return out;
    }
    // The frame of the first line with that text after frame `after`; -1 when none.
    long FrameOf(const std::string& text, long after = 0) {
        for (const Line& l : Log())
            if (l.frame > after && l.text == text) return l.frame;
        return -1;
    }
    json Dump(const std::string& name) {
        std::ifstream in(tmp / name);
        return json::parse(in, nullptr, false);
    }
    // The object at `path` in the scene `scene` of a dump; null when missing.
    static const json* Find(const json& dump, const std::string& scene, const std::string& path) {
        for (const auto& s : dump["scenes"]) {
            if (s["name"] != scene) continue;
            const json* list = &s["objects"];
            const json* found = nullptr;
            std::stringstream parts(path.substr(1));
            for (std::string part; std::getline(parts, part, '/');) {
                found = nullptr;
                for (const auto& o : *list)
                    if (o["name"] == part) found = &o;
                if (!found) return nullptr;
                list = &(*found)["children"];
            }
            return found;
        }
        return nullptr;
    }
    static const json* Component(const json* o, const std::string& type) {
        if (!o) return nullptr;
        for (const auto& c : (*o)["components"])
            if (c["type"] == type) return &c["fields"];
        return nullptr;
    }
    std::string Path(const std::string& name) const { return (tmp / name).string(); }
    TempDir tmp;
};

// The start-up reaches the AR scene first, so that what follows is what a user does from there.
TEST_F(VrRunTest, TheGazeMenuLoadsAVrSceneAndTheBackKeyLeadsToTheArScene) {
    const std::string script = R"([{"wait_frames": 700},
        {"gyro": {"view": [0, 90, 0]}},
        {"load_scene": "dino_loading_VR"}, {"wait_frames": 90},
        {"dump_scene": ")" + Path("menu.json") + R"("},
        {"gyro": {"view": [0, -44, 0]}}, {"wait_frames": 1}, {"dump_scene": ")" + Path("gaze.json") + R"("},
        {"wait_seconds": 2.5}, {"dump_scene": ")" + Path("vr1.json") + R"("},
        {"key": "escape"}, {"wait_frames": 120}, {"dump_scene": ")" + Path("back.json") + R"("}])";
    ASSERT_EQ(Run("--render none", script), 0) << std::ifstream(tmp / "err").rdbuf();

    const long menu = FrameOf("VRMenu Start");
    ASSERT_GT(menu, 0);
    EXPECT_EQ(FrameOf("SelectedScreen - vrsc_menu", menu - 1), menu);
    EXPECT_EQ(FrameOf("Canvas Width: 1280", menu - 2), menu - 1) << "the stereo view comes up with the scene";

    // Looking to the right: the camera's yaw is the gyroscope's, less the calibration of the start (0).
    json d = Dump("menu.json");
    const json* cam = Find(d, "dino_vr_menu", "/CBCam/CameraHome/Main Camera");
    ASSERT_TRUE(cam);
    EXPECT_TRUE((*cam)["active"].get<bool>()) << "shown half a second after the start";
    EXPECT_NEAR((*cam)["transform"]["rotation"][1].get<double>(), 90, 0.01);
    const json* rig = Component(Find(d, "dino_vr_menu", "/CBCam/GyroParent/GyroController"), "GyroController");
    ASSERT_TRUE(rig) << "the controller moved under the gyro parent";
    EXPECT_TRUE((*rig)["gyroEnabled"].get<bool>());
    EXPECT_NEAR((*rig)["_appliedGyroYAngle"].get<double>(), 90, 0.01);
    EXPECT_DOUBLE_EQ((*rig)["_calibrationYAngle"].get<double>(), 0);
    const json* audio = Component(Find(d, "DontDestroyOnLoad", "/AudioController"), "AudioController");
    ASSERT_TRUE(audio);
    EXPECT_EQ((*audio)["lastPlayedBGM"], "menu_theme") << "the menu's music";

    // Turned to the first entry, the gaze finds its button and the dwell runs for two seconds.
    d = Dump("gaze.json");
    cam = Find(d, "dino_vr_menu", "/CBCam/CameraHome/Main Camera");
    ASSERT_TRUE(cam);
    EXPECT_NEAR((*cam)["transform"]["rotation"][1].get<double>(), 316, 0.01);
    const json* pointer = Component(Find(d, "dino_vr_menu", "/GazePointer"), "gyPointer");
    ASSERT_TRUE(pointer);
    EXPECT_EQ((*pointer)["hitName"], "BTN_1");
    const long loaded = FrameOf("SelectedScreen - vrsc_dimorphodon");
    ASSERT_GT(loaded, 0) << "the first entry loads dino_vr1";
    d = Dump("vr1.json");
    EXPECT_TRUE(Find(d, "dino_vr1", "/Dinosaur"));
    EXPECT_FALSE(Find(d, "dino_vr_menu", "/Menu"));
    const json* xr = Component(Find(d, "DontDestroyOnLoad", "/mainXRSettings"), "mainXRSettings");
    ASSERT_TRUE(xr);
    EXPECT_FALSE((*xr)["isPositional"].get<bool>()) << "VR mode";
    audio = Component(Find(d, "DontDestroyOnLoad", "/AudioController"), "AudioController");
    ASSERT_TRUE(audio);
    EXPECT_EQ((*audio)["lastPlayedBGM"], "") << "no music in the dinosaur's landscape";

    // The back key resets VR, then the AR loading scene leads on to the AR scene.
    EXPECT_GT(FrameOf("SelectedScreen - cardsc", loaded), loaded);
    d = Dump("back.json");
    EXPECT_FALSE(Find(d, "dino_vr1", "/Dinosaur"));
    xr = Component(Find(d, "DontDestroyOnLoad", "/mainXRSettings"), "mainXRSettings");
    ASSERT_TRUE(xr);
    EXPECT_TRUE((*xr)["isPositional"].get<bool>());
}

TEST_F(VrRunTest, ADinosaurSceneShowsTheSameViewToBothEyes) {
    const std::string script = R"([{"load_scene": "dino_vr5"}, {"wait_frames": 20},
        {"screenshot": ")" + Path("trex.png") + R"("}])";
    ASSERT_EQ(Run("--frames 25", script), 0);
    auto png = platform::Texture2D::FromFile(Path("trex.png"));
    if (!png) GTEST_SKIP() << "no picture (no EGL device)";
    ASSERT_EQ(png->width(), 1280);
    int same = 0, total = 0, dinosaur = 0;
    const platform::Color32 sky = png->GetPixel(320, 700);  // rows run bottom to top
    for (int y = 0; y < 720; y += 8)
        for (int x = 0; x < 640; x += 8) {
            const platform::Color32 l = png->GetPixel(x, y), r = png->GetPixel(x + 640, y);
            ++total;
            if (std::abs(l.r - r.r) < 3 && std::abs(l.g - r.g) < 3 && std::abs(l.b - r.b) < 3) ++same;
        }
    // The T-rex stands in the middle of each half: a warm tan, unlike the grey-blue sky and the
    // dark ground.
    for (int y = 200; y < 520; y += 4)
        for (int x = 240; x < 400; x += 4) {
            const platform::Color32 c = png->GetPixel(x, y);
            if (c.r > 120 && c.r > c.g && c.g > c.b && c.r - c.b > 40) ++dinosaur;
        }
    EXPECT_EQ(same, total) << "both eyes show the same picture";
    EXPECT_GT(dinosaur, 40) << "the dinosaur in the middle of the view";
    EXPECT_GT(sky.b, sky.r) << "the sky above";
}

}  // namespace
