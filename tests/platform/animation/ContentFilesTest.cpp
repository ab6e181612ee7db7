// The app's own controllers and clip files read without errors, and every clip a controller
// names as a file is there.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The folder that "res:" clip names are resolved against below.
const fs::path kResources = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "Resources";

TEST(ContentAnimationFilesTest, EveryControllerAndClipFileOfTheAppReads) {
    std::error_code ec;
    int controllers = 0;
    // With ec a missing folder gives an empty loop instead of an exception, so the test gets as
    // far as the skip at its end.
    for (const auto& e : fs::directory_iterator(kResources / "Animators", ec)) {
        if (!e.path().string().ends_with(".controller.json")) continue;
        ++controllers;
        std::string error;
        auto c = AnimatorController::LoadFile(e.path().string(), error);
        ASSERT_TRUE(c) << error;
        for (const auto& layer : c->layers)
            for (const auto& state : layer.states) {
                // Other names are matched to clips that components offer, so there is no file to
                // look for.
                if (state.clip.rfind("res:", 0) != 0) continue;
                // "res:Animations/walk.anim" loses its 4-character prefix and gains ".json", which
                // gives Resources/Animations/walk.anim.json.
                const fs::path clip = kResources / (state.clip.substr(4) + ".json");
                EXPECT_TRUE(fs::is_regular_file(clip)) << e.path().filename() << ", state " << state.name << ": " << clip;
            }
    }
    for (const auto& e : fs::directory_iterator(kResources / "Animations", ec)) {
        if (!e.path().string().ends_with(".anim.json")) continue;
        std::string error;
        EXPECT_TRUE(AnimationClip::LoadFile(e.path().string(), error)) << error;
    }
    // Stands last so that clip files are still read when there are no controllers.
    if (controllers == 0) GTEST_SKIP() << "no controllers in " << kResources;
}

}  // namespace
