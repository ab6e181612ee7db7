/*
 * Runs the real executable through the shell and checks what can be seen from outside: exit
 * status, standard output and error, the JSON log, scene dumps and stored preferences. The
 * fixture's Run starts the program and collects its results, and Script writes the step files that
 * many runs are driven by. Runs within one test share their folders, so a later run can read what
 * an earlier one stored, while a new test starts with nothing. In the failures covered here,
 * status 2 stands for a bad command line or script and 1 for content that cannot be loaded.
 * Damaged settings are only reported, and the run goes on.
 */
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/folders/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::testing::TempDir;

// Keeps the two output streams apart, because some tests check which of them a text went to. A
// status of -1 means that the command did not exit normally.
struct Result {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string and no error. A search for text in it then
// finds nothing, and parsing it as JSON throws.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The folders belong to the fixture object, which GoogleTest makes anew for each test. Tests that
// set a preference in one run and read it with `prefs get` in the next depend on the runs of a
// test sharing them.
class KestrelRunTest : public ::testing::Test {
protected:
    // Every run gets its own XDG folders, so the store and data never touch the user's.
    Result Run(const std::string& args) {
        const std::string env = "XDG_CONFIG_HOME=" + (tmp / "config").string() + " XDG_DATA_HOME=" +
                                (tmp / "data").string() + " XDG_STATE_HOME=" + (tmp / "state").string() +
                                " XDG_CACHE_HOME=" + (tmp / "cache").string() + " ";
        // `args` goes to the shell as it is, which splits it at spaces; that is how one string can
        // carry several options. The files "out" and "err" are written over by the next run, so
        // their contents are copied into the Result before returning.
        const std::string cmd = env + KESTREL_EXE + std::string(" ") + args + " >" + (tmp / "out").string() + " 2>" +
                                (tmp / "err").string() + " </dev/null";
        const int raw = std::system(cmd.c_str());
        Result r;
        // The value from std::system is a wait status, in which an exit code of 2 appears as 512
        // on Linux; the macros give back the plain code that the tests compare.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(tmp / "out");
        r.err = Slurp(tmp / "err");
        return r;
    }
    // The counter goes up before the name is made, so the first file is script1.json. Separate
    // names let a test prepare several scripts before it runs one of them.
    fs::path Script(const std::string& text) {
        const fs::path p = tmp / ("script" + std::to_string(++scripts) + ".json");
        std::ofstream(p) << text;
        return p;
    }
    TempDir tmp;
    int scripts = 0;
};

// The scene dump lists the scene (objects kept across loads stand in a scene of their own).
bool HasScene(const std::string& dumpText, const std::string& name) {
    // Parsing throws on an empty or broken dump, which GoogleTest reports as a failure. That way
    // an expectation that a scene is absent cannot pass just because no dump was written.
    json d = json::parse(dumpText);
    for (const auto& s : d["scenes"])
        if (s["name"] == name) return true;
    return false;
}

TEST_F(KestrelRunTest, HeadlessRunGoesFromTheSplashToTheArScene) {
    const fs::path dump = tmp / "dump.json";
    // No frame count and no script are given, so the run has to end by itself, and the dump shows
    // the scene it had reached by then.
    Result r = Run("--headless --data-dir " + (tmp / "empty-data").string() + " --dump-scene " + dump.string());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"Android external storage permission : True\n", "Android camera permission : True\n",
                             "Scene loading\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    EXPECT_TRUE(HasScene(Slurp(dump), "dino_ARVR_EasyAR")) << "the AR scene is loaded";
    EXPECT_FALSE(HasScene(Slurp(dump), "dino_splash"));

    // A second process reads the store that the first one left. The columns are name, type and
    // value, separated by tabs.
    Result prefs = Run("prefs list");
    EXPECT_NE(prefs.out.find("lang\tstring\teng\n"), std::string::npos) << prefs.out;
}

// Frames of the log lines with this text, from a --log-json file.
std::vector<int> FramesOf(const fs::path& logFile, const std::string& text) {
    std::vector<int> frames;
    std::istringstream lines(Slurp(logFile));
    for (std::string line; std::getline(lines, line);) {
        // Throws on a line that is not valid JSON, so using this function also checks that the log
        // is well formed throughout.
        json j = json::parse(line);
        if (j["text"] == text) frames.push_back(j["frame"].get<int>());
    }
    return frames;
}

// The first run, with everything granted, only measures in which frame the permission check
// happens. The second is scripted around that frame, so the test does not depend on how long the
// start-up takes.
TEST_F(KestrelRunTest, DeniedStorageIsAskedForEveryFrameUntilGranted) {
    const std::string storageTrue = "Android external storage permission : True";
    const std::string storageFalse = "Android external storage permission : False";
    // Where the start-up check first runs, with everything granted.
    const fs::path granted = tmp / "granted.jsonl";
    ASSERT_EQ(Run("--headless --log-json " + granted.string()).status, 0);
    const std::vector<int> firstCheck = FramesOf(granted, storageTrue);
    // Exactly one line is needed: with none there is no frame to count from, and with several it
    // would not be clear which one is the start.
    ASSERT_EQ(firstCheck.size(), 1u);
    const int start = firstCheck[0];

    const fs::path log = tmp / "denied.jsonl";
    const fs::path dump = tmp / "dump.json";
    // The preferences are cleared first because this run shares its store with the measuring run
    // and should start as that one did. If the check came in frame 10, the script waits 10 - 1 +
    // 30 = 39 frames and the grant takes effect in frame 40. Frames 10 to 39 are then the 30 that
    // see the storage denied.
    const fs::path script = Script(R"([
      {"delete_all_prefs": true},
      {"permission": "storage_write", "answer": "deny"},
      {"wait_frames": )" + std::to_string(start - 1 + 30) + R"(},
      {"permission": "storage_write", "answer": "grant"},
      {"wait_frames": 3},
      {"dump_scene": ")" + dump.string() + R"("}
    ])");
    Result r = Run("--headless --script " + script.string() + " --log-json " + log.string());
    ASSERT_EQ(r.status, 0) << r.err;

    // With a start of 10, the first list holds frames 10 to 39. The second holds 11 to 39, since
    // no request has been answered yet in frame 10.
    std::vector<int> expectFalse, expectDenied;
    for (int f = start; f < start + 30; ++f) expectFalse.push_back(f);
    // Each request is answered in the frame after it; the last one is answered by the grant.
    for (int f = start + 1; f < start + 30; ++f) expectDenied.push_back(f);
    EXPECT_EQ(FramesOf(log, storageFalse), expectFalse) << "asked again in every frame while denied";
    const auto denied = FramesOf(log, "Permission android.permission.WRITE_EXTERNAL_STORAGE denied");
    // Asks only that the expected frames are among those logged, so a further denial outside them
    // does no harm. std::includes needs both lists sorted, which they are because the log is
    // written in frame order.
    EXPECT_TRUE(std::includes(denied.begin(), denied.end(), expectDenied.begin(), expectDenied.end()));
    EXPECT_EQ(FramesOf(log, "Permission android.permission.WRITE_EXTERNAL_STORAGE granted"), std::vector<int>{start + 30});
    EXPECT_EQ(FramesOf(log, storageTrue), std::vector<int>{start + 30});
    EXPECT_EQ(FramesOf(log, "Scene loading"), std::vector<int>{start + 30}) << "the first frame after the grant";
    EXPECT_TRUE(HasScene(Slurp(dump), "dino_ARVR_EasyAR"));
}

TEST_F(KestrelRunTest, ScriptSetsPreferencesDumpsTheSceneAndWritesJsonLog) {
    const fs::path dump = tmp / "dump.json";
    const fs::path log = tmp / "log.jsonl";
    const fs::path script = Script(R"([
      {"set_pref": "lang", "value": "jpn"},
      {"set_pref": "vo_mode", "value": 2},
      {"wait_frames": 3},
      {"key": "escape"},
      {"wait_seconds": 0.5},
      {"dump_scene": ")" + dump.string() + R"("},
      {"stop": true}
    ])");
    Result r = Run("--headless --script " + script.string() + " --log-json " + log.string());
    ASSERT_EQ(r.status, 0) << r.err;

    // Asks a new process, so the value must have reached the disk and not just the memory of the
    // run that set it. The string and the number go through the same check, as both types can be
    // given in a script.
    Result get = Run("prefs get lang");
    EXPECT_EQ(get.out, "jpn\n");
    EXPECT_EQ(Run("prefs get vo_mode").out, "2\n");

    json d = json::parse(Slurp(dump));
    ASSERT_GE(d["scenes"].size(), 1u);
    EXPECT_EQ(d["scenes"][0]["name"], "dino_splash");
    EXPECT_EQ(d["scenes"][0]["objects"][0]["name"], "Main Camera");
    EXPECT_EQ(d["scenes"][0]["objects"][0]["components"][0]["type"], "Camera");
    EXPECT_EQ(d["scenes"][0]["objects"][0]["tag"], "MainCamera");
    // 3 frames, 2 for the key, then half a second at 60 frames a second.
    EXPECT_GE(d["frame"].get<int>(), 30);
    // The waits add up to 3 + 2 + 30 = 35 frames, and the two bounds leave five on either side, so
    // a small change in how a step is counted does not break the test.
    EXPECT_LE(d["frame"].get<int>(), 40);

    std::istringstream lines(Slurp(log));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    json first = json::parse(line);
    EXPECT_EQ(first["level"], "info");
    // 1.777778 is 16 / 9 rounded to six places, so this line also fixes the shape of the default
    // view.
    EXPECT_EQ(first["text"], "Aspect ratio 1.777778 False");
    EXPECT_EQ(first["frame"], 1);
}

TEST_F(KestrelRunTest, BadScriptsNameTheStepAndExitWithTwo) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The messages are parts of the expected error text. Steps are counted from 1: in the first
    // case the wait is step 1, so the unknown "jump" is step 2. Where a step is known but its
    // value is wrong, its name follows in brackets.
    const std::vector<Case> cases = {
        {R"([{"wait_frames": 1}, {"jump": 3}])", "script step 2"},
        {R"([{"wait_frames": -1}])", "script step 1 (wait_frames)"},
        {R"([{"set_pref": "lang"}])", "needs a \"value\""},
        {R"([{"press": "Canvas"}])", "object path"},
        {R"([{"key": "hyperspace"}])", "unknown key"},
        {R"([{"load_scene": "nowhere"}])", "script step 1 (load_scene): no scene \"nowhere\""},
        {R"([{"load_scene": 99}])", "no scene 99"},
        {R"([{"press": "/Nothing/Here"}])", "script step 1 (press): no object named \"Nothing\""},
        {R"([{"card_found": "unicorn"}])", "script step 1 (card_found): no card named \"unicorn\""},
        {R"({"steps": 4})", "expected a list of steps"},
        {R"(not json)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Result r = Run("--headless --script " + Script(c.script).string());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // An unknown step is named by its keys, not its value; a script nested too deeply is refused whole.
    const auto nested = [](int depth) {
        // A depth of 3 gives [{"jump": [[[]]]}]. The text is well-formed JSON at any depth, so a
        // refusal can only be about the nesting or the unknown step.
        return "[{\"jump\": " + std::string(depth, '[') + std::string(depth, ']') + "}]";
    };
    // 200 levels are still read, so the error is about the step; 100,000 are refused before the
    // steps are looked at. The limit lies somewhere between the two. Only the start of the error
    // text is shown on failure, to keep a long one out of the test output.
    Result r = Run("--headless --script " + Script(nested(200)).string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script step 1: unknown step (keys: \"jump\")"), std::string::npos) << r.err.substr(0, 500);
    r = Run("--headless --script " + Script(nested(100000)).string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nests deeper than"), std::string::npos) << r.err.substr(0, 500);
}

TEST_F(KestrelRunTest, StandardOutputCarriesOnlyTheSceneDump) {
    for (const std::string& how : std::vector<std::string>{
             "--frames 3 --dump-scene -", "--script " + Script(R"([{"wait_frames": 3}, {"dump_scene": true}])").string()}) {
        SCOPED_TRACE(how);
        Result r = Run("--headless --render none " + how);
        EXPECT_EQ(r.status, 0);
        // accept() wants the whole text to be one JSON value, so a single log line on standard
        // output, before or after the dump, makes this fail.
        EXPECT_TRUE(nlohmann::json::accept(r.out)) << r.out.substr(0, 300);
        EXPECT_FALSE(r.err.empty()) << "the log goes to standard error";
    }
}

TEST_F(KestrelRunTest, BadCommandLinesExitWithTwoAndHelpDescribesOptions) {
    EXPECT_EQ(Run("--frames -3").status, 2);
    EXPECT_EQ(Run("--render sideways").status, 2);
    EXPECT_EQ(Run("--set nokey").status, 2);
    // Covers an unknown kind of camera, a missing or non-numeric argument after the colon, and a
    // kind without its colon. The same hint on how to write the option is expected for all of
    // them.
    for (const char* camera : {"bogus:1", "webcam:", "webcam:x", "synthetic:seed", "file:", "images"}) {
        Result bad = Run(std::string("--headless --frames 1 --camera ") + camera);
        EXPECT_EQ(bad.status, 2) << camera;
        EXPECT_NE(bad.err.find("takes webcam:N"), std::string::npos) << bad.err;
    }
    Result frames = Run("--frames abc");
    EXPECT_EQ(frames.status, 2);
    EXPECT_NE(frames.err.find("whole number of frames"), std::string::npos) << frames.err;
    EXPECT_EQ(frames.err.find("00000000"), std::string::npos) << frames.err;
    Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    // The list mixes options with script steps such as card_found and gesture, because the help
    // has to describe both.
    for (const char* option : {"--headless", "--frames", "--script", "--log-json", "--data-dir", "--dump-scene",
                               "--content", "prefs", "card_found", "card_lost", "screenshot", "permission",
                               "push_message", "gesture"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// Video codecs, the recorder's and the player's FFmpeg and OpenCV's file and capture modules are
// loaded when used, not at every start (they are more than half of the libraries otherwise).
TEST_F(KestrelRunTest, StartLoadsNoVideoOrPictureCodecLibraries) {
    // The dynamic loader lists what the executable loads at start and stops.
    const std::string cmd = std::string("LD_TRACE_LOADED_OBJECTS=1 ") + KESTREL_EXE + " >" + (tmp / "libs").string() + " 2>&1";
    // Run is not used here, as it has no place for a variable in front of the executable. With
    // this one set, the loader prints the list and ends before the program's own code runs, so no
    // folders of its own are needed.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string libs = Slurp(tmp / "libs");
    ASSERT_NE(libs.find("libopencv_core"), std::string::npos) << libs;  // the listing is real
    for (const char* lib : {"libavcodec", "libavformat", "libswscale", "libswresample", "libopencv_imgcodecs",
                            "libopencv_videoio", "libx264", "libgdal"})
        EXPECT_EQ(libs.find(lib), std::string::npos) << lib;
}

TEST_F(KestrelRunTest, MemoryReportGivesThePeakAndTheOwnersAfterShutdown) {
    Result r = Run("--headless --frames 2 --render none --memory-report");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto at = r.out.find("Memory: peak ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Cuts out just the report's line, from "Memory: peak " up to the line break, so that the
    // checks below cannot be met by text elsewhere in the output.
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_EQ(line.find("Memory: peak 0.0 MB"), std::string::npos) << line;  // read from the process
    EXPECT_NE(line.find(" now, heap in use "), std::string::npos) << line;
    // The same run without the option must not print the report.
    EXPECT_EQ(Run("--headless --frames 2 --render none").out.find("Memory: peak"), std::string::npos);
}

TEST_F(KestrelRunTest, ContentFolderOverrideAndMissingIndex) {
    fs::create_directories(tmp / "empty");
    Result r = Run("--headless --frames 1 --content " + (tmp / "empty").string());
    // A content folder without its index ends the run with 1, not with the 2 of a bad command
    // line: the option was well formed, but what it points to cannot be used.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("index.json"), std::string::npos) << r.err;
}

}  // namespace

// Stands after the end of the unnamed namespace, but the fixture and helpers can still be used,
// because their names stay visible in the rest of the same source file.
TEST_F(KestrelRunTest, ADamagedSettingsFileIsReportedInTheJsonLogToo) {
    fs::create_directories(tmp / "config" / "kestrel");
    // The JSON stops after the colon, like a file that was only partly written. The program finds
    // it through XDG_CONFIG_HOME, which Run points at this folder, so it has to be written before
    // the run.
    std::ofstream(tmp / "config" / "kestrel" / "settings.json") << "{\"camera\": ";
    const fs::path log = tmp / "log.jsonl";
    Result r = Run("--headless --frames 1 --render none --log-json " + log.string());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string lines = Slurp(log);
    EXPECT_NE(lines.find("is not valid JSON"), std::string::npos) << lines.substr(0, 400);
    EXPECT_NE(lines.find("\"level\":\"error\""), std::string::npos);
}

TEST_F(KestrelRunTest, HostileScenesAndSettingsEndInAnErrorNotACrash) {
    const std::string deepValue = std::string(50000, '[') + std::string(50000, ']');
    std::string deepObjects;
    // The two loops write all the openings and then all the closings. With 2 instead of 50,000 the
    // result would be {"name": "o", "children": [{"name": "o", "children": []}]}: valid JSON whose
    // only fault is its depth.
    for (int i = 0; i < 50000; ++i) deepObjects += R"({"name": "o", "children": [)";
    for (int i = 0; i < 50000; ++i) deepObjects += "]}";
    const struct {
        const char* name;
        std::string scene;
    } cases[] = {
        {"objects nested 50,000 deep", R"({"objects": [)" + deepObjects + "]}"},
        {"a field value nested 50,000 deep",
         R"({"objects": [{"name": "a", "components": [{"type": "Camera", "fields": {"depth": )" + deepValue + "}}]}]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same folder, and the second writes over the files of the first. The
        // index lists the scene "start", which is why the error has to name start.json.
        const fs::path content = tmp / "hostile";
        fs::create_directories(content / "scenes");
        std::ofstream(content / "scenes" / "index.json") << R"({"scenes": ["start"]})";
        std::ofstream(content / "scenes" / "start.json") << c.scene;
        Result r = Run("--headless --frames 1 --render none --content " + content.string());
        // The exact status matters: a stack overflow would end the process with a signal and give
        // another value, so 1 shows that the program noticed the problem and stopped by itself.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("start.json"), std::string::npos) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find("nests deeper than"), std::string::npos) << r.err.substr(0, 300);
    }
    // Written only after the loop, so the scene cases above run without a settings file and their
    // errors can only come from the scene.
    fs::create_directories(tmp / "config" / "kestrel");
    // The file also holds 1e400, which is beyond the largest double of about 1.8e308. The nesting
    // is the message checked for below.
    std::ofstream(tmp / "config" / "kestrel" / "settings.json") << R"({"a": )" << deepValue << R"(, "b": 1e400})";
    Result r = Run("--headless --frames 1 --render none");
    EXPECT_EQ(r.status, 0) << "a bad settings file means the defaults";
    EXPECT_NE(r.err.find("nests deeper than"), std::string::npos) << r.err.substr(0, 300);
}
