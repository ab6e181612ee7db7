/*
 * Checks that PartialFile collects bytes in a temporary file beside its target and that the target
 * changes only on Commit. Write and Commit open the temporary file themselves when needed, so
 * tests call Open only when they want it to exist earlier. Failures come back as false plus a
 * message. Listing the folder afterwards shows whether a temporary file was left behind.
 */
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

// Directory iteration has no defined order, so the names are sorted to make lists comparable.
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
    // The Resources folder does not exist yet; Open has to create it.
    ASSERT_TRUE(file.Open(error)) << error;
    ASSERT_TRUE(file.Write("part one, ", error));
    ASSERT_TRUE(file.Write("part two", error));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(file.temporaryPath()));
    // Sharing the target's folder keeps the final move within one file system.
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
        // Leaving this scope without Commit makes the destructor drop the temporary file.
        PartialFile file(target);
        std::string error;
        ASSERT_TRUE(file.Write("new but incomplete", error));
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"clip.mp4"});
    PartialFile file(target);
    std::string error;
    ASSERT_TRUE(file.Write("x", error));
    // Here the object is still alive when the folder is checked, so Discard itself must have
    // removed the file.
    file.Discard();
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"clip.mp4"});
}

TEST(PartialFileTest, CommitOfNothingMakesAnEmptyFile) {
    TempDir tmp;
    PartialFile file(tmp / "empty.txt");
    std::string error;
    // Commit with neither Open nor Write before it still has to produce a file.
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_TRUE(fs::exists(tmp / "empty.txt"));
    EXPECT_EQ(fs::file_size(tmp / "empty.txt"), 0u);
}

TEST(PartialFileTest, ATargetThatIsAFolderFailsAndLeavesNothing) {
    TempDir tmp;
    // The inner folder makes the target a non-empty directory, which a file cannot replace.
    fs::create_directories(tmp / "taken/inner");
    PartialFile file(tmp / "taken");
    std::string error;
    ASSERT_TRUE(file.Write("bytes", error));
    EXPECT_FALSE(file.Commit(error));
    EXPECT_NE(error.find("Cannot move"), std::string::npos) << error;
    // Checked while the object still exists: the failed Commit has already removed its temporary
    // file.
    EXPECT_EQ(Names(tmp.Path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_directory(tmp / "taken/inner"));
}

}  // namespace

namespace {

// Partial files left by a killed run go when the folder is next used; live ones and look-alikes stay.
TEST(PartialFileTest, StalePartialFilesOfAnEarlierRunAreRemoved) {
    TempDir tmp;
    const fs::path folder = tmp / "Resources";
    fs::create_directories(folder);
    // These fit the full pattern: a leading dot, the target's name, ".part-" and six letters or
    // digits.
    for (const char* name : {".clip.mp4.part-a1B2c3", ".old.png.part-ZZZZZZ"}) WriteText(folder / name, "half");
    // Each of the first three breaks the pattern in one way: no leading dot, a suffix of three
    // characters, a "$" in the suffix. The last is an ordinary file.
    for (const char* name : {"notes.part-abcdef", ".clip.mp4.part-abc", ".x.part-abc$ef", "keep.mp4"})
        WriteText(folder / name, "mine");

    PartialFile live(folder / "live.bin");
    std::string error;
    ASSERT_TRUE(live.Open(error)) << error;
    const std::string liveName = live.temporaryPath().filename().string();

    PartialFile next(folder / "next.bin");
    // Opening a second file in the folder must not sweep away the temporary file that the first
    // one still has open.
    ASSERT_TRUE(next.Open(error)) << error;
    const std::vector<std::string> names = Names(folder);
    for (const char* gone : {".clip.mp4.part-a1B2c3", ".old.png.part-ZZZZZZ"})
        EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
    for (const std::string& kept : {std::string("notes.part-abcdef"), std::string(".clip.mp4.part-abc"),
                                   std::string(".x.part-abc$ef"), std::string("keep.mp4"), liveName})
        EXPECT_EQ(std::count(names.begin(), names.end(), kept), 1) << kept;
    // Commit can succeed only if the temporary file survived.
    ASSERT_TRUE(live.Commit(error)) << error;
    EXPECT_EQ(ReadText(folder / "live.bin"), "");
}

}  // namespace
