/*
 * Checks where the program's folders end up for a given environment and set of options, and when
 * they are created. Folders keeps static state: Configure() takes in the XDG variables and
 * options, and the getters answer from that until the next call, while HomeDir() looks at HOME
 * each time. Writable folders are made when first asked for, and content folders are only located.
 * The fixture points HOME and the XDG variables into a temporary folder, so the user's real
 * folders are not touched.
 */
#include "platform/folders/Folders.h"

#include <gtest/gtest.h>

#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set() can be chained. The tests call Configure() themselves, after any changes of their
        // own to these values.
        env.Set("HOME", (tmp / "home").string())
            .Set("XDG_DATA_HOME", (tmp / "xdg/data").string())
            .Set("XDG_CONFIG_HOME", (tmp / "xdg/config").string())
            .Set("XDG_STATE_HOME", (tmp / "xdg/state").string())
            .Set("XDG_CACHE_HOME", (tmp / "xdg/cache").string());
    }
    TempDir tmp;
    ScopedEnv env;
};

TEST_F(FoldersTest, WritableFoldersFollowXdgAndAreCreatedOnFirstUse) {
    Folders::Configure({});
    // The order of the last two rows matters: asking for the temporary cache first would also
    // create its parent, the cache folder, and the "created before first use" check would then
    // fail for that row.
    const struct {
        const char* name;
        fs::path (*get)();
        fs::path expected;
    } cases[] = {
        {"persistent data", &Folders::PersistentDataPath, tmp / "xdg/data/kestrel"},
        {"config", &Folders::ConfigDir, tmp / "xdg/config/kestrel"},
        {"state", &Folders::StateDir, tmp / "xdg/state/kestrel"},
        {"cache", &Folders::CacheDir, tmp / "xdg/cache/kestrel"},
        {"temporary cache", &Folders::TemporaryCachePath, tmp / "xdg/cache/kestrel/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(fs::exists(c.expected)) << "created before first use";
        EXPECT_EQ(c.get(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        // Owner-only, as the XDG rules want for these folders.
        EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST_F(FoldersTest, UnsetOrRelativeXdgFallsBackToHome) {
    // Unset, relative and empty values are treated alike: each falls back to its own default under
    // HOME.
    env.Set("XDG_DATA_HOME", std::nullopt)
        .Set("XDG_CONFIG_HOME", "relative/config")  // relative values are invalid and ignored
        .Set("XDG_STATE_HOME", "")
        .Set("XDG_CACHE_HOME", std::nullopt);
    Folders::Configure({});
    EXPECT_EQ(Folders::PersistentDataPath(), tmp / "home/.local/share/kestrel");
    EXPECT_EQ(Folders::ConfigDir(), tmp / "home/.config/kestrel");
    EXPECT_EQ(Folders::StateDir(), tmp / "home/.local/state/kestrel");
    EXPECT_EQ(Folders::CacheDir(), tmp / "home/.cache/kestrel");
}

// $HOME, then the password database, then an error that says what is missing.
TEST(HomeFolder, HomeThenPasswordDatabaseThenAClearError) {
    // HomeFrom() takes both candidates as arguments, so the table needs no real user. A null
    // pointer stands for an unset variable or no database entry. Null and empty HOME lead to the
    // same choice and differ only in the message, and a trailing slash is dropped from the result.
    const struct {
        const char* home;
        const char* password;
        std::optional<fs::path> expected;
        const char* error;
    } cases[] = {
        {"/home/ana", "/home/other", fs::path("/home/ana"), ""},
        {"/home/ana/", nullptr, fs::path("/home/ana"), ""},
        {nullptr, "/var/lib/ana", fs::path("/var/lib/ana"), ""},
        {"", "/var/lib/ana", fs::path("/var/lib/ana"), ""},
        {"relative/home", "/var/lib/ana", fs::path("/var/lib/ana"), ""},
        {nullptr, nullptr, std::nullopt, "no home folder: HOME is not set and user "},
        {"", nullptr, std::nullopt, "no home folder: HOME is not an absolute path and user "},
        {"relative", "also/relative", std::nullopt, "has no absolute home in the password database"},
        {nullptr, "", std::nullopt, "has no absolute home in the password database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " / " + (c.password ? c.password : "(none)"));
        std::string error;
        EXPECT_EQ(Folders::HomeFrom(c.home, c.password, &error), c.expected);
        if (c.expected) {
            EXPECT_EQ(error, "");
        } else {
            // Only a part of the message is compared, because the user it names depends on who
            // runs the tests.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST_F(FoldersTest, HomeDirReadsTheEnvironmentEachCall) {
    EXPECT_EQ(Folders::HomeDir(), tmp / "home");
    // Takes effect without Configure(), unlike the XDG variables.
    env.Set("HOME", (tmp / "other").string());
    EXPECT_EQ(Folders::HomeDir(), tmp / "other");
    EXPECT_EQ(Folders::Unplaced(), "");
}

TEST_F(FoldersTest, EnvironmentIsReadWhenConfigured) {
    Folders::Configure({});
    // Changed after Configure(), so the first answer below is still the old folder; only the
    // second Configure() picks this up.
    env.Set("XDG_CONFIG_HOME", (tmp / "later").string());
    EXPECT_EQ(Folders::ConfigDir(), tmp / "xdg/config/kestrel");
    Folders::Configure({});
    EXPECT_EQ(Folders::ConfigDir(), tmp / "later/kestrel");
}

TEST_F(FoldersTest, DataDirIsUsedExactlyAndMadeAbsolute) {
    FolderOptions options;
    // The folder is taken as given: no "kestrel" is appended, and only the trailing slash goes.
    options.dataDir = tmp / "run/data/";
    Folders::Configure(options);
    EXPECT_EQ(Folders::PersistentDataPath(), tmp / "run/data");
    EXPECT_TRUE(fs::is_directory(tmp / "run/data"));
    // Only the data folder moves; config (and so the preference store) stays where XDG says.
    EXPECT_EQ(Folders::ConfigDir(), tmp / "xdg/config/kestrel");

    fs::path before = fs::current_path();
    fs::create_directories(tmp / "cwd");
    // The relative folder has to be resolved during Configure(). The working directory is put back
    // before the getter runs, so resolving it later would give a path outside tmp/cwd.
    fs::current_path(tmp / "cwd");
    options.dataDir = "rel/../d";
    Folders::Configure(options);
    fs::current_path(before);
    EXPECT_EQ(Folders::PersistentDataPath(), tmp / "cwd/d");
}

TEST_F(FoldersTest, ContentResolution) {
    const fs::path prefix = tmp / "prefix";
    const fs::path exe = prefix / "bin/kestrel";
    FolderOptions options;
    // Stands in for the running program, so the lookup beside the executable happens inside the
    // temporary prefix.
    options.executablePath = exe;

    // Not installed beside the executable: the source tree's content.
    Folders::Configure(options);
    EXPECT_EQ(Folders::ContentDir(), fs::path(KESTREL_SOURCE_CONTENT_DIR).lexically_normal());

    // Installed layout <prefix>/bin/kestrel + <prefix>/share/kestrel/scenes/index.json.
    WriteText(prefix / "share/kestrel/scenes/index.json", "[]");
    Folders::Configure(options);
    EXPECT_EQ(Folders::ContentDir(), prefix / "share/kestrel");
    EXPECT_EQ(Folders::DataPath(), prefix / "share/kestrel");
    EXPECT_EQ(Folders::StreamingAssetsPath(), prefix / "share/kestrel/StreamingAssets");
    EXPECT_EQ(Folders::ResourcesPath(), prefix / "share/kestrel/Resources");

    // --content wins over both.
    options.contentDir = tmp / "mine";
    // executablePath is still set and the installed content still exists, so this shows that
    // contentDir takes precedence and not merely that it fills a gap.
    Folders::Configure(options);
    EXPECT_EQ(Folders::ContentDir(), tmp / "mine");
    EXPECT_EQ(Folders::StreamingAssetsPath(), tmp / "mine/StreamingAssets");
    EXPECT_FALSE(fs::exists(tmp / "mine")) << "read-only folders are not created";
}

TEST_F(FoldersTest, UncreatableFolderLogsOnceAndStillAnswers) {
    // A plain file as the parent makes creating the folder fail whatever rights the user has,
    // which removing write permission would not do for root.
    WriteText(tmp / "blocker", "a file where a folder should be");
    env.Set("XDG_CACHE_HOME", (tmp / "blocker").string());
    Folders::Configure({});
    ScopedLogCapture log;
    EXPECT_EQ(Folders::CacheDir(), tmp / "blocker/kestrel");
    // The second call gives the same path but adds no second error, so a folder asked for again
    // and again does not flood the log.
    EXPECT_EQ(Folders::CacheDir(), tmp / "blocker/kestrel");
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((tmp / "blocker/kestrel").string()), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace platform
