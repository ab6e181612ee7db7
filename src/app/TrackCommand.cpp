/*
 * Runs the tracker over a camera source and reports what it saw. Parse turns the arguments into a
 * Request; RunTrack then settles the data folder, the camera name and the output, starts the
 * tracking service with its targets, and opens the source. Each pass of the loop reads one frame,
 * processes it, collects its events and instances and writes one JSON line. The loop ends with the
 * source, the frame limit, Ctrl-C or the view. Messages go to a separate stream, so the JSON lines
 * stay clear of them.
 */
#include "app/TrackCommand.h"

#include <csignal>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "platform/folders/Folders.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/tracking/CameraSource.h"
#include "platform/tracking/TrackingService.h"
#include "platform/tracking/TrackingView.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// The defaults quoted here are set in Request and, for the field of view, in RunTrack; change them
// together.
constexpr const char* kUsage =
    "usage: kestrel track --targets DIR --camera SOURCE [--frames N] [--json FILE] [--view]\n"
    "\n"
    "Runs the card tracker alone. Every PNG or JPEG picture in DIR is a target named after its\n"
    "file (physical sizes from DIR/targets.json, else --width-mm). Each processed frame writes one\n"
    "JSON line: frame number, milliseconds spent, events, and every tracked instance with its\n"
    "target, its corners in image pixels (top-left, top-right, bottom-right, bottom-left of the\n"
    "picture) and its pose relative to the camera (metres; +X right, +Y up, +Z forward).\n"
    "  --camera SOURCE   webcam:N, file:PATH, images:DIR, synthetic[:SEED] (default: setting \"camera\")\n"
    "  --frames N        stop after N frames (default: the end of the source, or Ctrl-C)\n"
    "  --json FILE       write the JSON lines to FILE instead of standard output\n"
    "  --view            show the camera picture with the outlines in a window\n"
    "  --width-mm MM     printed width of targets without a size (default 63)\n"
    "  --fov DEG         horizontal field of view where the camera says nothing (default 60)\n"
    "  --size WxH        frame size asked of a webcam, and of synthetic frames (default 640x480)\n"
    "  --no-cache        do not read or write the reference cache (persistent folder's tracking/)\n"
    "  --data-dir DIR    use DIR as the persistent data folder\n";

// Empty strings and empty optionals mean "not given", which RunTrack must tell apart from a real
// value: --frames 0 processes no frame at all, while no --frames runs to the end of the source.
struct Request {
    std::string targets;
    std::string camera;
    std::optional<long> frames;
    std::string json;
    bool view = false;
    double widthMm = 63;
    std::optional<double> fov;
    int width = 640, height = 480;
    bool noCache = false;
    std::string dataDir;
    bool help = false;
};

// Accepts the text only when all of it is a number: "12" passes, "12a", " 12", "+12" and an empty
// text fail, and so does a value too large for T. The result does not depend on the locale.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Returns a problem to report, or an empty string.
std::string Parse(const std::vector<std::string>& args, Request& r) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A copy, because the "--name=value" form is cut down to its name below.
        std::string arg = args[i];
        if (arg == "-h" || arg == "--help") {
            r.help = true;
            continue;
        }
        if (arg == "--view") {
            r.view = true;
            continue;
        }
        if (arg == "--no-cache") {
            r.noCache = true;
            continue;
        }
        std::string value;
        // Only the first '=' splits, so "--camera=file:a=b" gives the value "file:a=b". Without
        // '=' the next argument is the value whatever it begins with, which lets "--json -"
        // through.
        const auto eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (arg.rfind("--", 0) == 0 && i + 1 < args.size()) {
            value = args[++i];
        } else {
            return arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument \"" + arg + "\"";
        }
        if (arg == "--targets") {
            r.targets = value;
        } else if (arg == "--camera") {
            r.camera = value;
        } else if (arg == "--json") {
            r.json = value;
        } else if (arg == "--data-dir") {
            r.dataDir = value;
        } else if (arg == "--frames") {
            long n = 0;
            if (!ParseNumber(value, n) || n < 0) return "--frames must be a whole number of frames, not \"" + value + "\"";
            r.frames = n;
        } else if (arg == "--width-mm") {
            double w = 0;
            // from_chars also reads "nan" and "inf". Every comparison with NaN is false, so the
            // negated range test turns it away, where testing for w <= 0 or w >= 10000 would let
            // it in.
            if (!ParseNumber(value, w) || !(w > 0 && w < 10000)) return "--width-mm must be a positive size in millimetres, not \"" + value + "\"";
            r.widthMm = w;
        } else if (arg == "--fov") {
            double f = 0;
            if (!ParseNumber(value, f) || !(f >= 10 && f <= 170)) return "--fov must be between 10 and 170 degrees, not \"" + value + "\"";
            r.fov = f;
        } else if (arg == "--size") {
            const auto x = value.find('x');
            // "640x480" splits at the first 'x' into 640 and 480; "640x480x2" fails because
            // "480x2" is not a whole number. The numbers go straight into the request, which is
            // harmless on failure since RunTrack then stops.
            if (x == std::string::npos || !ParseNumber(value.substr(0, x), r.width) || !ParseNumber(value.substr(x + 1), r.height) ||
                r.width < 64 || r.height < 64 || r.width > 4096 || r.height > 4096)
                return "--size must be WIDTHxHEIGHT in pixels (64 to 4096), not \"" + value + "\"";
        } else {
            return "unknown argument \"" + arg + "\"";
        }
    }
    return {};
}

// The signal handler does nothing but set this flag, a type the language allows it to write. The
// loop looks at it before each frame, so the line in progress is finished and the summary still
// appears.
volatile std::sig_atomic_t gInterrupted = 0;
void OnInterrupt(int) { gInterrupted = 1; }

// Two decimals, halves away from zero: 12.3456 becomes 1234.56, then 1235, then 12.35.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// ordered_json keeps the keys in the order they are added. Positions and rotations are rounded to
// five decimals, which for metres is a hundredth of a millimetre: 0.1234567 becomes 0.12346.
nlohmann::ordered_json InstanceJson(const platform::TrackedInstance& inst) {
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const auto& c : inst.corners) corners.push_back({Round2(c.x), Round2(c.y)});
    nlohmann::ordered_json position = nlohmann::ordered_json::array(), rotation = nlohmann::ordered_json::array();
    for (float v : inst.pose.position) position.push_back(std::round(v * 1e5) / 1e5);
    for (float v : inst.pose.rotation) rotation.push_back(std::round(v * 1e5) / 1e5);
    return {{"id", inst.id}, {"target", inst.targetName}, {"corners", corners}, {"pose", {{"position", position}, {"rotation", rotation}}}};
}

const char* EventName(platform::TrackingEventType t) {
    switch (t) {
        case platform::TrackingEventType::Found: return "found";
        case platform::TrackingEventType::Lost: return "lost";
        case platform::TrackingEventType::Updated: return "updated";
    }
    // Reached only by a value outside the three listed; the switch has no default, so compilers
    // can warn when a new event type is not handled.
    return "updated";
}

}  // namespace

int RunTrack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Request r;
    // Problems come before help: a bad option next to --help still ends with status 2.
    if (std::string problem = Parse(args, r); !problem.empty()) {
        err << "track: " << problem << "\n" << kUsage;
        return 2;
    }
    if (r.help) {
        out << kUsage;
        return 0;
    }
    if (!r.dataDir.empty()) {
        // Starts from the current options so that only the data folder changes. This has to happen
        // before the folder check, the settings and the default cache folder are asked for below.
        platform::FolderOptions folders = platform::Folders::Options();
        folders.dataDir = fs::path(r.dataDir);
        platform::Folders::Configure(folders);
    }
    if (const std::string why = platform::Folders::Unplaced(); !why.empty()) {
        err << "track: " << why << "\n";
        return 2;
    }
    // --camera wins over the setting, and "none" from either counts as no camera.
    if (r.camera.empty()) r.camera = platform::Settings::Get("camera");
    if (r.targets.empty() || r.camera.empty() || r.camera == "none") {
        err << "track: needs --targets DIR and a camera (--camera, or the setting \"camera\")\n" << kUsage;
        return 2;
    }

    std::ofstream file;
    // "-" means standard output, the same as leaving --json out.
    const bool toFile = !r.json.empty() && r.json != "-";
    if (toFile) {
        // Opened before the tracker starts, so a path that cannot be written ends the run early.
        // An existing file is emptied even if the tracker or camera then fails.
        file.open(r.json, std::ios::trunc);
        if (!file) {
            err << "track: cannot write " << r.json << "\n";
            return 1;
        }
    }
    std::ostream& lines = toFile ? static_cast<std::ostream&>(file) : out;

    platform::TrackingOptions options;
    options.cacheDir = r.noCache ? fs::path() : platform::TrackingService::DefaultCacheDir();
    // Found / lost lines on the console, unless standard output carries the JSON lines.
    options.logEvents = toFile;
    // True only for a field of view from --fov or the settings; the fallback of 60 degrees used
    // for the camera below does not count as given.
    options.lensGiven = r.fov.has_value() || platform::Settings::Has("camera.fov");
    platform::TrackingService service(options);
    // Sizes are passed on in metres, so the default 63 mm becomes 0.063. The service is started
    // only when at least one target was added.
    if (service.AddTargetsFromFolder(r.targets, r.widthMm / 1000.0) == 0 || !service.Start()) return 1;

    platform::CameraOptions camera;
    camera.width = r.width;
    camera.height = r.height;
    camera.fieldOfViewDeg = r.fov ? *r.fov : double(platform::Settings::GetFloat("camera.fov", 60.f));
    camera.cardsDir = r.targets;  // the synthetic camera shows the targets themselves
    // A "backgrounds" folder beside the targets takes precedence over the one in the content
    // folder.
    camera.backgroundsDir = fs::exists(fs::path(r.targets) / "backgrounds") ? fs::path(r.targets) / "backgrounds"
                                                                            : platform::Folders::ContentDir() / "cards" / "backgrounds";
    std::unique_ptr<platform::CameraSource> source = platform::OpenCamera(r.camera, camera);
    if (!source) return 1;
    service.UseCamera(source->Describe());  // its lens as measured in earlier runs

    std::unique_ptr<platform::TrackingView> view;
    if (r.view) {
        view = platform::TrackingView::Open("kestrel track: " + r.camera);
        // The view is an extra: without it the frames are still tracked and written.
        if (!view) err << "track: running without the view\n";
    }

    // Cleared on each call, or a Ctrl-C from an earlier run in the same process would end this one
    // at once. The previous handler is put back after the loop.
    gInterrupted = 0;
    auto previous = std::signal(SIGINT, OnInterrupt);
    long processed = 0, found = 0, lost = 0;
    platform::CameraFrame frame;
    // Read comes last, so no frame is taken from the source after an interrupt or once the limit
    // is reached.
    while (!gInterrupted && (!r.frames || processed < *r.frames) && source->Read(frame)) {
        platform::TrackingFrameStats stats = service.ProcessFrame(frame);
        // Events and instances are fetched right after ProcessFrame so that the line describes
        // this frame.
        std::vector<platform::TrackingEvent> events = service.PollEvents();
        std::vector<platform::TrackedInstance> instances = service.Instances();
        nlohmann::ordered_json line = {{"frame", frame.index}, {"ms", Round2(stats.totalMs)}};
        nlohmann::ordered_json ev = nlohmann::ordered_json::array();
        for (const auto& e : events) {
            // Updates are left out because the instance list below already carries the current
            // corners and poses.
            if (e.type == platform::TrackingEventType::Updated) continue;
            found += e.type == platform::TrackingEventType::Found;
            lost += e.type == platform::TrackingEventType::Lost;
            ev.push_back({{"event", EventName(e.type)}, {"id", e.instanceId}, {"target", e.targetName}});
        }
        line["events"] = ev;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& inst : instances) list.push_back(InstanceJson(inst));
        line["instances"] = list;
        // An indent of -1 keeps the object on one line. Target names come from file names and may
        // not be valid UTF-8; `replace` writes a substitute character where dump would otherwise
        // throw.
        lines << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        // Counted before the view is asked, so the frame on which the view ends the run is part of
        // the total.
        ++processed;
        if (view && !view->Show(frame.image, instances)) break;
    }
    std::signal(SIGINT, previous);
    // Buffered output may fail only when it is flushed, for example on a full disk, so the flush
    // has to come before the check of `file` below.
    lines.flush();
    err << "track: " << processed << " frames, " << found << " found, " << lost << " lost\n";
    if (toFile && !file) {
        err << "track: cannot write " << r.json << "\n";
        return 1;
    }
    return 0;
}

int RunTrack(const std::vector<std::string>& args) { return RunTrack(args, std::cout, std::cerr); }

void RegisterTrackCommand() {
    // RunTrack has two overloads; the cast picks the one that uses the standard streams.
    RegisterCommand("track", "run the card tracker alone: --targets DIR --camera SOURCE [--frames N] [--json FILE] [--view]",
                static_cast<int (*)(const std::vector<std::string>&)>(RunTrack));
}

}  // namespace kestrel
