/*
 * Exercises the model command in-process: the arm fixture goes through RunModel, and the exit
 * status, the JSON on out and the messages on err are checked against known contents. The tests
 * cover the printed description with an optional pose, refused input, and a screenshot read back
 * pixel by pixel. The fixture gives them a temporary folder for bad files and pictures. The
 * screenshot test skips itself when the command reports that it has no renderer.
 */
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ModelCommand.h"
#include "platform/folders/FileUtil.h"
#include "platform/graphics/Texture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kArm = std::string(KESTREL_RENDER_FIXTURES) + "/skinned_arm.glb";

struct Result {
    int status;
    std::string out, err;
};

// Bundles one call for the tests. The kestrel:: prefix matters: unqualified, the name would find
// this wrapper, which takes no streams.
Result RunModel(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = kestrel::RunModel(args, out, err);
    return {status, out.str(), err.str()};
}

class ModelCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random draws go into the name so that test processes running side by side don't
        // share, or delete, one another's folder.
        dir = fs::temp_directory_path() / ("kestrel-model-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(ModelCommand, PrintsNodesJointsClipsTrianglesAndBounds) {
    const Result r = RunModel({kArm});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["name"], "skinned_arm");
    EXPECT_EQ(j["joints"], json::array({"Root", "Upper"}));
    EXPECT_EQ(j["triangles"], 36);
    ASSERT_EQ(j["nodes"].size(), 4u);
    EXPECT_EQ(j["nodes"][3]["path"], "Arm/Root/Upper");
    EXPECT_EQ(j["nodes"][1]["skin"], 0);
    std::map<std::string, std::pair<float, bool>> clips;
    for (const auto& c : j["clips"]) clips[c["name"]] = {c["length"].get<float>(), c["loop"].get<bool>()};
    EXPECT_EQ(clips, (std::map<std::string, std::pair<float, bool>>{{"bend", {1.f, false}}, {"idle", {2.f, true}}, {"lift", {1.f, false}}}));
    EXPECT_NEAR(j["bounds"]["size"][1].get<float>(), 2, 1e-4);
    EXPECT_TRUE(j["extras"].is_object());
    EXPECT_FALSE(j.contains("pose"));

    // Posed at the end of "bend" the upper half lies sideways: the model is lower.
    const Result bent = RunModel({kArm, "--clip", "bend", "--time", "1"});
    ASSERT_EQ(bent.status, 0) << bent.err;
    const json p = json::parse(bent.out)["pose"];
    EXPECT_EQ(p["clip"], "bend");
    EXPECT_LT(p["bounds"]["max"][1].get<float>(), 1.25f);
}

TEST_F(ModelCommand, BadFilesAndOptionsGiveOneLineAndTheirStatus) {
    std::ofstream(dir / "garbage.glb") << "not a model at all";
    const std::string garbage = (dir / "garbage.glb").string();
    const std::string missing = (dir / "missing.glb").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string needle;  // in the first line of the error
    } cases[] = {
        {{missing}, 1, missing},
        {{garbage}, 1, garbage},
        {{kArm, "--clip", "dance"}, 1, "no clip \"dance\" (clips: bend, idle, lift)"},
        {{kArm, "--size", "big"}, 2, "--size takes WxH"},
        {{kArm, "--size", "8x8"}, 2, "--size takes WxH"},
        {{kArm, "--time", "-1"}, 2, "usage: kestrel model"},
        {{kArm, "--time", "soon"}, 2, "usage: kestrel model"},
        {{kArm, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{}, 2, "usage: kestrel model"},
    };
    // Status 2 marks arguments that are refused, 1 well-formed ones whose file or clip can't be
    // used. Out must stay empty in both cases, so a reader of the JSON gets no half result.
    for (const Case& c : cases) {
        const Result r = RunModel(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        const std::string first = r.err.substr(0, r.err.find('\n'));
        EXPECT_NE(first.find(c.needle), std::string::npos) << "got: " << r.err;
    }
}

TEST_F(ModelCommand, ScreenshotDrawsTheModelAtTheSizeAsked) {
    // SetUp doesn't create shots, so the picture can be read back only if the command makes the
    // parent folder.
    const fs::path png = dir / "shots" / "arm.png";
    const Result r = RunModel({kArm, "--clip", "bend", "--time", "0.5", "--screenshot", png.string(), "--size", "200x150"});
    if (r.status == 1 && r.err.find("no renderer") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["screenshot"], png.string());
    auto bytes = platform::ReadFile(png, 1u << 24);
    ASSERT_TRUE(bytes);
    platform::Texture2D picture(0, 0);
    ASSERT_TRUE(picture.LoadImage(*bytes));
    EXPECT_EQ(picture.width(), 200);
    EXPECT_EQ(picture.height(), 150);
    // The background is one colour; the model covers a good part of the picture.
    const auto corner = picture.GetPixel(0, 0);
    // Counts pixels whose red, green and blue differences from the corner add up to more than 30:
    // 12 + 10 + 9 counts, 10 + 10 + 10 does not. More than 1500 of the 30000 pixels must qualify.
    // The corner has to be background, or the count would measure the wrong part.
    int model = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const auto c = picture.GetPixel(x, y);
            if (std::abs(c.r - corner.r) + std::abs(c.g - corner.g) + std::abs(c.b - corner.b) > 30) ++model;
        }
    EXPECT_GT(model, 200 * 150 / 20);
}

}  // namespace
