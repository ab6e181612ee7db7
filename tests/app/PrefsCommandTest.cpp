/*
 * Drives the prefs command through RunPrefs and checks its status, output and stored values,
 * partly by opening the same store directly through Prefs. The fixture points the XDG folders into
 * a temporary directory, so the store lives there and not in the user's own configuration. Prefs
 * and Folders hold process-wide state that the command and the tests share, so the environment is
 * set before Folders::Configure and the store is closed between tests.
 */
#include "app/PrefsCommand.h"

#include <sstream>

#include <gtest/gtest.h>

#include "app/Command.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/prefs/Prefs.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using platform::Prefs;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

struct Result {
    int status;
    std::string out;
    std::string err;
};

class PrefsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Set("XDG_CONFIG_HOME", (tmp / "config").string()).Set("XDG_DATA_HOME", (tmp / "data").string());
        platform::Folders::Configure({});
    }
    // Runs before the fixture's members are destroyed, so the store is closed while its folder
    // still exists.
    void TearDown() override { Prefs::Close(); }
    Result Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        int status = RunPrefs(args, out, err);
        return {status, out.str(), err.str()};
    }
    fs::path StoreFile() const { return tmp / "config/kestrel/prefs.sqlite"; }
    TempDir tmp;
    ScopedEnv env;
};

TEST_F(PrefsCommandTest, IsRegistered) {
    RegisterPrefsCommand();
    EXPECT_EQ(Commands().count("prefs"), 1u);
}

TEST_F(PrefsCommandTest, SetGetListDelete) {
    EXPECT_EQ(Run({"set", "lang", "jpn"}).status, 0);
    EXPECT_EQ(Run({"set", "cv", "12", "--int"}).status, 0);
    EXPECT_EQ(Run({"set", "--float", "ratio", "0.5"}).status, 0);
    EXPECT_EQ(Run({"set", "vo_mode", "1"}).status, 0);  // no flag: a string, even when it looks like a number
    EXPECT_EQ(Run({"set", "note", "tab\there\nand line"}).status, 0);

    // The same file the app's store uses.
    Prefs::Open(StoreFile());
    EXPECT_EQ(Prefs::GetString("lang"), "jpn");
    EXPECT_EQ(Prefs::GetInt("cv"), 12);
    EXPECT_EQ(Prefs::GetFloat("ratio"), 0.5f);
    EXPECT_EQ(Prefs::GetString("vo_mode"), "1");
    // The typed read of a string entry falls back to the default: -1 comes back, not the 1 its
    // text would convert to.
    EXPECT_EQ(Prefs::GetInt("vo_mode", -1), -1);
    Prefs::Close();

    auto got = Run({"get", "cv"});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "12\n");

    auto list = Run({"list"});
    EXPECT_EQ(list.status, 0);
    // Rows come out sorted by key, not in the order they were set. Tabs and newlines inside a
    // value are escaped, which keeps the three columns and the one row per entry intact.
    EXPECT_EQ(list.out,
              "cv\tint\t12\n"
              "lang\tstring\tjpn\n"
              "note\tstring\ttab\\there\\nand line\n"
              "ratio\tfloat\t0.5\n"
              "vo_mode\tstring\t1\n");

    EXPECT_EQ(Run({"delete", "lang"}).status, 0);
    auto missing = Run({"get", "lang"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    // Deleting an absent key succeeds, whereas reading one gives status 1.
    EXPECT_EQ(Run({"delete", "lang"}).status, 0);
}

// A store that cannot be opened (here its folder would have to live inside a file) is said so;
// nothing is reported as stored or as missing.
TEST_F(PrefsCommandTest, AStoreThatCannotBeOpenedFailsEveryCommand) {
    platform::testing::WriteText(tmp / "a-file", "not a folder");
    env.Set("XDG_CONFIG_HOME", (tmp / "a-file" / "config").string());
    platform::Folders::Configure({});
    const std::vector<std::vector<std::string>> commands = {
        {"set", "lang", "jpn"}, {"set", "cv", "3", "--int"}, {"delete", "lang"}, {"get", "lang"}, {"list"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        Result r = Run(args);
        EXPECT_EQ(r.status, 1);
        // Status 1 alone would not do: get also returns it for a missing key, so the message has
        // to tell the two apart.
        EXPECT_NE(r.err.find("the preference store"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("could not be"), std::string::npos) << r.err;
        // Drops the shared store state so the next command makes its own attempt to open it.
        Prefs::Close();
    }
}

TEST_F(PrefsCommandTest, BadUsagePrintsUsageAndChangesNothing) {
    ASSERT_EQ(Run({"set", "cv", "3", "--int"}).status, 0);
    // 2147483648 is one more than a 32-bit int holds, and inf is a float but not a finite one;
    // both are refused, not clamped or stored. The last case leaves --data-dir without its value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"get"},
        {"get", "a", "b"},
        {"set", "k"},
        {"set", "cv", "1", "2"},
        {"delete"},
        {"list", "extra"},
        {"set", "cv", "twelve", "--int"},
        {"set", "cv", "2147483648", "--int"},
        {"set", "cv", "1.5", "--int"},
        {"set", "cv", "", "--int"},
        {"set", "ratio", "fast", "--float"},
        {"set", "ratio", "inf", "--float"},
        {"set", "cv", "1", "--int", "--float"},
        {"get", "cv", "--int"},
        {"get", "cv", "--data-dir"},
    };
    for (const auto& args : cases) {
        // Brackets make an empty argument visible in a failure: [set][cv][][--int].
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        auto r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: kestrel prefs"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Run({"get", "cv"}).out, "3\n");
}

TEST_F(PrefsCommandTest, RunOptionsAreAcceptedAndTheStoreStaysOutOfDataDir) {
    const auto dataDir = (tmp / "run-data").string();
    // Run options may stand between the command's own words, with their value as a separate
    // argument or after an equals sign. Once they are taken out with their values, set lang heb is
    // left.
    auto r = Run({"--headless", "--data-dir", dataDir, "set", "--frames", "10", "lang", "--log-json=x.jsonl", "heb"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(platform::Folders::PersistentDataPath(), fs::path(dataDir));
    EXPECT_TRUE(fs::exists(StoreFile()));
    EXPECT_FALSE(fs::exists(fs::path(dataDir) / "prefs.sqlite"));
    EXPECT_EQ(Run({"get", "lang", "--content", (tmp / "content").string(), "--headless"}).out, "heb\n");
    EXPECT_EQ(Run({"--", "get", "lang"}).out, "heb\n");
    // A value that starts with a dash is a value.
    EXPECT_EQ(Run({"set", "cv", "-4", "--int"}).status, 0);
    EXPECT_EQ(Run({"get", "cv"}).out, "-4\n");
    // After -- an argument that looks like an option is taken as plain text.
    EXPECT_EQ(Run({"set", "--", "note", "--not-an-option"}).status, 0);
    EXPECT_EQ(Run({"get", "note"}).out, "--not-an-option\n");
}

TEST_F(PrefsCommandTest, HelpSaysValuesAreStringsByDefault) {
    auto r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("stores VALUE as a string"), std::string::npos);
}

}  // namespace
}  // namespace kestrel
