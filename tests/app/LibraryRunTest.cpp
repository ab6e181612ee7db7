// The library and holo scenes in real runs on the real content: the list, the viewer, the swipe,
// the spoken description, the way back, and the holo scene's steps and actions.
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::TempDir;

// A file that cannot be opened gives an empty string, so a caller that parses the result as JSON
// gets an exception rather than a silent pass.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The loading sequence has brought the card scene up by this frame.
constexpr int kLoaded = 800;
// Ends in a slash so that an item's name can be appended directly to form the path of a tap.
const std::string kList = "/Canvas/List/Scroll/Viewport/Content/";

class LibraryRunTest : public ::testing::Test {
protected:
    // Runs the executable through the shell with its own XDG folders and returns its exit code, or
    // -1 if it did not exit normally. Each call overwrites the captured output of the one before,
    // so read "out" and "err" before running anything else.
    int Run(const std::string& args) {
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" + (tmp / "data").string() +
                                " XDG_STATE_HOME=" + (tmp / "state").string() + " XDG_CACHE_HOME=" + (tmp / "cache").string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" ") + args + " >" + (tmp / "out").string() + " 2>" +
                                (tmp / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // A headless run without drawing: the steps after the start-up, then the end.
    void Play(json steps) {
        // The braces build an array holding one object, the initial wait. The caller's steps and
        // the final stop are appended to it, so frame counts in a test start after the loading
        // sequence.
        json script = json::array({{{"wait_frames", kLoaded}}});
        for (auto& s : steps) script.push_back(s);
        script.push_back({{"stop", true}});
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the executable opens it.
        std::ofstream(tmp / "run.json") << script.dump();
        // A fatal assertion in a helper leaves only the helper. The test body goes on after a
        // failed run and will usually stumble over a missing dump next.
        ASSERT_EQ(Run("--headless --render none --data-dir " + (tmp / "app-data").string() + " --script " +
                      (tmp / "run.json").string() + " --log-json " + (tmp / "log.jsonl").string()),
                  0)
            << Slurp(tmp / "err");
    }
    // Starts another process to read the stored value, so it sees what the earlier run saved, not
    // its memory. The exit code is ignored: a failed command shows up as whatever it printed,
    // usually an unequal value.
    std::string Pref(const std::string& key) {
        Run("prefs get " + key);
        std::string v = Slurp(tmp / "out");
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    }
    json Dump(const std::string& name) { return json::parse(Slurp(tmp / (name + ".json"))); }
    // Builds the same path from the name as Dump does, so a step called "list" is read back with
    // Dump("list") once Play has returned.
    json DumpStep(const std::string& name) { return {{"dump_scene", (tmp / (name + ".json")).string()}}; }
    // Compares the whole text of a log line, not a part of it, and covers the entire run including
    // the start-up.
    bool Logged(const std::string& text) {
        std::istringstream lines(Slurp(tmp / "log.jsonl"));
        for (std::string line; std::getline(lines, line);)
            if (json::parse(line)["text"] == text) return true;
        return false;
    }
    // A slow one-finger drag across the swipe area (the bottom quarter), `pixels` to the right.
    static json Swipe(float pixels) {
        json points = json::array();
        // Twenty-one points lead from x = 640 to 640 + pixels in equal steps. For -60 they are 3
        // pixels apart and end at 580.
        for (int i = 0; i <= 20; ++i) points.push_back({640 + pixels * static_cast<float>(i) / 20.f, 60});
        // Ten more points at the end position keep the finger still before it lifts, so the
        // gesture does not end in motion.
        for (int i = 0; i < 10; ++i) points.push_back({640 + pixels, 60});
        // The outer array has one entry per finger, so the single track is wrapped once more.
        return {{"gesture", json::array({points})}};
    }
    TempDir tmp;
};

// Takes one path segment per call and recurses into the children with the rest. For "/Canvas/List"
// the slash is found at 7, the head is "Canvas" and the next call gets "/List". The path must
// begin with a slash. The first object with a matching name is followed, and later siblings of the
// same name are not tried.
const json* FindObject(const json& objects, const std::string& path) {
    const auto slash = path.find('/', 1);
    const std::string head = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    for (const json& o : objects)
        if (o["name"] == head) return slash == std::string::npos ? &o : FindObject(o["children"], path.substr(slash));
    return nullptr;
}

// Returns null if the scene or the object is absent. The pointer leads into the dump passed in, so
// the dump must outlive it; the tests therefore keep a dump in a named variable before
// dereferencing the result.
const json* Find(const json& dump, const std::string& scene, const std::string& path) {
    for (const json& s : dump["scenes"])
        if (s["name"] == scene) return FindObject(s["objects"], path);
    return nullptr;
}

// Keeps the order of the dump, and the test that compares the list with a fixed vector depends on
// that order.
std::vector<std::string> Scenes(const json& dump) {
    std::vector<std::string> out;
    for (const json& s : dump["scenes"]) out.push_back(s["name"]);
    return out;
}

// The dinosaur standing on the viewer's turntable.
std::string OnStand(const json& dump) {
    const json* stand = Find(dump, "dino_libs", "/Stage/Turntable/Stand");
    // An absent stand and one without children both count as an empty turntable. The null test
    // must come first, since the second condition dereferences the pointer.
    if (!stand || !stand->contains("children")) return "";
    for (const json& c : (*stand)["children"])
        if (c["active"] == true) return c["name"];
    return "";
}

// Gives the clip of the first AudioSource on the object. A missing object, a missing component and
// a source without a clip all give an empty string, so a comparison with a clip name fails cleanly
// in each case.
std::string ClipOf(const json& dump, const std::string& path) {
    const json* o = Find(dump, "dino_libs", path);
    if (!o) return "";
    for (const json& c : (*o)["components"])
        if (c["type"] == "AudioSource") return c["fields"].value("clip", "");
    return "";
}

TEST_F(LibraryRunTest, ATapOnAnItemOpensTheViewerAndTheDescriptionIsSpoken) {
    // The list is dumped before the tap and the viewer 200 frames after it, which leaves time for
    // the spoken name to be followed by the description.
    Play({{{"load_scene", "dino_libs"}}, {{"wait_frames", 30}}, DumpStep("list"),
          {{"tap", kList + "triceratops"}}, {{"wait_frames", 200}}, DumpStep("viewer")});
    const json list = Dump("list");
    ASSERT_TRUE(Find(list, "dino_libs", "/Canvas/List"));
    EXPECT_EQ((*Find(list, "dino_libs", "/Canvas/List"))["active"], true);
    EXPECT_EQ((*Find(list, "dino_libs", "/Canvas/Viewer"))["active"], false);
    // The constant's trailing slash is cut off and written again with the name. Two slashes in a
    // row would make FindObject look for an object with an empty name.
    EXPECT_EQ((*Find(list, "dino_libs", kList.substr(0, kList.size() - 1) + "/kamuysaurus"))["active"], false)
        << "educational entries only in educational mode";

    const json viewer = Dump("viewer");
    EXPECT_EQ((*Find(viewer, "dino_libs", "/Canvas/Viewer"))["active"], true);
    EXPECT_EQ(OnStand(viewer), "triceratops");
    EXPECT_EQ(Pref("cv"), "1");
    EXPECT_EQ(Pref("c_dino"), "triceratops");
    EXPECT_EQ(ClipOf(viewer, "/Voice"), "res:Packs/Audio/eng/title/triceratops") << "the name was spoken";
    EXPECT_EQ(ClipOf(viewer, "/VDesc"), "res:Packs/Audio/eng/desc_third_grade/triceratops") << "then the description";
    EXPECT_TRUE(Logged("displaying dino : "));
}

TEST_F(LibraryRunTest, TheModeButtonsSpeakTheDescriptionOfTheirSet) {
    // Each mode button is tapped and dumped five frames later. The preschool set comes first, so
    // the third-grade clip at the end has to come from the second tap and not from the state the
    // viewer opened in.
    Play({{{"load_scene", "dino_libs"}}, {{"wait_frames", 30}}, {{"tap", kList + "triceratops"}}, {{"wait_frames", 60}},
          {{"tap", "/Canvas/Viewer/Info/Modes/BVoPreBtn"}}, {{"wait_frames", 5}}, DumpStep("preschool"),
          {{"tap", "/Canvas/Viewer/Info/Modes/BVoThirdBtn"}}, {{"wait_frames", 5}}, DumpStep("third")});
    const json pre = Dump("preschool");
    EXPECT_EQ(ClipOf(pre, "/VDesc"), "res:Packs/Audio/eng/desc_preschool/triceratops");
    EXPECT_EQ((*Find(pre, "dino_libs", "/Canvas/Viewer/Info/Modes/BVoPreBtn/On"))["active"], true);
    EXPECT_EQ((*Find(pre, "dino_libs", "/Canvas/Viewer/Info/Modes/BVoThirdBtn/On"))["active"], false);
    EXPECT_EQ(ClipOf(Dump("third"), "/VDesc"), "res:Packs/Audio/eng/desc_third_grade/triceratops");
    // The third-grade button was the last one tapped, so its mode is the one left in the
    // preferences.
    EXPECT_EQ(Pref("vo_mode"), "1");
}

TEST_F(LibraryRunTest, SwipesAndKeysStepThroughTheDinosaurs) {
    // From triceratops the steps run to brachiosaurus, back to triceratops, then to tyrannosaurus,
    // where one more swipe changes nothing. Left then wraps to apatosaurus and Right returns to
    // tyrannosaurus. Each step is followed by 90 frames so that one change has finished before the
    // next input.
    Play({{{"set_pref", "cv"}, {"value", 1}}, {{"set_pref", "c_dino"}, {"value", "triceratops"}},
          {{"load_scene", "dino_libs"}}, {{"wait_frames", 30}}, {{"tap", kList + "triceratops"}}, {{"wait_frames", 60}},
          Swipe(-60), {{"wait_frames", 90}}, DumpStep("next"),
          Swipe(60), {{"wait_frames", 90}}, DumpStep("back"),
          Swipe(60), {{"wait_frames", 90}}, Swipe(60), {{"wait_frames", 90}}, DumpStep("first"),
          {{"key", "left"}}, {{"wait_frames", 90}}, DumpStep("wrapped"),
          {{"key", "right"}}, {{"wait_frames", 90}}, DumpStep("around")});
    EXPECT_EQ(OnStand(Dump("next")), "brachiosaurus") << "a swipe to the left: the next one";
    EXPECT_EQ(OnStand(Dump("back")), "triceratops") << "to the right: the one before";
    EXPECT_EQ(OnStand(Dump("first")), "tyrannosaurus") << "the swipe stops at the first";
    EXPECT_EQ(OnStand(Dump("wrapped")), "apatosaurus") << "the Left key goes round to the last of the standard set";
    EXPECT_EQ(OnStand(Dump("around")), "tyrannosaurus");
    // The value was set to 1 beforehand, so 0 shows that the run itself wrote it, matching the
    // first dinosaur on the stand.
    EXPECT_EQ(Pref("cv"), "0");
}

// Two fingers above the swipe area: from a gap of `from` pixels to `to`, turned by `degrees`, and
// their middle moved by `up` pixels.
json TwoFingers(float from, float to, float degrees, float up) {
    json a = json::array(), b = json::array();
    for (int i = 0; i <= 20; ++i) {
        // The gap is halved because each finger sits half of it from the middle. Going from 200 to
        // 300, the fingers start at x = 350 and 550 and end at 300 and 600.
        const float t = static_cast<float>(i) / 20.f, gap = (from + (to - from) * t) / 2;
        const float angle = degrees * t * 3.14159265f / 180.f, y = 420 + up * t;
        // The two fingers take opposite signs, so their middle stays at x = 450 and height y
        // whatever the gap and angle do. That lets a test pinch, twist or move without causing the
        // other two.
        a.push_back({450 - gap * std::cos(angle), y - gap * std::sin(angle)});
        b.push_back({450 + gap * std::cos(angle), y + gap * std::sin(angle)});
    }
    return {{"gesture", json::array({a, b})}};
}

// Holds the scale along x, the rotation about y in degrees and the world height, in that order;
// the test reads them by index. It is empty when the stand is missing.
std::vector<float> StandPose(const json& dump) {
    const json* stand = Find(dump, "dino_libs", "/Stage/Turntable/Stand");
    if (!stand) return {};
    const json& t = (*stand)["transform"];
    return {t["scale"][0].get<float>(), t["rotation"][1].get<float>(), t["worldPosition"][1].get<float>()};
}

TEST_F(LibraryRunTest, TwoFingersScaleWithinTheLimitsTurnAndMoveTheDinosaur) {
    // The gestures act on the same stand one after another, so each dump carries the effects of
    // the ones before. The twist and the move keep the gap at 300 so that they do not scale as
    // well.
    Play({{{"load_scene", "dino_libs"}}, {{"wait_frames", 30}}, {{"tap", kList + "stegosaurus"}}, {{"wait_frames", 60}},
          DumpStep("before"), TwoFingers(200, 300, 0, 0), {{"wait_frames", 2}}, DumpStep("pinched"),
          TwoFingers(200, 900, 0, 0), {{"wait_frames", 2}}, DumpStep("limit"),
          TwoFingers(300, 300, 45, 0), {{"wait_frames", 2}}, DumpStep("twisted"),
          TwoFingers(300, 300, 0, 80), {{"wait_frames", 2}}, DumpStep("moved")});
    const auto before = StandPose(Dump("before")), pinched = StandPose(Dump("pinched")), limit = StandPose(Dump("limit"));
    const auto twisted = StandPose(Dump("twisted")), moved = StandPose(Dump("moved"));
    ASSERT_EQ(before.size(), 3u);
    EXPECT_FLOAT_EQ(before[0], 1);
    EXPECT_NEAR(pinched[0], 2, 1e-3) << "100 pixels of spread: one more";
    // Spreading by 700 pixels would add 7 at the rate seen in the first pinch, far past the limit,
    // so this value can only come from the clamp.
    EXPECT_FLOAT_EQ(limit[0], 2.5f) << "never beyond the upper limit";
    // A twist of 45 degrees turns the stand by -45, which the dump gives as 360 - 45 = 315.
    EXPECT_NEAR(twisted[1], 315, 0.5f) << "turned about the vertical against the fingers' twist";
    // Compared with the dump just before the move, so that the earlier gestures have no part in
    // the difference.
    EXPECT_GT(moved[2], twisted[2] + 0.1f) << "moved up with the fingers";
}

TEST_F(LibraryRunTest, BackLeavesForTheCardScene) {
    Play({{{"load_scene", "dino_libs"}}, {{"wait_frames", 30}}, {{"tap", kList + "stegosaurus"}}, {{"wait_frames", 30}},
          {{"key", "escape"}}, {{"wait_frames", 240}}, DumpStep("left")});
    // Comparing the whole list also proves that the library scene has been unloaded.
    EXPECT_EQ(Scenes(Dump("left")), (std::vector<std::string>{"dino_ARVR_EasyAR", "DontDestroyOnLoad"}));
    EXPECT_EQ(Pref("c_dino"), "stegosaurus") << "the current dinosaur stays for the other scenes";
}

TEST_F(LibraryRunTest, TheHoloSceneStepsByNameAndTheDinosaurRoarsOnAllFourCopies) {
    // The two taps on Prev follow each other without a wait, so both must count: from
    // brachiosaurus they lead past triceratops to tyrannosaurus.
    Play({{{"set_pref", "c_dino"}, {"value", "triceratops"}}, {{"load_scene", "dino_holo"}}, {{"wait_frames", 20}}, DumpStep("first"),
          {{"tap", "/Canvas/Next"}}, {{"wait_frames", 20}}, DumpStep("next"),
          {{"tap", "/Canvas/Prev"}}, {{"tap", "/Canvas/Prev"}}, {{"wait_frames", 20}}, DumpStep("prev")});
    // Collects every active child rather than the first, so equality with a one-element list also
    // proves that the previous dinosaur was hidden.
    auto shown = [](const json& dump) {
        std::vector<std::string> out;
        for (const json& s : dump["scenes"])
            if (s["name"] == "dino_holo")
                if (const json* root = FindObject(s["objects"], "/Dinos"))
                    for (const json& c : (*root)["children"])
                        if (c["active"] == true) out.push_back(c["name"]);
        return out;
    };
    EXPECT_EQ(shown(Dump("first")), std::vector<std::string>{"triceratops"});
    EXPECT_EQ(shown(Dump("next")), std::vector<std::string>{"brachiosaurus"});
    EXPECT_EQ(shown(Dump("prev")), std::vector<std::string>{"tyrannosaurus"});
    EXPECT_EQ(Pref("c_dino"), "tyrannosaurus");
    // The log spans the whole run, so the roar from the Next step is still found after the steps
    // back.
    EXPECT_TRUE(Logged("Audio Play True clip brachiosaurus_roar")) << "each dinosaur roars as it appears";
}

TEST_F(LibraryRunTest, ThumbnailsDrawEachModelAndRefuseBadArguments) {
    fs::create_directories(tmp / "models");
    // The same fixture is stored under two names, so only the name can explain why one gets a
    // picture and the other does not.
    fs::copy_file(KESTREL_RENDER_FIXTURES "/test_model.glb", tmp / "models" / "cube.glb");
    fs::copy_file(KESTREL_RENDER_FIXTURES "/test_model.glb", tmp / "models" / "cube_skeleton.glb");
    std::ofstream(tmp / "models" / "broken.glb") << "not a model";
    const std::string models = " --models " + (tmp / "models").string() + " --out " + (tmp / "pictures").string();
    // The exit codes differ: 1 means that some model could not be drawn, while the bad arguments
    // below give 2.
    EXPECT_EQ(Run("thumbnails" + models + " --size 64"), 1) << "the broken model fails, the others are drawn";
    EXPECT_FALSE(fs::exists(tmp / "pictures" / "cube_skeleton.png")) << "skeletons are left out";
    EXPECT_FALSE(fs::exists(tmp / "pictures" / "broken.png"));
    auto picture = platform::Texture2D::FromFile((tmp / "pictures" / "cube.png").string());
    ASSERT_TRUE(picture) << Slurp(tmp / "err");
    EXPECT_EQ(picture->width(), 64);
    // One pixel lies by the edge, where only background is expected, and one near the centre of
    // the 64-pixel picture, where the model should be. Only their difference is checked, so
    // neither colour is fixed here.
    const platform::Color32 corner = picture->GetPixel(1, 1), middle = picture->GetPixel(32, 28);
    EXPECT_NE(std::make_tuple(corner.r, corner.g, corner.b), std::make_tuple(middle.r, middle.g, middle.b))
        << "the model is drawn over the background";
    // The broken file is still in the folder, so success shows that the filter kept it from being
    // loaded.
    EXPECT_EQ(Run("thumbnails" + models + " --only cube --size 64"), 0);
    // Each bad argument is added to an otherwise valid command, so it alone can cause the refusal:
    // a size out of range, a size that is no number and an unknown option.
    for (const char* bad : {" --size 5", " --size many", " --colour red"}) EXPECT_EQ(Run("thumbnails" + models + bad), 2) << bad;
    EXPECT_EQ(Run("thumbnails --out " + (tmp / "pictures").string()), 2) << "no models folder";
}

}  // namespace
