// Card tracking in real headless runs: the camera opens in the AR scene only, once the camera
// permission is granted, closes with the scene, and a seeded run repeats byte for byte.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/folders/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    int status = -1;
    std::string log, dump, err;
    bool Logged(const std::string& text) const { return log.find("\"text\":\"" + text) != std::string::npos; }
};

class CameraRunTest : public ::testing::Test {
protected:
    // A run in `home` (its XDG folders and data folder inside): the AR scene straight away, then
    // `steps`, then a scene dump.
    RunResult Start(const fs::path& home, const std::string& args, const std::string& steps) {
        fs::create_directories(home);
        const fs::path script = home / "script.json";
        std::ofstream(script) << R"([{"load_scene": "dino_ARVR_EasyAR"}, )" << steps << "]";
        const std::string env = "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                                (home / "xdg-data").string() + " XDG_STATE_HOME=" + (home / "state").string() +
                                " XDG_CACHE_HOME=" + (home / "cache").string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" --headless --render none --script ") +
                                script.string() + " --data-dir " + (home / "data").string() + " --log-json " +
                                (home / "log.jsonl").string() + " --dump-scene " + (home / "dump.json").string() +
                                " --set camera.width=320 --set camera.height=240 " + args + " >/dev/null 2>" +
                                (home / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        RunResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.log = Slurp(home / "log.jsonl");
        r.dump = Slurp(home / "dump.json");
        r.err = Slurp(home / "err");
        return r;
    }
    TempDir tmp;
};

TEST_F(CameraRunTest, TheCameraOpensInTheArSceneOnlyWithThePermission) {
    struct Case {
        const char* name;
        std::string args;
        bool camera;
    };
    const Case cases[] = {
        {"granted", "--camera synthetic:1", true},
        {"denied", "--camera synthetic:1 --set permissions.camera=deny", false},
        {"never-ask", "--camera synthetic:1 --set permissions.camera=never_ask", false},
        {"no-camera", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Start(tmp / c.name, c.args, R"({"wait_frames": 60}, {"stop": true})");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.Logged("Camera opened: "), c.camera) << r.log;
        // The synthetic camera of seed 1 shows a card within these frames.
        EXPECT_EQ(r.Logged("Card found: "), c.camera) << r.log;
    }
}

TEST_F(CameraRunTest, TheCameraClosesWhenTheArSceneUnloads) {
    RunResult r = Start(tmp / "run", "--camera synthetic:1",
                  R"({"wait_frames": 5}, {"load_scene": "dino_libs"}, {"wait_frames": 60}, {"stop": true})");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto closed = r.log.find("\"text\":\"Camera closed\"");
    ASSERT_NE(closed, std::string::npos) << r.log;
    EXPECT_LT(r.log.find("\"text\":\"Camera opened: "), closed);
    EXPECT_EQ(r.log.find("\"text\":\"Card found: ", closed), std::string::npos) << "nothing tracked afterwards";
}

// Two runs with the same seed in the same place: the same log and the same scene, byte for byte.
TEST_F(CameraRunTest, ASeededRunWithTheSyntheticCameraRepeatsExactly) {
    const std::string steps = R"({"wait_frames": 60}, {"stop": true})";
    RunResult first = Start(tmp / "run", "--camera synthetic:1 --set random.seed=7", steps);
    fs::remove_all(tmp / "run");
    RunResult second = Start(tmp / "run", "--camera synthetic:1 --set random.seed=7", steps);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(first.Logged("Card found: ")) << "the comparison covers tracking";
    EXPECT_FALSE(first.dump.empty());
    EXPECT_EQ(first.log, second.log);
    EXPECT_EQ(first.dump, second.dump);
}

}  // namespace
