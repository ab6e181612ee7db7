// The start-up of the real executable on the real content: the loading screen loads the current
// language's data pack (or falls back to the built-in English one), its percentage climbs to
// 100 %, the splash and the permission check follow and the AR card scene is loaded.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::TempDir;

const fs::path kContent = KESTREL_SOURCE_CONTENT_DIR;
constexpr int kDumps = 70;       // one every kDumpEvery frames
constexpr int kDumpEvery = 30;   // 35 seconds in all: loading takes 5 to 20, the splash about 5

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An object of a scene dump by its path ("/Canvas/Loading/Percent"), in any scene; null if absent.
const json* FindObject(const json& dump, const std::string& path) {
    for (const json& scene : dump["scenes"]) {
        const json* level = &scene["objects"];
        const json* found = nullptr;
        // The leading slash is dropped, otherwise the first segment read would be empty and match
        // nothing.
        std::stringstream parts(path.substr(1));
        for (std::string name; std::getline(parts, name, '/');) {
            // Reset for every segment, so that a parent found earlier is not returned when its
            // child is missing.
            found = nullptr;
            // The loop does not stop at a match, so among siblings of the same name the last one
            // is taken.
            for (const json& o : *level)
                if (o["name"] == name) found = &o;
            if (!found) break;
            level = &(*found)["children"];
        }
        if (found) return found;
    }
    return nullptr;
}

// Gives an empty string for a missing object or one without a Text component, which the percentage
// test then rejects.
std::string LabelText(const json& dump, const std::string& path) {
    const json* o = FindObject(dump, path);
    if (!o) return "";
    for (const json& c : (*o)["components"])
        if (c["type"] == "Text") return c["fields"]["text"].get<std::string>();
    return "";
}

bool HasScene(const json& dump, const std::string& name) {
    for (const json& scene : dump["scenes"])
        if (scene["name"] == name) return true;
    return false;
}

// The built-in English pack's please-wait text, as the catalogue's English template names it.
std::string EnglishPleaseWait() {
    // Follows the references as data: the catalogue entry names a prefab, the prefab's DataPack
    // component names a text file, and that file holds the value under "ui" and "p_wait". The
    // expected text is thus read from the content and need not be updated here when the wording
    // changes.
    const json catalogue = json::parse(Slurp(kContent / "catalogue/catalogue.json"));
    const json& entry = catalogue["entries"]["DataPack_eng"];
    // An entry is either the reference itself or an object that holds it under "template".
    std::string ref = entry.is_string() ? entry.get<std::string>() : entry["template"].get<std::string>();
    // The first four characters are the reference's prefix, as in "res:", and are not part of the
    // path under Resources.
    const json pack = json::parse(Slurp(kContent / "Resources" / (ref.substr(4) + ".prefab")));
    std::string ui;
    for (const json& c : pack["components"])
        if (c["type"] == "DataPack") ui = c["fields"]["ui"].get<std::string>();
    // The prefix decides the folder: "stream:" is seven characters long and leads to
    // StreamingAssets, anything else loses four characters and is looked up in Resources.
    fs::path file = ui.rfind("stream:", 0) == 0 ? kContent / "StreamingAssets" / ui.substr(7)
                                                 : kContent / "Resources" / ui.substr(4);
    // A reference may leave out the extension, so the path is tried as written first and then with
    // each ending. The first regular file wins.
    for (const char* ext : {"", ".json", ".txt"})
        if (fs::is_regular_file(file.string() + ext)) {
            file = file.string() + ext;
            break;
        }
    const json texts = json::parse(Slurp(file));
    for (const json& item : texts["data"])
        if (item["item_name"] == "ui")
            for (const json& kv : item["items"])
                if (kv["key"] == "p_wait") return kv["value"].get<std::string>();
    return "";
}

// A code of the built-in language list that has no pack in the catalogue ("zzz" when all have one).
std::string LanguageWithoutPack() {
    const json catalogue = json::parse(Slurp(kContent / "catalogue/catalogue.json"));
    const json list = json::parse(Slurp(kContent / "StreamingAssets/Lang/langlist.json"));
    // Picking the code from the content keeps the fallback test valid when packs are added later.
    for (const json& code : list["sk_country"])
        if (!catalogue["entries"].contains("DataPack_" + code.get<std::string>())) return code.get<std::string>();
    return "zzz";
}

class LoadingRunTest : public ::testing::Test {
protected:
    // Skipping in SetUp also keeps the test body from running, so no test reaches the parsing of a
    // catalogue that is not there.
    void SetUp() override {
        if (!fs::exists(kContent / "catalogue/catalogue.json")) GTEST_SKIP() << "the content has no catalogue yet";
    }
    int Run(const std::string& args) {
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" +
                                (tmp / "xdg-data").string() + " XDG_STATE_HOME=" + (tmp / "state").string() +
                                " XDG_CACHE_HOME=" + (tmp / "cache").string() + " ";
        const std::string cmd = env + KESTREL_EXE + std::string(" ") + args + " >" + (tmp / "out").string() + " 2>" +
                                (tmp / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Runs the executable again on the same XDG folders and so reads what the last run saved. It
    // overwrites the captured output of that run.
    std::string Pref(const std::string& key) {
        Run("prefs get " + key);
        std::string out = Slurp(tmp / "out");
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // A headless run from an empty data folder that dumps the scenes every kDumpEvery frames.
    void StartUp() {
        json script = json::array();
        for (int i = 0; i < kDumps; ++i) {
            script.push_back({{"wait_frames", kDumpEvery}});
            script.push_back({{"dump_scene", (tmp / ("dump" + std::to_string(i) + ".json")).string()}});
        }
        script.push_back({{"stop", true}});
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before the run reads it.
        std::ofstream(tmp / "script.json") << script.dump();
        ASSERT_EQ(Run("--headless --render none --data-dir " + (tmp / "data").string() + " --script " +
                      (tmp / "script.json").string() + " --log-json " + (tmp / "log.jsonl").string()),
                  0)
            << Slurp(tmp / "err");
        std::istringstream lines(Slurp(tmp / "log.jsonl"));
        for (std::string line; std::getline(lines, line);) log.push_back(json::parse(line)["text"].get<std::string>());
        for (int i = 0; i < kDumps; ++i) dumps.push_back(json::parse(Slurp(tmp / ("dump" + std::to_string(i) + ".json"))));
    }
    ::testing::AssertionResult InOrder(const std::vector<std::string>& expected, bool prefix = false) {
        std::size_t at = 0;
        for (const std::string& want : expected) {
            while (at < log.size() && !(prefix ? log[at].rfind(want, 0) == 0 : log[at] == want)) ++at;
            if (at == log.size()) return ::testing::AssertionFailure() << "\"" << want << "\" missing or out of order";
            // Steps past the matched line, so one log line cannot satisfy two expected entries.
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    bool Logged(const std::string& text) const { return std::find(log.begin(), log.end(), text) != log.end(); }

    TempDir tmp;
    std::vector<std::string> log;
    std::vector<json> dumps;
};

TEST_F(LoadingRunTest, AFirstStartLoadsTheEnglishPackClimbsToOneHundredAndEntersTheArScene) {
    StartUp();
    EXPECT_TRUE(InOrder({"Current Language : eng", "LoadLocalDataPack", "currentLang: eng", "packName: DataPack_eng",
                         "LoadAddressable completed!", "Request timed out", "Scene loading"}));

    // The percentage, as the loading screen showed it, until the AR scene came.
    std::vector<std::string> shown;
    // Stays -1 if no dump has the AR scene, which the assertion after the loop reports.
    int arFrom = -1;
    for (int i = 0; i < kDumps; ++i) {
        if (HasScene(dumps[i], "dino_ARVR_EasyAR")) {
            arFrom = i;
            break;
        }
        // Only dumps taken before the AR scene are kept, since the loading screen's label is not
        // expected after it.
        shown.push_back(LabelText(dumps[i], "/Canvas/Loading/Percent"));
    }
    ASSERT_GE(arFrom, 0) << "the AR scene was never loaded";
    ASSERT_FALSE(shown.empty());
    float last = 0;
    for (const std::string& s : shown) {
        ASSERT_FALSE(s.empty());
        // The conversion stops at the first character that is not part of a number, so "100.0%" is
        // read as 100.
        const float v = std::strtof(s.c_str(), nullptr);
        EXPECT_LE(v, 100.f) << s;
        // Equal values are allowed, because the percentage may rest between two dumps; only a fall
        // is an error.
        EXPECT_GE(v, last) << s;
        last = v;
    }
    EXPECT_EQ(shown.back(), "100.0%") << "the splash shows at 100 %";
    // Once loaded, the scene must still be there in each later dump, so a reload or a return to
    // the loading screen would be noticed.
    for (int i = arFrom; i < kDumps; ++i) EXPECT_TRUE(HasScene(dumps[i], "dino_ARVR_EasyAR"));
    EXPECT_EQ(Pref("vo_mode"), "1");
    EXPECT_EQ(Pref("lang"), "eng");
    EXPECT_EQ(Pref("pwait"), EnglishPleaseWait());
}

TEST_F(LoadingRunTest, TheJapanesePackIsLoadedForJapanese) {
    // Saved by a separate process in the same XDG folders, from which the start-up run then reads
    // its language.
    ASSERT_EQ(Run("prefs set lang jpn"), 0);
    StartUp();
    // Matched by prefix because the last expected entry is only the beginning of its log line.
    EXPECT_TRUE(InOrder({"Current Language : jpn", "currentLang: jpn", "packName: DataPack_jpn",
                         "LoadAddressable completed!", "Initializing DataPack: "}, true));
    EXPECT_FALSE(Logged("Change to defPack, File not exist: DataPack_jpn"));
    EXPECT_NE(Pref("pwait"), EnglishPleaseWait());
    EXPECT_TRUE(HasScene(dumps.back(), "dino_ARVR_EasyAR"));
}

TEST_F(LoadingRunTest, ALanguageWithoutAPackFallsBackToTheEnglishPack) {
    const std::string code = LanguageWithoutPack();
    ASSERT_EQ(Run("prefs set lang " + code), 0);
    // A marker that no pack would supply: were the fallback to leave the preference alone, this
    // value would still be there and the comparison below would fail.
    ASSERT_EQ(Run("prefs set pwait stale"), 0);
    StartUp();
    EXPECT_TRUE(InOrder({"currentLang: " + code, "packName: DataPack_" + code,
                         "Change to defPack, File not exist: DataPack_" + code}));
    EXPECT_FALSE(Logged("LoadAddressable completed!"));
    EXPECT_EQ(Pref("pwait"), EnglishPleaseWait());
    // The fallback replaces the pack alone; the user's chosen language stays stored as it was.
    EXPECT_EQ(Pref("lang"), code);
    EXPECT_TRUE(HasScene(dumps.back(), "dino_ARVR_EasyAR"));
}

}  // namespace
