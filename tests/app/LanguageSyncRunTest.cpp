// The start-up scene's language synchronisation, run by the real executable against the fixture
// language server of the content tests.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/ContentServers.h"
#include "platform/folders/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using content_test::LanguageServerFixture;
using content_test::Slurp;
using nlohmann::json;
using platform::testing::TempDir;

// The compile definition points at the content folder, so the fixture is reached by going up one
// level into the sibling tests tree.
const fs::path kFixture = fs::path(KESTREL_SOURCE_CONTENT_DIR) / "../tests/content/fixtures/langserver";

// A status of -1 means the command did not exit normally, which no real exit code from 0 to 255
// can be mistaken for.
struct Result {
    int status = -1;
    std::string out, err;
};

struct Line {
    std::string level, text;
};

class LanguageSyncRunTest : public ::testing::Test {
protected:
    // Every run gets its own XDG folders, so the store and data never touch the user's.
    Result Run(const std::string& args) {
        // The assignments stand in front of the command, so they hold for that one process and
        // leave the test's own environment alone. Nothing here is quoted, so the temporary path
        // must hold no spaces or shell characters.
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" +
                                (tmp / "xdg-data").string() + " XDG_STATE_HOME=" + (tmp / "state").string() +
                                " XDG_CACHE_HOME=" + (tmp / "cache").string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" ") + args + " >" + (tmp / "out").string() + " 2>" +
                                (tmp / "err").string() + " </dev/null";
        // The call returns a wait status rather than an exit code, so it has to be unpacked with
        // the wait macros before a test can compare it with 0.
        const int raw = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(tmp / "out").value_or("");
        r.err = Slurp(tmp / "err").value_or("");
        return r;
    }
    // Enough frames for the start-up to reach the AR card scene.
    std::string RunArgs(const std::string& extra) {
        return "--headless --frames 1200 --data-dir " + data.string() + " --log-json " + logFile.string() + " --dump-scene " +
               dump.string() + " " + extra;
    }
    // Reads the log afresh on each call. A missing file gives an empty list, while a line that is
    // not JSON throws and fails the test.
    std::vector<Line> LogLines() {
        std::vector<Line> lines;
        std::istringstream in(Slurp(logFile).value_or(""));
        for (std::string text; std::getline(in, text);) {
            const json j = json::parse(text);
            lines.push_back({j["level"], j["text"]});
        }
        return lines;
    }
    bool HasLine(const std::string& level, const std::string& text) {
        for (const auto& l : LogLines())
            if (l.level == level && l.text == text) return true;
        return false;
    }
    // The loaded scenes at the end, the one of objects kept across loads left out.
    std::vector<std::string> FinalScenes() {
        // A missing dump is read as an empty object, so the result is an empty list and the
        // comparison in the test fails instead of the parser throwing.
        const json d = json::parse(Slurp(dump).value_or("{}"));
        std::vector<std::string> names;
        for (const auto& scene : d.value("scenes", json::array()))
            if (scene["name"] != "DontDestroyOnLoad") names.push_back(scene["name"]);
        return names;
    }

    // Must stay the first member: the paths below are initialised from it, and members are
    // initialised in order of declaration.
    TempDir tmp;
    fs::path data = tmp / "data";
    fs::path logFile = tmp / "log.jsonl";
    fs::path dump = tmp / "dump.json";
};

TEST_F(LanguageSyncRunTest, TheStartUpSceneFillsTheCacheFromTheLanguageServer) {
    LanguageServerFixture server(kFixture);
    server.Start();
    Result r = Run(RunArgs("--language-server " + server.Base()));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string code : {"eng", "jpn", "ind"}) {
        EXPECT_EQ(Slurp(data / "dinlangs" / (code + ".json")), server.FileOf(code)) << code;
        EXPECT_EQ(Slurp(data / "dinlangs" / (code + ".png")), server.FlagOf(code)) << code;
        EXPECT_TRUE(HasLine("info", "AssetPath:" + (data / "dinlangs" / (code + ".json")).string())) << code;
    }
    // A second process reads the value, so this also shows that the first run saved it to disk.
    // The command ends its output with a newline, hence the one added here.
    EXPECT_EQ(Run("prefs get update_english").out, server.StampOf("eng") + "\n");
    // The key contains a space, so it is quoted for the shell.
    EXPECT_EQ(Run("prefs get \"ResetDataPersistence _V1\"").out, "alreadyReset\n");
    for (const auto& l : LogLines()) EXPECT_EQ(l.text.find("set offline mode"), std::string::npos) << l.text;
    EXPECT_EQ(FinalScenes(), std::vector<std::string>{"dino_ARVR_EasyAR"}) << "the app starts as usual";

    // The next start wipes nothing and asks only whether each language is current.
    server.ClearRequests();
    // HasLine searches the whole log file, so the first run's lines must be gone before the second
    // run is judged.
    fs::remove(logFile);
    r = Run(RunArgs("--language-server " + server.Base()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(server.Count("file:english"), 0);
    EXPECT_TRUE(HasLine("warning", "english; updated"));
    EXPECT_TRUE(HasLine("warning", "bahasa indonesia; updated"));
    // The file was fetched by the first run; finding it here shows that the second start did not
    // clear the folder.
    EXPECT_TRUE(fs::exists(data / "dinlangs/jpn.json"));
}

TEST_F(LanguageSyncRunTest, WithoutTheSettingItLogsTheFailureAndStartsAsUsual) {
    Result r = Run(RunArgs(""));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(HasLine("error", "set offline mode disini check awal muncul, error : No address given"));
    EXPECT_NE(r.err.find("set offline mode disini check awal muncul, error : No address given\n"), std::string::npos);
    // The folder is created even though the synchronisation fails, and it has to exist for the
    // emptiness check that follows, which throws on a missing path.
    EXPECT_TRUE(fs::is_directory(data / "dinlangs"));
    EXPECT_TRUE(fs::is_empty(data / "dinlangs"));
    EXPECT_EQ(FinalScenes(), std::vector<std::string>{"dino_ARVR_EasyAR"});
}

}  // namespace
