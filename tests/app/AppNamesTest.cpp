// The app's start-up list of names other than component types: every command, script step and
// asset loader is known after RegisterModuleNames alone. The test links the app's libraries
// plainly, so a name the list leaves out stays unknown here, as it would in the app.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppModules.h"
#include "app/Command.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Resources.h"
#include "platform/folders/Folders.h"
#include "platform/script/ScriptRunner.h"
#include "platform/video/VideoClip.h"

namespace {

class AppNamesTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, also when a filter picks a single test, so no test
    // relies on another having registered the names.
    static void SetUpTestSuite() { kestrel::RegisterModuleNames(); }
};

TEST_F(AppNamesTest, EveryCommandIsListed) {
    for (const char* name : {"model", "prefs", "rtl", "thumbnails", "track"}) {
        SCOPED_TRACE(name);
        auto it = kestrel::Commands().find(name);
        // Fatal because the lines below read through the iterator, which is not allowed at end().
        // It also ends the loop, so one run shows just the first missing command.
        ASSERT_NE(it, kestrel::Commands().end()) << "not in RegisterAllCommands (src/app/AppModules.cpp)";
        EXPECT_FALSE(it->second.summary.empty());
        EXPECT_TRUE(it->second.run);
    }
}

TEST_F(AppNamesTest, EveryScriptStepIsListed) {
    const std::vector<std::string> kinds = platform::ScriptRunner::StepKinds();
    for (const char* name : {"card_found", "card_lost", "delete_all_prefs", "delete_pref", "drag", "dump_scene",
                             "gesture", "gyro", "joystick", "key", "key_down", "key_up", "load_scene", "microphone",
                             "permission", "press", "push_message", "release", "screenshot", "set_pref", "stop", "tap",
                             "touch", "wait_frames", "wait_seconds"}) {
        // Not fatal, so one run names every missing step. The check goes one way: a registered
        // kind that is absent from the list above goes unnoticed.
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), name), kinds.end())
            << name << ": not in RegisterModuleNames (src/app/AppModules.cpp)";
    }
}

TEST_F(AppNamesTest, EveryAssetLoaderIsListed) {
    platform::FolderOptions options;
    options.contentDir = KESTREL_SOURCE_CONTENT_DIR;
    platform::Folders::Configure(options);
    // Without this, an asset cached by an earlier test could be returned and hide a missing
    // loader.
    platform::Resources::ClearCache();
    // One asset for each of the four types, since each type is loaded through its own Load
    // instantiation.
    EXPECT_TRUE(platform::Resources::Load<platform::AnimationClip>("Animations/LibMenuButton_Out.anim"));
    EXPECT_TRUE(platform::Resources::Load<platform::AnimatorController>("Animators/coelophysis.controller"));
    EXPECT_TRUE(platform::Resources::Load<platform::AudioClip>("!TesselKit/Audio/SFX/ankylosaurus_idle"));
    EXPECT_TRUE(platform::Resources::Load<platform::VideoClip>("!TesselKit/Video/demo"));
    // The assets of this content folder are dropped and the default options put back, so that
    // later tests in the same process do not inherit them.
    platform::Resources::ClearCache();
    platform::Folders::Configure({});
}

}  // namespace
