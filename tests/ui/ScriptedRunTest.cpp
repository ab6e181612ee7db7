// A scripted run of the box_scene fixture: its buttons open the message box, the script presses
// the box's buttons by object path, and the scene dumps say which panel is up.
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "UiTest.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"
#include "ui/MessageBox.h"

using TesselKit::Enum;
using TesselKit::MessageBox;

// What a caller of the box does: asks to save a video, or runs a download with progress.
class MessageBoxAsker : public platform::Component {
public:
    // Gives both methods names that reflection can find. No code here calls them directly: the
    // script's taps on the scene's buttons lead to them.
    static void Describe(platform::TypeInfo<MessageBoxAsker>& t) {
        t.Method("AskSaveVideo", &MessageBoxAsker::AskSaveVideo).Method("StartDownload", &MessageBoxAsker::StartDownload);
    }
    // The Yes answer opens a second message from inside the first one's callback, so the box goes
    // from the question to "Video has been saved." without being closed by hand. No, and the later
    // OK, hide it.
    void AskSaveVideo() {
        MessageBox::ShowMessage(
            Enum::MessageType::YES_NO, "Do you want to save your video?",
            [] { MessageBox::ShowMessage(Enum::MessageType::OK, "Video has been saved.", [] { MessageBox::HideMessage(); }); },
            [] { MessageBox::HideMessage(); });
    }
    // The callback runs when the loading box is cancelled. It captures this component, which must
    // therefore outlive the box. Clearing the flag stops Update from sending further progress to a
    // box that is being hidden.
    void StartDownload() {
        progress = 0;
        downloading = true;
        MessageBox::ShowLoading("Downloading", [this] {
            downloading = false;
            platform::Log::Info("download stopped");
            MessageBox::HideMessage();
        }, true);
    }
    void Update() override {
        if (!downloading) return;
        // Progress grows by frame, not by time: three updates give about 0.3 whatever the frame
        // length is.
        progress += 0.1f;
        MessageBox::SetProgress(progress);
    }
    bool downloading = false;
    float progress = 0;
};

// Registers the type during static initialization, so its name is known before a test loads the
// scene. The comma expression only supplies a value for the constant.
[[maybe_unused]] const bool kMessageBoxAskerRegistered = (::platform::TypeRegistry::Instance().Register<MessageBoxAsker>("MessageBoxAsker"), true);

namespace {

using nlohmann::json;

// The dumped object at a path, or null.
const json* Find(const json& dump, const std::string& path) {
    // Splits the path at its slashes, starting at index 1 to skip the leading one: "/A/B" gives
    // "A" and "B". After the last name, the index is set past the end to finish the loop.
    std::vector<std::string> parts;
    for (std::size_t i = 1; i <= path.size();) {
        const auto slash = path.find('/', i);
        parts.push_back(path.substr(i, slash == std::string::npos ? std::string::npos : slash - i));
        i = slash == std::string::npos ? path.size() + 1 : slash + 1;
    }
    // Walks down one level for each name and tries the next scene after a miss. The first object
    // with a matching name is taken; there is no way back to a sibling of the same name. The
    // result points into the dump, which must stay alive and unchanged while it is used.
    for (const json& scene : dump["scenes"]) {
        const json* level = &scene["objects"];
        const json* found = nullptr;
        for (const std::string& name : parts) {
            // Cleared at each level, so that a miss further down gives null and not the parent
            // found before it.
            found = nullptr;
            for (const json& o : *level)
                if (o["name"] == name) {
                    found = &o;
                    break;
                }
            if (!found) break;
            level = &(*found)["children"];
        }
        if (found) return found;
    }
    return nullptr;
}

class ScriptedRunTest : public ui_test::UiTest {
protected:
    // A missing object fails the test as well as counting as not up, so a mistyped path cannot
    // satisfy an EXPECT_FALSE. The flag read takes the parents into account: a panel inside a
    // hidden one is not up.
    bool Up(const json& dump, const std::string& path) {
        const json* o = Find(dump, path);
        if (!o) ADD_FAILURE() << "not in the dump: " << path;
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    // Returns a marker text for a missing object or label, so the failed comparison that follows
    // says which of the two it was.
    std::string TextOf(const json& dump, const std::string& path) {
        const json* o = Find(dump, path);
        if (!o) return "<missing>";
        for (const json& c : (*o)["components"])
            if (c["type"] == "Text") return c["fields"]["text"];
        return "<no label>";
    }
};

TEST_F(ScriptedRunTest, TheScriptOpensTheBoxAndPressesItsButtonsByPath) {
    engine.scenes().LoadScene("box_scene");
    engine.Frame();
    const std::string w = "/MessageBox/Canvas/MessagePanel/Window";
    const std::string lw = "/MessageBox/Canvas/LoadingPanel/Window";
    platform::ScriptRunner runner(engine);
    std::vector<json> dumps;
    runner.output = [&dumps](const std::string& text) { dumps.push_back(json::parse(text)); };
    // The frames between a tap and its dump give the box time to change. The download gets three,
    // so that its updates also move the bar.
    runner.Load(json::parse(R"([
      {"tap": "/Canvas/SaveVideo"}, {"wait_frames": 2}, {"dump_scene": true},
      {"tap": ")" + w + R"(/YesNoPanel/Yes"}, {"wait_frames": 2}, {"dump_scene": true},
      {"tap": ")" + w + R"(/OKPanel/OK"}, {"wait_frames": 2}, {"dump_scene": true},
      {"tap": "/Canvas/Download"}, {"wait_frames": 3}, {"dump_scene": true},
      {"tap": ")" + lw + R"(/Cancel"}, {"wait_frames": 2}, {"dump_scene": true}
    ])"));
    // The cap of 200 frames ends a script that never finishes; the check of finished() then
    // reports it.
    int frames = 0;
    while (runner.BeforeFrame() && frames++ < 200) engine.Frame();
    ASSERT_TRUE(runner.finished());
    ASSERT_EQ(dumps.size(), 5u);

    struct Expected {
        bool message, ok, yesNo, loading;
        std::string text;
    };
    const std::vector<Expected> expected = {
        {true, false, true, false, "Do you want to save your video?"},
        {true, true, false, false, "Video has been saved."},
        {false, false, false, false, "Video has been saved."},
        {false, false, false, true, ""},
        {false, false, false, false, ""},
    };
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        SCOPED_TRACE("dump " + std::to_string(i + 1));
        const json& d = dumps[i];
        EXPECT_EQ(Up(d, "/MessageBox/Canvas/MessagePanel"), expected[i].message);
        EXPECT_EQ(Up(d, w + "/OKPanel"), expected[i].ok);
        EXPECT_EQ(Up(d, w + "/YesNoPanel"), expected[i].yesNo);
        EXPECT_FALSE(Up(d, w + "/YesNoCancelPanel"));
        EXPECT_EQ(Up(d, "/MessageBox/Canvas/LoadingPanel"), expected[i].loading);
        // A hidden panel keeps its old text, so the text is compared only while the message panel
        // is up.
        if (expected[i].message) {
            EXPECT_EQ(TextOf(d, w + "/Message"), expected[i].text);
        }
    }
    // While loading: the bar and its percentage are up and follow the download.
    const json& loading = dumps[3];
    EXPECT_TRUE(Up(loading, lw + "/Progress"));
    EXPECT_EQ(TextOf(loading, lw + "/Message"), "Downloading");
    const std::string percent = TextOf(loading, lw + "/Progress/Percentage");
    const json* bar = Find(loading, lw + "/Progress");
    ASSERT_TRUE(bar);
    // Stays at -1 when the object has no Slider, which makes the check for a value above 0 fail.
    float value = -1;
    for (const json& c : (*bar)["components"])
        if (c["type"] == "Slider") value = c["fields"]["value"];
    EXPECT_GT(value, 0) << "the download moved the bar";
    // The label shows the slider's value as a rounded whole percentage: 0.3 gives "30%".
    EXPECT_EQ(percent, std::to_string(std::lround(value * 100)) + "%");
    EXPECT_TRUE(log->Contains("download stopped"));
    EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty()) << "the templates load and bind cleanly";
}

}  // namespace
