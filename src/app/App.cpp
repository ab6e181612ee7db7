/*
 * Turns the command line into a run and an exit status. Main hands over to a command if the first
 * argument names one; otherwise it parses the options and calls Run. Run prepares folders, log
 * sinks and settings before it creates the engine, installs the modules and loads the first scene,
 * since the later steps depend on the earlier ones. The frames then come from the window loop or,
 * without a window, from RunFrames. The signal handler only sets a flag, which the loop reads
 * between frames.
 */
#include "app/App.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/AppModules.h"
#include "app/Command.h"
#include "platform/core/Engine.h"
#include "platform/core/MemoryUse.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/script/ScriptRunner.h"

namespace kestrel {
namespace {

// Long enough for the loading screen, the logos and the permission check to reach the AR scene.
constexpr int kDefaultHeadlessFrames = 1800;

// A volatile sig_atomic_t is what a signal handler may portably write, so the handler does no
// other work for the shutdown itself.
volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void OnQuitSignal(int signal) {
    gQuitSignal = 1;
    std::signal(signal, SIG_DFL);  // the next one ends the process
}

void CatchQuitSignals() {
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
}

// Looks only at the environment and opens no connection; a variable that is set but empty counts
// as no display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// At most nine digits, so the largest value, 999999999, still fits a 32-bit int.
bool AllDigits(std::string_view s) { return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == s.npos; }

// "" when `v` names a camera source the app knows, else what is wrong with it.
std::string CameraSourceProblem(const std::string& v) {
    // Split at the first colon: "synthetic:7" gives kind "synthetic" and rest "7", and a path
    // after "file:" may hold more colons. Without a colon, substr takes the whole text as the
    // kind. "synthetic" passes alone, but "synthetic:" is refused because its rest is empty, as is
    // "webcam" without a number.
    const auto colon = v.find(':');
    const std::string kind = v.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : v.substr(colon + 1);
    const bool ok = (v == "none") || (kind == "synthetic" && (colon == std::string::npos || AllDigits(rest))) ||
                    (kind == "webcam" && AllDigits(rest)) || ((kind == "file" || kind == "images") && !rest.empty());
    return ok ? "" : "takes webcam:N, file:PATH, images:DIR, synthetic, synthetic:SEED or none, got \"" + v + "\"";
}

// The options keep references to `o`, so it must still exist when the command line is parsed.
void AddOptions(CLI::App& app, RunOptions& o) {
    app.add_option_function<std::string>(
           "--size", [&o](const std::string& v) { ParseScreenSize(v, o.width, o.height); },
           "Screen (window) size in pixels, WxH (default 1280x720)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // Parsed into throwaway variables just to judge the text. The option's own
                // callback parses it again into `o`, and can ignore the result because only
                // checked text reaches it.
                int w = 0, h = 0;
                return ParseScreenSize(v, w, h) ? std::string()
                                                : "takes WIDTHxHEIGHT, each 16 to 4096 pixels (e.g. 1024x768), got \"" + v + "\"";
            },
            "WxH"));
    app.add_flag("--headless", o.headless, "Run without a window (fixed frame time)");
    app.add_option("--frames", o.frames, "Stop after this many frames")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // Nine digits keep the number within an int. 0 is accepted, and RunFrames then
                // runs no frame.
                const bool digits = !v.empty() && v.size() <= 9 && v.find_first_not_of("0123456789") == std::string::npos;
                return digits ? std::string() : "takes a whole number of frames (0 to 999999999), got \"" + v + "\"";
            },
            "N"));
    app.add_option("--script", o.script, "Drive the run with a JSON script of steps")->check(CLI::ExistingFile);
    app.add_option("--log-json", o.logJson, "Also write the debug log as JSON lines to FILE");
    app.add_option("--data-dir", o.dataDir, "Use DIR as the persistent data folder");
    app.add_option("--content", o.content, "Read content (scenes, resources) from DIR")->check(CLI::ExistingDirectory);
    app.add_option("--dump-scene", o.dumpScene, "At the end, write the scene tree as JSON to FILE (- for stdout)");
    app.add_option("--render", o.render, "Renderer: auto, gl or none")->check(CLI::IsMember({"auto", "gl", "none"}));
    app.add_option("--camera", o.camera, "Camera source: webcam:N, file:PATH, images:DIR, synthetic[:SEED], none")
        ->check(CLI::Validator([](std::string& v) { return CameraSourceProblem(v); }, "SOURCE"));
    app.add_option("--set", o.settings, "Override a setting: KEY=VALUE (repeatable)");
    app.add_option("--screenshot-at", o.screenshotAt, "Write a PNG of frame FRAME to FILE: FRAME:FILE (repeatable)")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                const auto colon = v.find(':');
                // The first character that is not a digit must be the colon itself. In
                // "120:out.png" both are at index 3 and text follows, so it passes; ":out.png" and
                // "120:" do not. At most nine digits come before the colon, so stoll below cannot
                // overflow, and "0:out.png" is refused there for its frame number.
                const bool digits = colon != std::string::npos && colon > 0 && colon <= 9 &&
                                    v.find_first_not_of("0123456789") == colon && colon + 1 < v.size();
                if (!digits || std::stoll(v.substr(0, colon)) < 1) return "takes FRAME:FILE with a frame number from 1";
                return {};
            },
            "FRAME:FILE"));
    app.add_flag("--memory-report", o.memoryReport,
                 "At the end, log the peak resident memory and what the big owners hold (after shutdown)");
    app.add_option("--language-server", o.languageServer, "Base address of the language server");
    app.add_option("--storage-url", o.storageUrl, "Base address of the remote file storage");
    app.add_option("--signed-url-endpoint", o.signedUrlEndpoint, "Address that signs storage addresses");
    app.add_option("--metadata-url", o.metadataUrl, "Address of the file-metadata service");
    app.add_option("--streaming-url", o.streamingUrl, "Base address of streamed videos");
}

std::string CommandList() {
    // Step kinds that modules register; the help lists them all.
    RegisterModuleNames();
    std::string s = "\nCommands:\n";
    for (const auto& [name, info] : Commands()) s += "  kestrel " + name + " ...   " + info.summary + "\n";
    s += "\nScript steps: ";
    bool first = true;
    for (const auto& k : platform::ScriptRunner::StepKinds()) {
        s += (first ? "" : ", ") + k;
        first = false;
    }
    return s + "\n";
}

// The --set values go in first and the dedicated options after them, so with both "--set
// camera=none" and "--camera webcam:0" the last override written is webcam:0. A malformed --set
// returns false, which ends the run with status 2.
bool ApplySettings(const RunOptions& o) {
    platform::Settings::Load();
    for (const std::string& kv : o.settings) {
        // Only the first "=" separates: "a=b=c" sets "a" to "b=c", and "a=" sets an empty value.
        const auto eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "kestrel: --set takes KEY=VALUE, got \"" << kv << "\"\n";
            return false;
        }
        platform::Settings::SetOverride(kv.substr(0, eq), kv.substr(eq + 1));
    }
    if (!o.camera.empty()) platform::Settings::SetOverride("camera", o.camera);
    const std::pair<const char*, const std::string*> addresses[] = {
        {"languageServer", &o.languageServer}, {"storageUrl", &o.storageUrl}, {"signedUrlEndpoint", &o.signedUrlEndpoint},
        {"metadataUrl", &o.metadataUrl},       {"streamingUrl", &o.streamingUrl}};
    for (const auto& [key, value] : addresses)
        if (!value->empty()) platform::Settings::SetOverride(key, *value);
    // "auto" is also the default, so it writes no override, and a "render" value from the settings
    // or from --set stays in force.
    if (o.render != "auto") platform::Settings::SetOverride("render", o.render);
    return true;
}

// Read before the start scene loads, so that a bad script changes nothing and a dump to
// standard output keeps every log line off it.
bool LoadScript(platform::Engine& engine, const RunOptions& o, std::optional<platform::ScriptRunner>& runner) {
    // The runner stays empty without a script, and RunFrames takes that to mean an unscripted run.
    if (o.script.empty()) return true;
    runner.emplace(engine);
    platform::ScriptRunner::checkContentNames = true;
    try {
        runner->LoadFile(o.script);
    } catch (const platform::ScriptError& e) {
        std::cerr << "kestrel: " << e.what() << "\n";
        return false;
    }
    return true;
}

int RunFrames(platform::Engine& engine, const RunOptions& o, std::optional<platform::ScriptRunner>& runner) {
    // --frames wins with or without a script. A script alone gives -1, no limit, so the script or
    // a quit ends the run; with neither, the run stops after 1800 frames.
    const int limit = o.frames ? *o.frames : (runner ? -1 : kDefaultHeadlessFrames);
    int frames = 0;
    while (!engine.quitRequested && !QuitSignalled() && (limit < 0 || frames < limit)) {
        if (runner) {
            try {
                // Called ahead of each frame; when it returns false the run ends with status 0 and
                // without another frame.
                if (!runner->BeforeFrame()) break;
            } catch (const platform::ScriptError& e) {
                std::cerr << "kestrel: " << e.what() << "\n";
                return 2;
            }
        }
        engine.Frame();
        ++frames;
    }
    return 0;
}

bool WriteDump(const std::string& file) {
    const std::string text = platform::SceneFile::DumpScenes().dump(2);
    if (file == "-") {
        std::cout << text << "\n";
        return true;
    }
    std::ofstream out(file);
    if (!out) {
        std::cerr << "kestrel: cannot write " << file << "\n";
        return false;
    }
    out << text << "\n";
    return true;
}

}  // namespace

bool QuitSignalled() { return gQuitSignal != 0; }

// Writes to `width` and `height` only on success, so a refused text leaves the caller's values
// alone. "1024x768" splits at index 4; in "10x20x30" the second side is "20x30", which fails the
// digit test.
bool ParseScreenSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    for (const std::string* side : {&w, &h})
        if (side->size() > 4 || side->find_first_not_of("0123456789") != std::string::npos) return false;
    // stoi cannot throw here: both sides are non-empty, hold digits only and have at most four of
    // them.
    const int a = std::stoi(w), b = std::stoi(h);
    if (a < 16 || b < 16 || a > 4096 || b > 4096) return false;
    width = a;
    height = b;
    return true;
}

int Run(const RunOptions& o) {
    platform::FolderOptions folders;
    if (!o.content.empty()) folders.contentDir = o.content;
    if (!o.dataDir.empty()) folders.dataDir = o.dataDir;
    // Comes before the settings and the scene index, which are read after the folders are known.
    platform::Folders::Configure(folders);
    if (const std::string why = platform::Folders::Unplaced(); !why.empty()) {
        std::cerr << "kestrel: " << why << "\n";
        return 2;
    }

    // The sinks come first, so that the settings' own errors reach the JSON log too.
    if (o.dumpScene == "-") platform::ConsoleLogSink::ReserveStdout();
    // Starts from an empty list, so that no sink added earlier stays beside the ones of this run.
    platform::Log::ClearSinks();
    platform::Log::AddSink(std::make_shared<platform::ConsoleLogSink>());
    if (!o.logJson.empty()) {
        auto sink = std::make_shared<platform::JsonLinesLogSink>(o.logJson);
        if (!sink->IsOpen()) {
            std::cerr << "kestrel: cannot write " << o.logJson << "\n";
            return 2;
        }
        platform::Log::AddSink(sink);
    }
    if (!ApplySettings(o)) return 2;

    const WindowRun windowLoop = WindowLoop();
    // Needs a display, no --headless and a build with a renderer; an empty WindowLoop() counts as
    // false here.
    const bool windowed = !o.headless && HasDisplay() && windowLoop;
    // Headless runs repeat exactly: the same seed unless a setting gives another.
    if (platform::Settings::Has("random.seed") || !windowed)
        platform::Random::InitState(platform::Settings::GetInt("random.seed", 1));
    platform::Engine::Options engineOptions;
    // Headless frames use a fixed frame time, so timing does not depend on how fast the machine
    // is.
    engineOptions.wallClock = windowed;
    // A signal during the rest of start-up only sets the flag; RunFrames tests it before its first
    // frame and then runs none.
    CatchQuitSignals();
    platform::Engine engine(engineOptions);
    // A width of 0 means --size was not given. Set ahead of the modules and the start scene, so
    // that they find the final size.
    if (o.width > 0) platform::Screen::SetResolution(o.width, o.height);
    InstallModules(engine, o);

    const std::string scenesDir = (platform::Folders::ContentDir() / "scenes").string();
    if (!engine.scenes().LoadIndex(scenesDir)) return 1;
    // The first entry of the index is the start scene, so the order of the index matters.
    const platform::SceneEntry* start = engine.scenes().Entry(0);
    if (!start) {
        platform::Log::Error("The scene index " + scenesDir + "/index.json lists no scene");
        return 1;
    }
    // Declared after the engine it is built on, so it is destroyed first.
    std::optional<platform::ScriptRunner> runner;
    // Only RunFrames is given the runner; the window loop receives just the engine and the
    // options.
    if (!windowed && !LoadScript(engine, o, runner)) return 2;
    try {
        engine.scenes().LoadNow(start->name, platform::LoadSceneMode::Single);
    } catch (const platform::SceneFileError& e) {
        platform::Log::Error(e.what());
        return 1;
    }

    int status = windowed ? windowLoop(engine, o) : RunFrames(engine, o, runner);
    // The dump is written even after a failed run. If writing it fails, a status of 0 becomes 1,
    // but a 2 from a script error is kept.
    if (!o.dumpScene.empty() && !WriteDump(o.dumpScene) && status == 0) status = 1;
    return status;
}

int Main(int argc, char** argv) {
    // Must come before the lookup below, because this is what registers the commands.
    RegisterModuleNames();
    if (argc >= 2) {
        auto it = Commands().find(argv[1]);
        // The command gets the arguments after its own name, an empty list if there are none. Only
        // the first argument is looked up, so a command name placed after an option goes to the
        // option parser.
        if (it != Commands().end()) return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    CLI::App app{"Kestrel: the companion app of the dinosaur cards.\n"
                 "Without options it opens a window (or, without a display, plays a headless demo run)."};
    // Given as a function, so the list is put together only when the help is printed.
    app.footer([] { return CommandList(); });
    RunOptions options;
    AddOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error. A help request gives 0, and the library's other
        // codes are all turned into 2, the status for a bad command line.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    const int status = Run(options);
    // After the engine is gone: the parts still counted were not given back.
    if (options.memoryReport) platform::Log::Info(platform::MemoryUse::Report());
    return status;
}

}  // namespace kestrel
