#include <algorithm>

#include <gtest/gtest.h>

#include "platform/folders/TestFolders.h"
#include "platform/net/PartialFile.h"

using namespace platform;
using platform::testing::ReadText;
using platform::testing::TempDir;
using platform::testing::WriteText;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PartialFileTest, TheTargetAppearsOnlyOnCommit) {
    TempDir tmp;
    const fs::path target = tmp / "Resources/clip.mp4";
    PartialFile file(target);
    std::string error;
    ASSERT_TRUE(file.Open(error)) << error;
    ASSERT_TRUE(file.Write("part one, ", error));
    ASSERT_TRUE(file.Write("part two", error));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(file.temporaryPath()));
    EXPECT_EQ(file.temporaryPath().parent_path(), target.parent_path());
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadText(target), "part one, part two");
    EXPECT_EQ(Names(tmp / "Resources"), std::vector<std::string>{"clip.mp4"});
}

TEST(PartialFileTest, DiscardAndDestructionLeaveTheOldFileAlone) {
    TempDir tmp;
    const fs::path target = tmp / "clip.mp4";
    WriteText(target, "old");
    {
        PartialFile file(target);
        std::string error;
        ASSERT_TRUE(file.Write("new but incomplete", error));
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"clip.mp4"});
    PartialFile file(target);
    std::string error;
    ASSERT_TRUE(file.Write("x", error));
    file.Discard();
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"clip.mp4"});
}

TEST(PartialFileTest, CommitOfNothingMakesAnEmptyFile) {
    TempDir tmp;
    PartialFile file(tmp / "empty.txt");
    std::string error;
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(fs::exists(tmp / "empty.txt"));
    EXPECT_EQ(fs::file_size(tmp / "empty.txt"), 0u);
}

TEST(PartialFileTest, ATargetThatIsAFolderFailsAndLeavesNothing) {
    TempDir tmp;
    fs::create_directories(tmp / "taken/inner");
    PartialFile file(tmp / "taken");
    std::string error;
    ASSERT_TRUE(file.Write("bytes", error));
    EXPECT_FALSE(file.Commit(error));
    EXPECT_NE(error.find("Cannot move"), std::string::npos) << error;
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(tmp / "taken/inner"));
}

}  // namespace
