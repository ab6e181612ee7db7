// The AR card scene in real headless runs: cards found and lost, the dinosaur's selection and
// actions, a tap through the interface, the rotate entry, an educational card, the exit prompt,
// the XR mode in the dump, Arabic labels, and the camera picture behind the interface.
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"
#include "platform/graphics/Texture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::TempDir;

// Frames until the loading sequence, the logos and the permissions have led into the AR scene.
constexpr int kArScene = 900;

// Holds what one finished run left behind: its exit status, its log parsed line by line, the scene
// dump taken last and its standard error. A dump file that is missing or broken gives a discarded
// JSON value, not an exception, so a test that relies on it has to notice that itself.
struct RunResult {
    int status = -1;
    std::vector<json> log;
    json dump;
    std::string err;

    // The texts stay in log order. An empty `level` keeps all lines, and a line without a text
    // adds an empty string, so the result has one entry for each line kept.
    std::vector<std::string> Texts(const std::string& level = "") const {
        std::vector<std::string> out;
        for (const json& l : log)
            if (level.empty() || l.value("level", "") == level) out.push_back(l.value("text", ""));
        return out;
    }
    // Compares whole texts, not parts of them: a line that only begins with `text` is not counted.
    int Count(const std::string& text) const {
        const auto t = Texts();
        return static_cast<int>(std::count(t.begin(), t.end(), text));
    }
    // The texts of `wanted`, in the order logged, ignoring every other line.
    std::vector<std::string> Sequence(const std::set<std::string>& wanted) const {
        // Repeats are kept, so comparing the result with a list checks how often the wanted lines
        // came as well as their order. A line that is missing, extra or moved makes the two
        // differ.
        std::vector<std::string> out;
        for (const std::string& t : Texts())
            if (wanted.count(t)) out.push_back(t);
        return out;
    }
};

// An object of the dump by its path ("/ImageTargets/rex"), null when missing.
const json* Find(const json& dump, const std::string& path) {
    // The dump must have parsed: looking up a key in a discarded value throws. The pointer
    // returned points into `dump`, so it is good only as long as the dump lives and stays
    // unchanged.
    for (const json& scene : dump["scenes"]) {
        // A depth-first search that builds the path on the way down. It is a std::function because
        // the lambda has to call itself by name. When siblings share a name, the first one in dump
        // order that leads to the path wins.
        std::function<const json*(const json&, const std::string&)> walk = [&](const json& o, const std::string& parent) -> const json* {
            // A root gets the parent "", so the root "ImageTargets" becomes "/ImageTargets" and
            // its child "rex" becomes "/ImageTargets/rex".
            const std::string p = parent + "/" + o.value("name", "");
            if (p == path) return &o;
            if (o.contains("children"))
                for (const json& c : o["children"])
                    if (const json* f = walk(c, p)) return f;
            return nullptr;
        };
        for (const json& root : scene["objects"])
            if (const json* f = walk(root, "")) return f;
    }
    return nullptr;
}

// Takes null so that it can wrap Find directly: a missing object and a missing component both come
// back as null, and one ASSERT_NE in the test catches either. If an object has several components
// of the type, the first is returned.
const json* Component(const json* object, const std::string& type) {
    if (!object) return nullptr;
    for (const json& c : (*object)["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// An object that is not in the dump counts as not shown. An EXPECT_FALSE on this therefore also
// passes for a mistyped path; where the difference matters, check Find as well.
bool Shown(const json& dump, const std::string& path) {
    const json* o = Find(dump, path);
    return o && o->value("activeInHierarchy", false);
}

// With exceptions turned off, a missing or broken file gives a discarded value. Callers test
// is_discarded() before they pass the result to Find or Shown, which would throw on it.
json ReadDump(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// The intro that the first start of a run shows over the view takes the first tap; it is gone
// 6 s after it.
const std::string kPastIntro = R"({"tap": "/Intro/BG"}, {"wait_frames": 200})";

// Starts the real executable through the shell, drives it with a JSON script and judges it from
// outside by its exit status, log and scene dumps. Nothing runs inside the test process, so a
// crash of the program shows up as a failed check and does not end the tests.
class ArSceneRunTest : public ::testing::Test {
protected:
    // `name` picks the run's folder under `tmp`, so runs with different names share no preferences
    // or logs, while a name used twice goes back to the same folder. `steps` is a list of JSON
    // steps without the outer brackets. It must not be empty or end in a comma, because the
    // brackets and a last dump_scene step are put around it here. The call returns when the
    // program has ended.
    RunResult Start(const std::string& name, const std::string& args, const std::string& steps) {
        const fs::path home = tmp / name;
        fs::create_directories(home);
        // The stream is a temporary, closed at the end of this statement, so the whole script is
        // on disk before the program starts.
        std::ofstream(home / "script.json") << "[" << steps << R"(, {"dump_scene": ")" << (home / "dump.json").string()
                                            << R"("}])";
        // Put in front of the command, these variables reach only the program started there; the
        // test process keeps its own environment.
        const std::string env = "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                                (home / "xdg-data").string() + " XDG_STATE_HOME=" + (home / "state").string() +
                                " XDG_CACHE_HOME=" + (home / "cache").string() + " ";
        // The parts are joined without quotes and the shell splits them at spaces, so `name` and
        // the paths made from it must hold no spaces or shell characters. Standard input comes
        // from /dev/null, so the run cannot wait for a terminal.
        const std::string cmd = env + KESTREL_EXE + std::string(" --headless --script ") + (home / "script.json").string() +
                                " --data-dir " + (home / "data").string() + " --log-json " + (home / "log.jsonl").string() +
                                " " + args + " >/dev/null 2>" + (home / "err").string() + " </dev/null";
        // std::system gives a wait status, not the exit code: on Linux an exit with 2 comes back
        // as 512. The macros below take the code out, and -1 stands for an end that was not a
        // normal exit.
        const int raw = std::system(cmd.c_str());
        RunResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream log(home / "log.jsonl");
        // The log holds one JSON value to a line. Each is parsed by itself and a line that does
        // not parse is dropped, so a line cut short at the end of a run does not cost the ones
        // before it.
        for (std::string line; std::getline(log, line);) {
            json j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) r.log.push_back(j);
        }
        std::ifstream dump(home / "dump.json");
        r.dump = json::parse(dump, nullptr, false);
        std::ifstream err(home / "err");
        std::stringstream ss;
        ss << err.rdbuf();
        r.err = ss.str();
        return r;
    }
    // GoogleTest builds a new fixture for each test, so tests do not see each other's folders.
    // Tests also write their extra dumps and screenshots straight into it, beside the folders of
    // the runs.
    TempDir tmp;
};

// One run carries the whole story, so the order of the steps decides the order of the log lines
// checked below; moving or adding a card step changes the expected sequence. The few frames waited
// after a step give the scene time to react before the next one.
TEST_F(ArSceneRunTest, CardsSelectTheirDinosaursAndTheMenuAndBackKeyWork) {
    const std::string steps = R"({"wait_frames": )" + std::to_string(kArScene) + "}, " + kPastIntro + R"(,
      {"card_found": "tyrannosaurus", "position": [0, 0.07, 0.3]}, {"wait_frames": 3},
      {"tap": "/ImageTargets/tyrannosaurus/Anchor/tyrannosaurus"}, {"wait_frames": 3},
      {"card_found": "triceratops", "position": [0.05, 0, 0.3]}, {"wait_frames": 3},
      {"card_lost": "triceratops"}, {"wait_frames": 3},
      {"card_lost": "tyrannosaurus"}, {"wait_frames": 3},
      {"tap": "/ARCamera/Controls3D/bHelp"}, {"wait_frames": 3},
      {"card_found": "tyrannosaurus", "position": [0, 0, 0.3]}, {"wait_frames": 3},
      {"tap": "/ARCamera/ActionButton"}, {"wait_frames": 200},
      {"tap": "/ARCamera/ActionButton"}, {"wait_frames": 200},
      {"tap": "/ARCamera/ActionButton"}, {"wait_frames": 200},
      {"tap": "/ARCamera/Controls3D/bMenu"}, {"wait_frames": 10},
      {"tap": "/Canvas/Overlay2D/MenuPanel/Buttons/bRot"}, {"wait_frames": 3},
      {"card_found": "kamuysaurus", "position": [0, 0, 0.3]}, {"wait_frames": 3},
      {"dump_scene": ")" + (tmp / "cards-dump.json").string() + R"("},
      {"key": "escape"}, {"wait_frames": 3}, {"key": "escape"}, {"wait_frames": 3})";
    RunResult r = Start("cards", "--render none", steps);
    EXPECT_EQ(r.status, 0) << "a confirmed exit quits with status 0\n" << r.err;
    // The instructions band at the top of the view, open at the first start, covers the first
    // card's dinosaur: the tap goes to the interface.
    EXPECT_EQ(r.Sequence({"Tap Dino", "Clicking over UI!", "OnStackEmpty"}),
              (std::vector<std::string>{"Tap Dino", "Clicking over UI!", "Tap Dino",  // two cards found
                                        "Tap Dino",                                    // the second lost: the first again
                                        "OnStackEmpty",                                // all lost
                                        "Tap Dino",                                    // found again
                                        "Tap Dino"}));                                 // the educational card
    // The script waits 200 frames after each press, about 3.3 s at 60 frames a second, to let the
    // sound finish before the button is pressed again.
    EXPECT_EQ(r.Count("BalikinSFX"), 3) << "three presses, each after the sound ended";
    EXPECT_EQ(r.Count("SelectMenu - rotate_90"), 1);
    EXPECT_EQ(r.Count("Set PlayerPref"), 1) << "the educational card stores the card set";
    // The first escape brings up the exit prompt and the second confirms it, so the two key steps
    // together make one quit.
    EXPECT_EQ(r.Count("Application quit"), 1);

    // This dump is taken by a step of its own before the escape keys. The one that Start adds
    // comes after them, when the program has already been told to quit, so it cannot be relied on
    // here.
    std::ifstream in(tmp / "cards-dump.json");
    const json dump = json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const json* kamuy = Find(dump, "/ImageTargets/kamuysaurus/Anchor/kamuysaurus");
    ASSERT_NE(kamuy, nullptr);
    const json& tr = (*kamuy)["transform"];
    // The loop checks x, y and z in turn, so the expected position is (0, -0.2, 0). The card was
    // found at z = 0.3 and yet z is 0 here: the dump's numbers are relative to the parent, not to
    // the world.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(tr["rotation"][i].get<double>(), 0, 1e-4) << "found while rotated: Euler (0, 0, 0)";
        EXPECT_NEAR(tr["position"][i].get<double>(), i == 1 ? -0.2 : 0, 1e-5);
        EXPECT_NEAR(tr["scale"][i].get<double>(), 2, 1e-5);
    }
    // Left to right: each menu entry's picture on the left, its label starting after it.
    const std::string entry = "/Canvas/Overlay2D/MenuPanel/Buttons/bRot";
    EXPECT_TRUE(Shown(dump, entry + "/Icon/Left"));
    EXPECT_FALSE(Shown(dump, entry + "/Icon/Right"));
    const json* rot = Component(Find(dump, entry + "/Rot"), "Text");
    ASSERT_NE(rot, nullptr);
    // The alignment values fit a grid counted row by row from the upper left, three to a row:
    // middle left is 1 * 3 + 0 = 3, and the middle right of the Arabic test is 1 * 3 + 2 = 5.
    EXPECT_EQ((*rot)["fields"]["alignment"], 3) << "middle left";
    const json* xr = Component(Find(dump, "/mainXRSettings"), "mainXRSettings");
    ASSERT_NE(xr, nullptr) << "the XR mode shows in the dump";
    const json& f = (*xr)["fields"];
    EXPECT_EQ(f["xrDevice"], "none");
    EXPECT_EQ(f["xrEnabled"], false);
    EXPECT_EQ(f["isPositional"], true);
    EXPECT_EQ(f["onARVR"], false);
    EXPECT_EQ(f["switchTracker"], false);
}

TEST_F(ArSceneRunTest, ArabicLabelsAreShapedAndTheCameraPictureIsBehindTheInterface) {
    // The language is set as the first step, ahead of the long wait, so that it is in place before
    // the AR scene comes up. This run leaves out "--render none" because the screenshot needs a
    // drawn picture.
    const fs::path shot = tmp / "ara.png";
    RunResult r = Start("ara", "--camera synthetic",
                        R"({"set_pref": "lang", "value": "ara"}, {"wait_frames": )" + std::to_string(kArScene) + "}, " +
                            kPastIntro + R"(, {"tap": "/ARCamera/Controls3D/bMenu"}, {"wait_frames": 10},
                            {"screenshot": ")" + shot.string() + R"("})");
    EXPECT_EQ(r.status, 0) << r.err;
    // Right to left: the menu entries are mirrored, picture on the right and the label ending
    // before it.
    for (const std::string entry : {"/Canvas/Overlay2D/MenuPanel/Buttons/bRot", "/Canvas/Overlay2D/MenuPanel/Buttons/bLang"}) {
        EXPECT_TRUE(Shown(r.dump, entry + "/Icon/Right")) << entry;
        EXPECT_FALSE(Shown(r.dump, entry + "/Icon/Left")) << entry;
    }
    const json* rot = Component(Find(r.dump, "/Canvas/Overlay2D/MenuPanel/Buttons/bRot/Rot"), "Text");
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ((*rot)["fields"]["alignment"], 5) << "middle right";
    const json* label = Component(Find(r.dump, "/Canvas/Overlay2D/Instructions/LInstruc"), "Text");
    ASSERT_NE(label, nullptr);
    // The search below looks for the bytes EF BA, which begin the UTF-8 form of U+FE80 to U+FEBF.
    // Plain Arabic letters do not match: U+0627, for example, is D8 A7. A label that was
    // translated but not shaped would therefore fail.
    const std::string text = (*label)["fields"]["text"];
    // Arabic letters in their joined forms (presentation forms B, U+FE70..U+FEFF: EF B9 B0 .. EF BB BF).
    EXPECT_NE(text.find("\xEF\xBA"), std::string::npos) << text;
    EXPECT_EQ(text.find("How to play"), std::string::npos);

    auto png = platform::Texture2D::FromFile(shot.string());
    ASSERT_TRUE(png) << "no screenshot";
    // The camera clears to one flat colour; the synthetic camera's picture has many.
    std::set<std::uint32_t> colours;
    // Every 16th pixel in both directions is enough to tell a picture from a flat colour, and
    // reads only one pixel in 256.
    for (int y = 0; y < png->height(); y += 16)
        for (int x = 0; x < png->width(); x += 16) {
            const platform::Color32 c = png->GetPixel(x, y);
            // Keeps the top four bits of each channel, so that small differences in shade do not
            // count as new colours. (200, 100, 50) becomes 12, 6 and 3, stored as 0xC63; at most
            // 4096 different values are possible.
            colours.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
        }
    EXPECT_GT(colours.size(), 200u) << "the camera picture is behind the interface";
}

TEST_F(ArSceneRunTest, TheJoystickStepDrivesTheSelectedDinosaurAndBadOnesAreRefused) {
    // The help tap closes the instructions band, which would otherwise lie over the view. Driving
    // is switched on only after the card is found, since the Drive button belongs to the selected
    // dinosaur's controls. The stick is held for 60 frames and the 70 frames waited after it
    // outlast that.
    const std::string steps = R"({"wait_frames": )" + std::to_string(kArScene) + "}, " + kPastIntro + R"(,
      {"tap": "/ARCamera/Controls3D/bHelp"}, {"wait_frames": 3},
      {"card_found": "tyrannosaurus", "position": [0, 0, 0.3]}, {"wait_frames": 5},
      {"tap": "/DinoControls/Canvas/InfoMenu/Drive"}, {"wait_frames": 5},
      {"joystick": [0, 1], "frames": 60}, {"wait_frames": 70})";
    RunResult r = Start("drive", "--render none", steps);
    EXPECT_EQ(r.status, 0) << r.err;
    const json* dino = Find(r.dump, "/ImageTargets/tyrannosaurus/Anchor/tyrannosaurus");
    ASSERT_NE(dino, nullptr);
    // Forward over the card: the dinosaur's local z grows from its reset pose (0, 0.2, 0).
    EXPECT_GT((*dino)["transform"]["position"][2].get<double>(), 0.002) << r.log.size();

    // The three cases are a value too large, a value that is not a pair, and a hold of no frames.
    // They share the folder "bad", which works because Start writes a new script and the shell
    // empties the error file before each run.
    for (const char* bad : {R"({"joystick": [2, 0]})", R"({"joystick": "up"})", R"({"joystick": [0, 1], "frames": 0})"}) {
        RunResult b = Start("bad", "--render none", bad);
        EXPECT_EQ(b.status, 2) << bad;
        EXPECT_NE(b.err.find("joystick"), std::string::npos) << b.err;
    }
}

// Takes three dumps in one run: before a tap, shortly after it, and when the intro has gone. The
// dump that Start adds shows the scene after it was loaded a second time. The steps do not use
// kPastIntro, because the intro itself is what is looked at.
TEST_F(ArSceneRunTest, TheIntroTakesTheFirstTapAndShowsOnlyAtTheFirstStartOfTheRun) {
    // Gives one dump_scene step without commas around it; the script text where it is inserted has
    // to supply them.
    const auto dumpAt = [&](const char* name) { return R"({"dump_scene": ")" + (tmp / name).string() + R"("})"; };
    const std::string steps = R"({"wait_frames": )" + std::to_string(kArScene) + "}, " + dumpAt("before.json") + R"(,
      {"tap": "/ARCamera/Controls3D/bHelp"}, {"wait_frames": 3},
      {"tap": "/Intro/BG"}, {"wait_frames": 30}, )" + dumpAt("tapped.json") + R"(,
      {"wait_frames": 170}, {"tap": "/ARCamera/Controls3D/bHelp"}, {"wait_frames": 3}, )" + dumpAt("after.json") + R"(,
      {"load_scene": "dino_ARVR_EasyAR"}, {"wait_frames": 30})";
    RunResult r = Start("intro", "--render none", steps);
    EXPECT_EQ(r.status, 0) << r.err;

    const json before = ReadDump(tmp / "before.json"), tapped = ReadDump(tmp / "tapped.json"),
               after = ReadDump(tmp / "after.json");
    // All three are checked before the first lookup, since Find throws on a dump that did not
    // parse.
    ASSERT_FALSE(before.is_discarded() || tapped.is_discarded() || after.is_discarded());
    EXPECT_TRUE(Shown(before, "/Intro/BG"));
    EXPECT_FALSE(Shown(before, "/Intro/Menu")) << "the intro menu comes in after the tap";
    EXPECT_TRUE(Shown(tapped, "/Canvas/Overlay2D/Instructions")) << "the intro took the tap meant for the help button";
    EXPECT_TRUE(Shown(tapped, "/Intro/Menu"));
    // The dump keeps `enabled` on the component itself, next to `type`, while the component's
    // other values lie under `fields`, as the `mblur` check below shows.
    const json* box = Component(Find(tapped, "/Intro/BG"), "BoxCollider");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE((*box)["enabled"].get<bool>()) << "the tap turns the full-view collider off";
    const json* dino = Find(tapped, "/Intro/Dino");
    ASSERT_NE(dino, nullptr);
    EXPECT_LT((*dino)["transform"]["position"][0].get<double>(), -0.5) << "the intro dinosaur moves aside";
    const json* start = Component(Find(tapped, "/Intro/BG"), "tap_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ((*start)["fields"]["mblur"], true);

    EXPECT_FALSE(Shown(after, "/Intro/BG")) << "gone 6 s after the tap";
    EXPECT_FALSE(Shown(after, "/Canvas/Overlay2D/Instructions")) << "taps reach the view's buttons again";
    EXPECT_FALSE(Shown(r.dump, "/Intro/BG")) << "a second start of the scene in the run shows no intro";
    // Shown is false for a missing object too. This check makes sure that the intro is in the
    // reloaded scene and merely inactive.
    EXPECT_TRUE(Find(r.dump, "/Intro/BG")) << r.err;
}

TEST_F(ArSceneRunTest, LosingEveryCardTakesTheDinosaursControlsAway) {
    const auto dumpAt = [&](const char* name) { return R"({"dump_scene": ")" + (tmp / name).string() + R"("})"; };
    // Two cards are found and one is lost, so the dump "one" shows the controls with a single card
    // left. The fun fact and drive mode are opened before the last card goes; without that, their
    // absence in "empty" would prove nothing. The run ends with the other card found, for the dump
    // that Start adds.
    const std::string steps = R"({"wait_frames": )" + std::to_string(kArScene) + "}, " + kPastIntro + R"(,
      {"tap": "/ARCamera/Controls3D/bHelp"}, {"wait_frames": 3}, )" + dumpAt("none.json") + R"(,
      {"card_found": "tyrannosaurus", "position": [0, 0, 0.3]}, {"wait_frames": 5},
      {"card_found": "triceratops", "position": [0.05, 0, 0.3]}, {"wait_frames": 5},
      {"card_lost": "triceratops"}, {"wait_frames": 20},
      {"tap": "/DinoControls/Canvas/InfoMenu/FunFact"}, {"wait_frames": 5},
      {"tap": "/DinoControls/Canvas/InfoMenu/Drive"}, {"wait_frames": 5}, )" + dumpAt("one.json") + R"(,
      {"card_lost": "tyrannosaurus"}, {"wait_frames": 3}, )" + dumpAt("empty.json") + R"(,
      {"card_found": "triceratops", "position": [0.05, 0, 0.3]}, {"wait_frames": 5})";
    RunResult r = Start("empty", "--render none", steps);
    EXPECT_EQ(r.status, 0) << r.err;
    // Two cards are lost but the line comes once: losing the triceratops leaves the tyrannosaurus
    // on view, so only the second loss empties the stack.
    EXPECT_EQ(r.Count("OnStackEmpty"), 1);

    const json none = ReadDump(tmp / "none.json"), one = ReadDump(tmp / "one.json"), empty = ReadDump(tmp / "empty.json");
    ASSERT_FALSE(none.is_discarded() || one.is_discarded() || empty.is_discarded());
    const std::string info = "/DinoControls/Canvas/InfoMenu", action = "/ARCamera/ActionButton";
    EXPECT_FALSE(Shown(none, info));
    EXPECT_FALSE(Shown(none, action)) << "no action button before a card is on view";
    EXPECT_TRUE(Shown(one, info)) << "a card still on view keeps the controls";
    EXPECT_TRUE(Shown(one, action));
    EXPECT_TRUE(Shown(one, "/DinoControls/Canvas/FunFactPanel"));
    EXPECT_FALSE(Shown(one, "/ARCamera/Controls3D")) << "driving";
    // Every card lost: no dinosaur to act on, so its controls, the open fun fact and the drive
    // mode go; the view's own buttons come back.
    for (const std::string& path : {info, action, std::string("/DinoControls/Canvas/FunFactPanel")})
        EXPECT_FALSE(Shown(empty, path)) << path;
    EXPECT_TRUE(Shown(empty, "/ARCamera/Controls3D"));
    EXPECT_TRUE(Shown(empty, "/Canvas/Overlay2D/LFindCard"));
    // The joystick's state is read from the `enabled` flag of its Image component, not from
    // whether its object is active, so Shown would not answer this.
    const json* knob = Component(Find(empty, "/DinoControls/Canvas/Joystick/Container"), "Image");
    ASSERT_NE(knob, nullptr);
    EXPECT_FALSE((*knob)["enabled"].get<bool>()) << "drive mode ended";
    // A card found again brings them back.
    EXPECT_TRUE(Shown(r.dump, info));
    EXPECT_TRUE(Shown(r.dump, action));
}

}  // namespace
