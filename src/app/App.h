#pragma once
// The kestrel executable: command line, start-up, the run itself.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace kestrel {

struct RunOptions {
    bool headless = false;
    std::optional<int> frames;
    std::string script;
    std::string logJson;
    std::string dataDir;
    std::string content;
    std::string dumpScene;
    std::string render = "auto";
    std::string camera;
    std::vector<std::string> settings;  // KEY=VALUE overrides
    std::vector<std::string> screenshotAt;  // FRAME:FILE, PNGs of rendered frames
    int width = 0, height = 0;                // --size WxH: the screen (window) size; 0: the default
    bool memoryReport = false;  // at the end, log peak memory and the big owners' bytes
    // Deployment addresses (settings languageServer, storageUrl, signedUrlEndpoint, metadataUrl,
    // streamingUrl); empty: not given on the command line.
    std::string languageServer, storageUrl, signedUrlEndpoint, metadataUrl, streamingUrl;
};

// The windowed run (see AppModules.h: WindowLoop).
using WindowRun = std::function<int(platform::Engine&, const RunOptions&)>;

// True once Ctrl-C (SIGINT) or SIGTERM arrived: the frame loops stop after the frame and the run
// closes normally (every thread joined); a second signal ends the process at once.
bool QuitSignalled();

// "1024x768" -> 1024, 768; each side 16 to 4096 pixels. False for anything else.
bool ParseScreenSize(const std::string& text, int& width, int& height);

int Main(int argc, char** argv);
// Exit status: 0 done, 1 start-up failure, 2 bad command line or script.
int Run(const RunOptions& options);

}  // namespace kestrel
