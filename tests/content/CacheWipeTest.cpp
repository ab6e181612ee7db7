/*
 * Exercises a component that empties the app's persistent data folder once, and checks above all
 * when it must refuse. A test prepares a folder, may point the app at it with UseDataFolder, then
 * adds the component, which does its work as it is created. The outcome is read from three places:
 * the files left on disk, the error log, and a preference key that records a finished wipe.
 * Refused folders must keep their files and leave that key unset. The guard suite repeats one
 * refusal test over several locations, and the last test asks the path check directly without
 * touching a folder.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "SyncTest.h"

#include "content/isClearCacheFolder.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/FileUtil.h"
#include "platform/folders/Folders.h"
#include "platform/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;
using platform::Prefs;
using platform::testing::WriteText;
using Strings = std::vector<std::string>;

class CacheWipeTest : public sync_test::SyncTest {
protected:
    // Writes five files and then marks the folder. Without the marker, a folder holding files is
    // refused, so tests that expect a wipe would fail.
    void FillData(const fs::path& data) {
        WriteText(data / "dinlangs/eng.json", "{}");
        WriteText(data / "dinlangs/eng.png", "png");
        WriteText(data / "langlist.json", "{}");
        WriteText(data / "Resources/clip.mp4", "video");
        WriteText(data / "Resources/!TesselKit/Data/AppData.dat", "record");
        platform::Folders::MarkDataFolder(data);  // as when the app made the folder
    }
    // Stands for one start of the app. Calling it twice in a test plays a first and a later start
    // against the same preferences.
    void AddWipe() { platform::SceneObject::Create("Wipe")->AddComponent<isClearCacheFolder>(); }
    // Points the persistent data folder somewhere else (as --data-dir does).
    void UseDataFolder(const fs::path& folder) {
        // Starts from the current options so that only the data folder changes and the other
        // folders keep their places.
        platform::FolderOptions options = platform::Folders::Options();
        options.dataDir = folder;
        platform::Folders::Configure(options);
        // Reopened after Configure because the place of the store can depend on the folders just
        // set.
        Prefs::OpenDefault();
    }
};

TEST_F(CacheWipeTest, TheDataFolderIsEmptiedOnceAndMadeAgain) {
    FillData(Data());
    const fs::path outside = tmp / "outside.txt";
    WriteText(outside, "not ours");
    // The link lies inside the data folder but its target does not, so a wipe that followed links
    // would delete outside.txt.
    fs::create_symlink(outside, Data() / "link-to-outside");
    AddWipe();  // acts when it is created
    EXPECT_TRUE(fs::is_directory(Data())) << "made again, so later writes work";
    EXPECT_EQ(FilesUnder(Data()), Strings{});
    EXPECT_TRUE(platform::Folders::IsMarkedDataFolder(Data())) << "still the app's folder";
    // The space before the underscore belongs to the key. With a different spelling, the checks
    // elsewhere that expect the key to be absent would pass without proving anything.
    EXPECT_EQ(Prefs::GetString("ResetDataPersistence _V1"), "alreadyReset");
    EXPECT_TRUE(fs::exists(outside)) << "a link is removed, not followed";
    EXPECT_EQ(log->Texts(LogLevel::Error), Strings{});

    FillData(Data());
    AddWipe();  // a later start
    // The key set by the first wipe stops this one, so the five files from FillData remain. The
    // marker is not among the files counted here.
    EXPECT_EQ(FilesUnder(Data()).size(), 5u) << "wiped once per installation";
}

// --data-dir may name a folder of the user's own: without the app's marker it is left as it is.
TEST_F(CacheWipeTest, AnUnmarkedFolderWithFilesIsNotWiped) {
    const fs::path mine = tmp / "my-folder";
    WriteText(mine / "thesis.txt", "years of work");
    UseDataFolder(mine);
    AddWipe();
    EXPECT_EQ(platform::testing::ReadText(mine / "thesis.txt"), "years of work");
    const Strings errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is not wiped: it holds files and was not made by the app"), std::string::npos) << errors[0];
    // The second half of this test depends on this: had the refusal set the key, the wipe of the
    // empty folder below would be skipped.
    EXPECT_FALSE(Prefs::HasKey("ResetDataPersistence _V1")) << "tried again at the next start";

    const fs::path empty = tmp / "empty-folder";
    fs::create_directories(empty);
    UseDataFolder(empty);
    AddWipe();
    EXPECT_EQ(Prefs::GetString("ResetDataPersistence _V1"), "alreadyReset") << "an empty folder loses nothing";
    EXPECT_TRUE(platform::Folders::IsMarkedDataFolder(empty));
}

// No component is added here, so the marker has to come from the app making its own data folder,
// including the missing parent "fresh".
TEST_F(CacheWipeTest, AFolderTheAppCreatesIsMarked) {
    const fs::path fresh = tmp / "fresh" / "kestrel";
    UseDataFolder(fresh);
    EXPECT_EQ(platform::Folders::PersistentDataPath(), fresh);
    EXPECT_TRUE(platform::Folders::IsMarkedDataFolder(fresh));
}

// A folder that does not exist has no marker either, yet it counts as a finished wipe and not as a
// refusal.
TEST_F(CacheWipeTest, AMissingDataFolderIsMade) {
    fs::remove_all(Data());
    AddWipe();
    EXPECT_TRUE(fs::is_directory(Data()));
    EXPECT_EQ(Prefs::GetString("ResetDataPersistence _V1"), "alreadyReset");
}

TEST_F(CacheWipeTest, TheMarkerSurvivesTheWipe) {
    // The store lies in the config folder, outside the data folder.
    EXPECT_FALSE(platform::IsInsideFolder(Prefs::Path(), Data()));
    // Closing and reopening the store after this makes the final check read what was saved, not
    // what was still held in memory.
    AddWipe();
    Prefs::Close();
    Prefs::OpenDefault();
    EXPECT_TRUE(Prefs::HasKey("ResetDataPersistence _V1"));
}

TEST_F(CacheWipeTest, AFolderNamedAfterAFileAddressGoesToo) {
    const fs::path cwd = fs::current_path();
    const fs::path work = tmp / "work";
    fs::create_directories(work);
    ASSERT_EQ(::chdir(work.c_str()), 0);
    // The name starts with "file:" and not with a slash, so it is a relative path. With a data
    // folder /tmp/x/data it becomes work/file:/tmp/x/data, a chain of real folders. That is why
    // the test first changes into work: a relative name resolves against the working folder.
    const fs::path misnamed = work / ("file:" + Data().string());
    WriteText(misnamed / "dinlangs/eng.json", "{}");
    AddWipe();
    EXPECT_FALSE(fs::exists(misnamed));
    EXPECT_TRUE(fs::is_directory(work / "file:")) << "only the data folder's copy goes";
    // The working folder belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

// --data-dir can name any folder: these must never be wiped.
struct UnsafeFolder {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits or underscores.
    std::string name;
    // A function and not a path, because the cases are built before any fixture, and with it the
    // temporary folder, exists.
    std::function<fs::path(const fs::path& tmp)> folder;
    std::string reason;  // start of the reason in the error line
};
// GoogleTest finds this by argument lookup and prints the name in failure messages in place of the
// raw bytes of the struct.
void PrintTo(const UnsafeFolder& c, std::ostream* os) { *os << c.name; }

class CacheWipeGuardTest : public CacheWipeTest, public ::testing::WithParamInterface<UnsafeFolder> {};

TEST_P(CacheWipeGuardTest, AnUnsafeFolderIsNotWiped) {
    const fs::path folder = GetParam().folder(tmp.Path());
    WriteText(folder / "dinlangs/eng.json", "{}");
    WriteText(folder / "precious.txt", "keep me");
    UseDataFolder(folder);
    // Taken after UseDataFolder, so files which that step creates are guarded as well as the two
    // written above.
    const Strings before = FilesUnder(tmp.Path());
    AddWipe();
    for (const std::string& file : before) EXPECT_TRUE(fs::exists(tmp / file)) << file << " was deleted";
    const Strings errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    const std::string expected = "The persistent data folder " + folder.string() + " is not wiped: " + GetParam().reason;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The message may go on after the reason, for instance with the path of the folder concerned.
    EXPECT_EQ(errors[0].rfind(expected, 0), 0u) << errors[0];
    EXPECT_FALSE(Prefs::HasKey("ResetDataPersistence _V1")) << "a later start with a proper folder still wipes";
    // A data folder holding the config folder moves the store beside it, maybe out of the test's folder.
    const fs::path store = Prefs::Path();
    // The path is read before closing and the files are removed only afterwards. The suffixes -wal
    // and -shm name the side files that SQLite may keep next to a database.
    Prefs::Close();
    if (!platform::IsInsideFolder(store, tmp.Path()))
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(store.string() + suffix);
}

// AboveHome passes the temporary folder itself, which also holds the config, state and content
// folders, so its expected reason shows that the home check is reported first. ConfigItself shows
// that a folder counts as holding itself.
INSTANTIATE_TEST_SUITE_P(
    Folders, CacheWipeGuardTest,
    ::testing::Values(
        UnsafeFolder{"Home", [](const fs::path& t) { return t / "home"; }, "it is the home folder"},
        UnsafeFolder{"AboveHome", [](const fs::path& t) { return t; }, "it is the home folder"},
        UnsafeFolder{"ConfigParent", [](const fs::path& t) { return t / "xdg-config"; }, "it holds the app's config folder"},
        UnsafeFolder{"ConfigItself", [](const fs::path& t) { return t / "xdg-config/kestrel"; },
                     "it holds the app's config folder"},
        UnsafeFolder{"State", [](const fs::path& t) { return t / "xdg-state"; }, "it holds the app's state folder"},
        UnsafeFolder{"Content", [](const fs::path& t) { return t / "content"; }, "it holds the app's content folder"}),
    [](const auto& info) { return info.param.name; });

// The config folder is moved under a folder that the data folder then names.
TEST_F(CacheWipeTest, AFolderHoldingTheConfigFolderIsNotWiped) {
    env.Set("XDG_CONFIG_HOME", (tmp / "shared/config").string());
    platform::Folders::Configure(platform::Folders::Options());
    const fs::path shared = tmp / "shared";
    WriteText(shared / "precious.txt", "keep me");
    UseDataFolder(shared);
    AddWipe();
    EXPECT_TRUE(fs::exists(shared / "precious.txt"));
    EXPECT_TRUE(Logged(LogLevel::Error, "The persistent data folder " + shared.string() +
                                            " is not wiped: it holds the app's config folder " +
                                            (shared / "config/kestrel").string()));
}

// Needs no fixture, since the check only judges a path and reports why. "/tmp/.." has to be
// resolved to "/" before it is compared; for the empty path only the refusal is checked, not its
// wording.
TEST(CacheWipeSafetyTest, TheRootAndRelativePathsAreRefused) {
    std::string why;
    EXPECT_FALSE(isClearCacheFolder::IsSafeToWipe("/", &why));
    EXPECT_EQ(why, "it is the root folder");
    EXPECT_FALSE(isClearCacheFolder::IsSafeToWipe("/tmp/..", &why));
    EXPECT_EQ(why, "it is the root folder");
    EXPECT_FALSE(isClearCacheFolder::IsSafeToWipe("data", &why));
    EXPECT_EQ(why, "it is not an absolute path");
    EXPECT_FALSE(isClearCacheFolder::IsSafeToWipe("", &why));
}

}  // namespace
