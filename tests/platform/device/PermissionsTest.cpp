/*
 * Checks how a permission's answer is chosen and when a request is told about it. A script answer
 * comes before a setting, and a setting before the desktop default of granting. Request() only
 * stores its callbacks; the engine's next frame works out the answer and calls one of them.
 * Answers, counts and the open request are static and shared by the tests, so the fixture clears
 * them before and after each one.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/device/Permissions.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"
#include "platform/script/ScriptRunner.h"

using platform::PermissionAnswer;
using platform::Permissions;
using platform::Settings;

namespace {

class PermissionsTest : public ::testing::Test {
protected:
    // Settings of the machine's user must not decide the answers.
    PermissionsTest() {
        // Set before Settings::Load(), which then looks in an empty temporary folder and not in
        // the real configuration.
        env.Set("XDG_CONFIG_HOME", tmp.Path().string());
        for (const char* v : {"KESTREL_PERMISSIONS_CAMERA", "KESTREL_PERMISSIONS_STORAGE_WRITE", "KESTREL_PERMISSIONS_STORAGE_READ",
                              "KESTREL_PERMISSIONS_MICROPHONE", "KESTREL_APP_VERSION", "KESTREL_DEVICE_MODEL", "KESTREL_DEVICE_NAME"})
            env.Set(v, std::nullopt);
        Settings::Load();
        Settings::ClearOverrides();
        Permissions::Reset();
    }
    ~PermissionsTest() override {
        Settings::ClearOverrides();
        Permissions::Reset();
    }
    // Records which callback each answer reached.
    Permissions::Callbacks Recording(const std::string& tag) {
        // The order of the three is fixed by position: allow, deny, never ask again. The tag is
        // captured by value because the callbacks run frames later, when the argument is gone.
        return {[this, tag] { answers.push_back(tag + " allow"); }, [this, tag] { answers.push_back(tag + " deny"); },
                [this, tag] { answers.push_back(tag + " never"); }};
    }
    std::vector<std::string> answers;
    platform::testing::TempDir tmp;
    platform::testing::ScopedEnv env;
    platform::ScopedLogCapture log;
};

TEST_F(PermissionsTest, DesktopGrantsTheFourKnownPermissionsByDefault) {
    for (const char* p : {Permissions::kCamera, Permissions::kWriteExternalStorage, Permissions::kReadExternalStorage,
                          Permissions::kRecordAudio})
        EXPECT_TRUE(Permissions::IsPermitted(p)) << p;
    // Unknown names are denied rather than granted by default, so a mistyped permission shows up
    // as a refusal.
    EXPECT_FALSE(Permissions::IsPermitted(""));
    EXPECT_FALSE(Permissions::IsPermitted("android.permission.READ_CONTACTS"));
    EXPECT_TRUE(Permissions::IsPermitted("camera")) << "short names work too";
}

TEST_F(PermissionsTest, SettingsAndScriptAnswersDecide) {
    Settings::SetOverride("permissions.camera", "deny");
    Settings::SetOverride("permissions.microphone", "never_ask");
    Settings::SetOverride("permissions.storage_read", "maybe");
    EXPECT_FALSE(Permissions::IsPermitted(Permissions::kCamera));
    EXPECT_FALSE(Permissions::IsPermitted(Permissions::kRecordAudio));
    EXPECT_TRUE(Permissions::IsPermitted(Permissions::kReadExternalStorage)) << "a bad setting counts as granted";
    EXPECT_TRUE(log->Contains("Setting permissions.storage_read = \"maybe\" is not grant, deny or never_ask; the permission is granted"));
    // Set under the short name and read back under the full one: both lead to the same answer.
    Permissions::SetAnswer("camera", PermissionAnswer::Grant);
    EXPECT_TRUE(Permissions::IsPermitted(Permissions::kCamera)) << "a script answer beats the settings";
    // Drops the script answer but not the settings override, so the camera falls back to "deny".
    Permissions::Reset();
    EXPECT_FALSE(Permissions::IsPermitted(Permissions::kCamera));
}

TEST_F(PermissionsTest, RequestsAreAnsweredInTheNextFrameWithTheAnswerOfThatMoment) {
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    Permissions::Request(Permissions::kCamera, Recording("a"));
    EXPECT_TRUE(answers.empty()) << "nobody answers at once";
    EXPECT_TRUE(Permissions::HasOpenRequest());
    engine.Frame();
    EXPECT_EQ(answers, std::vector<std::string>{"a deny"});
    EXPECT_FALSE(Permissions::HasOpenRequest());

    Permissions::Request(Permissions::kCamera, Recording("b"));
    // The request was made while the answer was Deny. "b allow" below shows that the answer is
    // looked up when the frame runs, not when Request() is called.
    Permissions::SetAnswer("camera", PermissionAnswer::Grant);  // granted while the dialog is up
    engine.Frame();
    Permissions::SetAnswer("storage_write", PermissionAnswer::NeverAsk);
    Permissions::Request(Permissions::kWriteExternalStorage, Recording("c"));
    engine.Frame();
    // An unknown permission still gets a reply, a deny, so a caller waiting for its callback is
    // not left hanging.
    Permissions::Request("android.permission.READ_CONTACTS", Recording("d"));
    engine.Frame();
    EXPECT_EQ(answers, (std::vector<std::string>{"a deny", "b allow", "c never", "d deny"}));
    engine.Frame();
    EXPECT_EQ(answers.size(), 4u) << "each request is answered once";
}

TEST_F(PermissionsTest, OnlyTheLatestRequestsCallbacksAreKept) {
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    // Only one request can be open: the next call replaces these callbacks, and "first" is never
    // heard. Both requests are still counted, each under its own permission.
    Permissions::Request(Permissions::kCamera, Recording("first"));
    Permissions::Request(Permissions::kRecordAudio, Recording("second"));
    engine.Frame();
    EXPECT_EQ(answers, std::vector<std::string>{"second allow"});
    EXPECT_EQ(Permissions::RequestCount("camera"), 1);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kRecordAudio), 1);
}

TEST_F(PermissionsTest, ACallbackMayAskAgainForTheNextFrame) {
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    // A std::function, so that the lambda can call itself by name. It is captured by reference and
    // therefore has to outlive the frames run below.
    std::function<void()> ask = [&] {
        Permissions::Request(Permissions::kCamera, {nullptr, [&] { ask(); }, nullptr});
    };
    ask();
    engine.RunFrames(5);
    // One request from the direct call plus one from each of the five denials makes 6, and the
    // last is still open. If a request made inside a callback were answered in the same frame, the
    // first frame would never end.
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 6);
    EXPECT_TRUE(Permissions::HasOpenRequest());
}

TEST_F(PermissionsTest, AnEngineThatWentAwayTakesNoHookWithIt) {
    {
        platform::Engine first{platform::Engine::Options{1.f / 60.f}};
        // Left unanswered when its engine is destroyed. The next request has to hook into the
        // second engine; if the first hook still counted as installed, "new" would get no answer.
        Permissions::Request(Permissions::kCamera, Recording("old"));
    }
    platform::Engine second{platform::Engine::Options{1.f / 60.f}};
    Permissions::Request(Permissions::kCamera, Recording("new"));
    second.Frame();
    EXPECT_EQ(answers, std::vector<std::string>{"new allow"});
}

TEST_F(PermissionsTest, ScriptStepSetsAnswers) {
    // Registered before any Load(), because loading already checks the content of the steps, as
    // the bad scripts below show.
    Permissions::RegisterScriptStep();
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    platform::ScriptRunner runner(engine);
    runner.Load(nlohmann::json::parse(R"([{"permission": "storage_write", "answer": "deny"},
                                          {"wait_frames": 1},
                                          {"permission": "android.permission.CAMERA", "answer": "never_ask"}])"));
    // Runs the first step and stops at the wait, so the camera is still granted. After one frame
    // the second BeforeFrame() gets past the wait and denies it.
    ASSERT_TRUE(runner.BeforeFrame());
    EXPECT_FALSE(Permissions::IsPermitted(Permissions::kWriteExternalStorage));
    EXPECT_TRUE(Permissions::IsPermitted(Permissions::kCamera));
    engine.Frame();
    runner.BeforeFrame();
    EXPECT_FALSE(Permissions::IsPermitted(Permissions::kCamera));

    // An unknown permission, no answer and an unknown answer. Each throws on loading, before a
    // step has run.
    for (const char* bad : {R"([{"permission": "contacts", "answer": "deny"}])", R"([{"permission": "camera"}])",
                            R"([{"permission": "camera", "answer": "later"}])"}) {
        platform::ScriptRunner r(engine);
        EXPECT_THROW(r.Load(nlohmann::json::parse(bad)), platform::ScriptError) << bad;
    }
}

}  // namespace
