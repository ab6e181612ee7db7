/*
 * Checks the app's fixed settings: paths built on the platform's folders, screen sizes that keep
 * their first value, server addresses and preference keys. Most are functions, since their values
 * depend on the running platform.
 */
#include <gtest/gtest.h>

#include "FoundationTest.h"
#include "foundation/Config.h"
#include "foundation/PrefKeys.h"
#include "platform/graphics/Screen.h"

using TesselKit::Config;

namespace {

TEST(ConfigTest, PathsFollowThePlatformFolders) {
    const std::string data = foundation_test::Data().string();
    const std::string content = foundation_test::Content().string();
    EXPECT_EQ(Config::RESOURCE_PREFAB_PATH(), "!TesselKit/Prefab/");
    EXPECT_EQ(Config::RESOURCE_DATA_LOAD_PATH(), "!TesselKit/Data/");
    EXPECT_EQ(Config::RESOURCE_AROBJECT_PATH(), "!SeriesVivo+/Prefabs/ARObjects/");
    EXPECT_EQ(Config::RESOURCE_SFX_LOAD_PATH(), content + "/Resources/!TesselKit/Audio/SFX/");
    // Unlike the load path for sounds, this one ends without a slash, so a caller has to add one
    // before a file name.
    EXPECT_EQ(Config::RESOURCE_DATA_SAVE_PATH(), content + "/Resources/!TesselKit/Data");
    EXPECT_EQ(Config::STREAMING_PATH(), content + "/StreamingAssets/");
    // This path lies in the data folder and not in the content folder, and the general getter
    // below returns it too.
    EXPECT_EQ(Config::STREAMING_PATH_ANDROID(), data + "/Resources/");
    EXPECT_EQ(Config::STREAMING_PATH_IOS(), Config::STREAMING_PATH_ANDROID());
    EXPECT_EQ(Config::GetStreamingAssetPath(), Config::STREAMING_PATH_ANDROID());
}

TEST(ConfigTest, ComputedValuesStayAsTheyWereAtFirstUse) {
    // Both values must be read before the resolution changes, since the first call fixes them.
    const int width = Config::VIDEO_SCREEN_WIDTH();
    const int height = Config::VIDEO_SCREEN_HEIGHT();
    platform::Screen::SetResolution(width + 100, height + 50);
    EXPECT_EQ(Config::VIDEO_SCREEN_WIDTH(), width);
    EXPECT_EQ(Config::VIDEO_SCREEN_HEIGHT(), height);
    // The screen is shared by the whole test program, so the change is undone for later tests.
    platform::Screen::Reset();
}

TEST(ConfigTest, ServerAddressesAreEmptyWithoutSettings) {
    // The tests configure no servers: the app runs offline.
    EXPECT_EQ(Config::URL_STORAGE(), "");
    // Without a server the whole address is empty, with no leftover path.
    EXPECT_EQ(Config::URL_API_FILE_METADATA(), "");
    EXPECT_EQ(Config::URL_STREAMING(), Config::URL_STORAGE());
}

TEST(ConfigTest, CardTypeKeyIsTheConfigConstant) {
    // The literals are spelled out so that a changed key fails here; settings stored under the old
    // key would no longer be found.
    EXPECT_EQ(TesselKit::PrefKeys::kCardType, "card_type");
    EXPECT_EQ(TesselKit::PrefKeys::Update("english"), "update_english");
    EXPECT_EQ(TesselKit::PrefKeys::kPWaitDefault, "Please wait  ...");
}

}  // namespace
