/*
 * Plays a JSON list of steps against the engine: input, preferences, scene loads and dumps. Load
 * checks the whole list and stores it; after that each BeforeFrame call feeds one frame and
 * returns false once the script is done. A call first deals with what earlier steps left behind
 * (keys to let go, a running gesture, a wait) and only then runs new steps until one of them takes
 * up a frame. Step kinds live in one table shared by all runners, pairing a check made at load
 * time with a handler run at play time. Problems surface as ScriptError, with the step's number
 * and kind added on the way out.
 */
#include "platform/script/ScriptRunner.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/folders/Folders.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace platform {
namespace {

using json = nlohmann::json;

// One entry of the step table. `validate` throws if the step is malformed. `run` returns how many
// frames the step takes: 0 lets the next step run in the same frame, and a negative value is a
// marker for RunStep, not a count.
struct StepKind {
    ScriptRunner::Validator validate;
    ScriptRunner::Handler run;
};

std::map<std::string, StepKind>& Kinds();

// Throws the bare problem; Load and RunStep catch it and put the step number and kind in front, so
// checks and handlers need not know where they are. Being noreturn, it also lets PhaseFromName end
// without a return value.
[[noreturn]] void Bad(const std::string& problem) { throw ScriptError(problem); }

// Only JSON integers pass, so 2.0 is refused just as 2.5 is. The value is compared as long long,
// so a large number is not cut down before the test.
void NeedInt(const json& v, const char* what, int min = 0) {
    if (!v.is_number_integer() || v.get<long long>() < min) Bad(std::string(what) + " must be a whole number >= " + std::to_string(min));
}

void NeedString(const json& v, const char* what) {
    if (!v.is_string() || v.get<std::string>().empty()) Bad(std::string(what) + " must be a non-empty string");
}

// Checks the form only. Whether the object exists is settled by PointOf when the step runs, since
// it may not have been created yet.
void NeedTarget(const json& v) {
    const bool point = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
    const bool path = v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '/';
    if (!point && !path) Bad("the target must be an object path \"/A/B\" or a screen point [x, y]");
}

Vector2 ToPoint(const json& v) { return Vector2(v[0].get<float>(), v[1].get<float>()); }

TouchPhase PhaseFromName(const std::string& s) {
    if (s == "began") return TouchPhase::Began;
    if (s == "moved") return TouchPhase::Moved;
    if (s == "stationary") return TouchPhase::Stationary;
    if (s == "ended") return TouchPhase::Ended;
    if (s == "canceled") return TouchPhase::Canceled;
    Bad("phase must be began, moved, stationary, ended or canceled");
}

// KeyFromName answers None for a name it does not know, so a misspelt key fails at load time and
// not in the middle of a run.
void NeedKey(const json& v) {
    NeedString(v, "the key");
    if (KeyFromName(v.get<std::string>()) == KeyCode::None) Bad("unknown key \"" + v.get<std::string>() + "\"");
}

// {"joystick": [x, y], "frames": N, "at": "/Path", "radius": PIXELS}: the on-screen joystick held
// towards (x, y) (each -1..1, y up) for N frames, then let go.
void ValidateJoystick(const json& step) {
    const json& d = step["joystick"];
    if (!d.is_array() || d.size() != 2 || !d[0].is_number() || !d[1].is_number())
        Bad("joystick takes a direction [x, y]");
    // Each axis is checked by itself, so [1, 1] passes and holds the finger about 113 pixels from
    // the centre at the default radius of 80.
    for (const json& v : d)
        if (v.get<double>() < -1 || v.get<double>() > 1) Bad("joystick directions run from -1 to 1");
    // The type test has to come before get<int>, which would throw an nlohmann exception on a
    // string, and Load catches only ScriptError. The upper limit bounds the list JoystickGesture
    // builds, which holds one position per frame.
    if (step.contains("frames") && (!step["frames"].is_number_integer() || step["frames"].get<int>() < 1 ||
                                    step["frames"].get<int>() > 100000))
        Bad("frames must be a whole number from 1 to 100000");
    if (step.contains("at") && !step["at"].is_string()) Bad("at takes an object path");
    if (step.contains("radius") && (!step["radius"].is_number() || step["radius"].get<double>() <= 0))
        Bad("radius must be a positive number of pixels");
}

void ValidateGesture(const json& step) {
    const json& f = step["gesture"];
    if (!f.is_array() || f.empty() || f.size() > 2) Bad("gesture takes one or two fingers: [[[x, y], ...], ...]");
    for (const json& finger : f) {
        // AdvanceGesture begins the touch at the first position and ends it at the last, so a
        // finger with a single position would go down and never come up.
        if (!finger.is_array() || finger.size() < 2) Bad("each finger needs at least two positions");
        for (const json& p : finger)
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                Bad("gesture positions are [x, y]");
    }
}

// Fills the map it is given and does not go through Kinds(), which is still being initialised at
// that point. The negative results are markers. RunStep handles wait_seconds, tap, gesture,
// joystick and key before it consults the table, so their entries serve to make Load recognise and
// check them; -5 from stop is the one marker RunStep reads from a handler.
void RegisterBuiltins(std::map<std::string, StepKind>& k) {
    k["wait_frames"] = {[](const json& s) { NeedInt(s["wait_frames"], "wait_frames"); },
                        [](const json& s, ScriptRunner&) { return s["wait_frames"].get<int>(); }};
    k["wait_seconds"] = {[](const json& s) {
                             if (!s["wait_seconds"].is_number() || s["wait_seconds"].get<double>() < 0)
                                 Bad("wait_seconds must be a number >= 0");
                         },
                         [](const json& s, ScriptRunner& r) { return -1; }};  // handled by the runner
    k["set_pref"] = {[](const json& s) {
                         NeedString(s["set_pref"], "set_pref (the key)");
                         if (!s.contains("value") || !(s["value"].is_string() || s["value"].is_number()))
                             Bad("set_pref needs a \"value\" (string or number)");
                         // The handler stores integers with get<int>, so a larger value has to be
                         // refused here or it would be cut to 32 bits.
                         if (s["value"].is_number_integer() &&
                             (s["value"].get<long long>() > INT32_MAX || s["value"].get<long long>() < INT32_MIN))
                             Bad("set_pref integer values are 32-bit");
                     },
                     [](const json& s, ScriptRunner&) {
                         const std::string key = s["set_pref"].get<std::string>();
                         const json& v = s["value"];
                         // The JSON type picks the preference type: "1" is stored as a string, 1
                         // as an int and 1.0 as a float. The integer test must come before the
                         // float branch, because integers are numbers too.
                         if (v.is_string()) Prefs::SetString(key, v.get<std::string>());
                         else if (v.is_number_integer()) Prefs::SetInt(key, v.get<int>());
                         else Prefs::SetFloat(key, v.get<float>());
                         return 0;
                     }};
    k["delete_pref"] = {[](const json& s) { NeedString(s["delete_pref"], "delete_pref (the key)"); },
                        [](const json& s, ScriptRunner&) {
                            Prefs::DeleteKey(s["delete_pref"].get<std::string>());
                            return 0;
                        }};
    k["delete_all_prefs"] = {[](const json&) {}, [](const json&, ScriptRunner&) {
                                 Prefs::DeleteAll();
                                 return 0;
                             }};
    // Builds the three mouse kinds from one template: phase 0 presses after moving, 1 only moves,
    // and 2 lets go after moving. `kind` is captured as a bare pointer, so it must be a string
    // literal or something else that outlives the table.
    auto mouse = [](const char* kind, int phase) {
        return StepKind{[kind](const json& s) { NeedTarget(s[kind]); },
                        [kind, phase](const json& s, ScriptRunner& r) {
                            Input& in = r.engine().input();
                            const Vector2 p = r.PointOf(s[kind]);
                            // The move is queued ahead of the button, so the press or release
                            // happens at the target and not where the pointer was before.
                            in.QueueMouseMove(p);
                            if (phase == 0) in.QueueMouseButton(0, true);
                            if (phase == 2) in.QueueMouseButton(0, false);
                            return 1;
                        }};
    };
    k["press"] = mouse("press", 0);
    k["drag"] = mouse("drag", 1);
    k["release"] = mouse("release", 2);
    k["tap"] = {[](const json& s) { NeedTarget(s["tap"]); },
                [](const json& s, ScriptRunner& r) { return -2; }};  // press, then release a frame later
    k["touch"] = {[](const json& s) {
                      NeedTarget(s["touch"]);
                      if (s.contains("phase")) {
                          NeedString(s["phase"], "phase");
                          // Called only for the exception it throws on an unknown phase; the
                          // result is not needed until the step runs.
                          PhaseFromName(s["phase"].get<std::string>());
                      }
                      if (s.contains("finger")) NeedInt(s["finger"], "finger");
                  },
                  [](const json& s, ScriptRunner& r) {
                      // Without a phase the touch begins, on finger 0 unless another is given.
                      // Nothing lets that finger go later, so the script needs its own step with
                      // phase "ended".
                      const TouchPhase phase = PhaseFromName(s.value("phase", std::string("began")));
                      r.engine().input().QueueTouch(s.value("finger", 0), phase, r.PointOf(s["touch"]));
                      return 1;
                  }};
    k["gesture"] = {ValidateGesture, [](const json&, ScriptRunner&) { return -3; }};
    k["joystick"] = {ValidateJoystick, [](const json&, ScriptRunner&) { return -3; }};
    // Unlike `key`, this adds nothing to the release list, so the key stays down until a key_up
    // step.
    k["key_down"] = {[](const json& s) { NeedKey(s["key_down"]); }, [](const json& s, ScriptRunner& r) {
                         r.engine().input().QueueKey(KeyFromName(s["key_down"].get<std::string>()), true);
                         return 1;
                     }};
    k["key_up"] = {[](const json& s) { NeedKey(s["key_up"]); }, [](const json& s, ScriptRunner& r) {
                       r.engine().input().QueueKey(KeyFromName(s["key_up"].get<std::string>()), false);
                       return 1;
                   }};
    k["key"] = {[](const json& s) { NeedKey(s["key"]); }, [](const json&, ScriptRunner&) { return -4; }};
    k["load_scene"] = {[](const json& s) {
                           const json& v = s["load_scene"];
                           if (!v.is_string() && !v.is_number_integer()) Bad("load_scene takes a scene name or build index");
                           if (s.contains("mode")) NeedInt(s["mode"], "mode");
                       },
                       [](const json& s, ScriptRunner& r) {
                           const json& v = s["load_scene"];
                           const int mode = s.value("mode", 0);
                           const bool ok = v.is_string() ? r.engine().scenes().LoadScene(v.get<std::string>(), mode)
                                                         : r.engine().scenes().LoadScene(v.get<int>(), mode);
                           // A scene that cannot be loaded ends in an error at play time as well,
                           // because CheckNames may be switched off or have no index to look in.
                           if (!ok) Bad("no such scene");
                           return 1;
                       }};
    k["dump_scene"] = {[](const json& s) {
                           const json& v = s["dump_scene"];
                           if (!v.is_string() && !v.is_boolean()) Bad("dump_scene takes a file name or true");
                           // Called while the script is being read, so stdout is reserved before
                           // the first step runs and not just before the dump. True and "-" both
                           // send the dump to `output`.
                           if (v == true || v == "-") ConsoleLogSink::ReserveStdout();
                       },
                       [](const json& s, ScriptRunner& r) {
                           const std::string text = SceneFile::DumpScenes().dump(2);
                           const json& v = s["dump_scene"];
                           if (v.is_string() && v.get<std::string>() != "-") {
                               std::ofstream out(v.get<std::string>());
                               if (!out) Bad("cannot write " + v.get<std::string>());
                               out << text << "\n";
                           } else if (r.output) {
                               r.output(text);
                           }
                           return 0;
                       }};
    k["stop"] = {[](const json&) {}, [](const json&, ScriptRunner&) { return -5; }};
}

std::map<std::string, StepKind>& Kinds() {
    // Built on first use, so RegisterStep also works from another file's static initialiser,
    // whatever order those run in.
    static std::map<std::string, StepKind> kinds = [] {
        std::map<std::string, StepKind> k;
        RegisterBuiltins(k);
        return k;
    }();
    return kinds;
}

// Every object name in the content's scene files and templates (walked without recursion).
std::set<std::string> ScanObjectNames() {
    std::set<std::string> names;
    const std::filesystem::path content = Folders::ContentDir();
    std::vector<std::filesystem::path> files;
    // The error_code overloads keep a missing or unreadable folder from throwing; a failed
    // increment ends the walk of that folder and the files found so far are kept.
    std::error_code ec;
    for (const auto& dir : {content / "scenes", content / "Resources"}) {
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension();
            if (it->is_regular_file(ec) && (ext == ".json" || ext == ".prefab")) files.push_back(it->path());
        }
    }
    for (const auto& file : files) {
        json j;
        try {
            j = SceneFile::ReadJson(file.string());
        } catch (const SceneFileError&) {
            continue;  // the scene loader reports bad files itself
        }
        // The stack lives on the heap, so a deeply nested file cannot exhaust the call stack. The
        // pointers stay valid because `j` is not changed during the walk. Any "name" string at any
        // depth is collected, so the set may hold more than object names and a wrong path can
        // still pass.
        std::vector<const json*> pending = {&j};
        while (!pending.empty()) {
            const json* v = pending.back();
            pending.pop_back();
            if (v->is_object()) {
                auto name = v->find("name");
                if (name != v->end() && name->is_string()) names.insert(name->get<std::string>());
            }
            if (v->is_structured())
                for (const json& child : *v) pending.push_back(&child);
        }
    }
    return names;
}

}  // namespace

// The scan reads many files, so it waits until a check needs it and is then kept for the life of
// the runner. Content changed afterwards is not noticed.
const std::set<std::string>& ScriptRunner::ContentObjectNames() const {
    if (!objectNames_) objectNames_ = ScanObjectNames();
    return *objectNames_;
}

// Shared by all runners and empty until the host sets it. Until then, steps that name an object by
// path fail with "has no position on the screen", while [x, y] targets still work.
std::function<std::optional<Vector2>(SceneObject&)> ScriptRunner::screenPointOf;
bool ScriptRunner::checkContentNames = false;

// Dumps go to stdout by default. The host may replace `output`, or empty it to drop them, since
// dump_scene tests it before calling.
ScriptRunner::ScriptRunner(Engine& engine) : engine_(engine) {
    output = [](const std::string& text) { std::printf("%s\n", text.c_str()); };
}

// Must be called before Load, which refuses unknown kinds. An existing kind of the same name is
// replaced, but for the five that RunStep handles itself only the new validator counts. The name
// must not be one that other steps use as an argument, such as "value" or "frames", or Load would
// see two kinds in one step.
void ScriptRunner::RegisterStep(const std::string& kind, Validator validate, Handler run) {
    Kinds()[kind] = StepKind{std::move(validate), std::move(run)};
}

std::vector<std::string> ScriptRunner::StepKinds() {
    std::vector<std::string> out;
    for (auto& [k, v] : Kinds()) out.push_back(k);
    return out;
}

// The step's keys, not its values: a value may be nested too deeply to print.
std::string ScriptRunner::KeyList(const json& step) {
    std::string out;
    for (auto it = step.begin(); it != step.end(); ++it) out += (out.empty() ? "\"" : ", \"") + it.key() + "\"";
    return out;
}

// Names that can only be wrong are caught when the script is read, not frames later: scenes
// against the scene index, object paths against the objects the content's scenes and templates
// name.
void ScriptRunner::CheckNames(const std::string& kind, const json& step) const {
    if (!checkContentNames) return;
    if (kind == "load_scene") {
        const json& v = step["load_scene"];
        const auto& scenes = engine_.scenes();
        // Without a scene index there is nothing to compare with, so the name is left for the step
        // itself to settle.
        if (scenes.index().empty()) return;
        const bool known = v.is_string() ? scenes.Entry(v.get<std::string>()) != nullptr
                                         : scenes.Entry(v.get<int>()) != nullptr;
        if (!known) Bad("no scene " + v.dump() + " in the scene index");
        return;
    }
    // These kinds hold their target under their own name. The joystick's "at" path is not among
    // them and is first looked up when the step runs.
    static const std::set<std::string> kTargetKinds = {"tap", "press", "drag", "release", "touch"};
    if (!kTargetKinds.count(kind) || !step[kind].is_string()) return;
    const std::string path = step[kind].get<std::string>();
    // Only the first part of the path is compared: "/Canvas/Menu/Play" becomes "Canvas/Menu/Play"
    // and then "Canvas". An empty name set means no content was found, and then every path passes.
    const std::string root = path.substr(path.find_first_not_of('/') == std::string::npos ? 0 : path.find_first_not_of('/'));
    const std::string first = root.substr(0, root.find('/'));
    const std::set<std::string>& names = ContentObjectNames();
    if (!names.empty() && !names.count(first)) Bad("no object named \"" + first + "\" in the content's scenes or templates (" + path + ")");
}

void ScriptRunner::Load(const json& script) {
    const json* list = &script;
    if (script.is_object() && script.contains("steps")) list = &script["steps"];
    if (!list->is_array()) throw ScriptError("script: expected a list of steps (or {\"steps\": [...]})");
    // Steps gather in a local list that replaces steps_ only after the last one has passed, so a
    // failed Load leaves the previous script in place.
    std::vector<Step> steps;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        const std::string where = "script step " + std::to_string(i + 1);
        if (!s.is_object()) throw ScriptError(where + ": a step is a JSON object");
        std::string kind;
        // Exactly one key must name a kind; the rest are its arguments. {"touch": [10, 20],
        // "finger": 1} is a touch step. A key that is neither is not reported unless the step has
        // no kind at all.
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (!Kinds().count(it.key())) continue;
            if (!kind.empty()) throw ScriptError(where + ": two step kinds (\"" + kind + "\", \"" + it.key() + "\")");
            kind = it.key();
        }
        if (kind.empty()) throw ScriptError(where + ": unknown step (keys: " + KeyList(s) + ")");
        try {
            // The order matters: CheckNames reads the values without testing their types and
            // relies on the validator having done so.
            Kinds()[kind].validate(s);
            CheckNames(kind, s);
        } catch (const ScriptError& e) {
            throw ScriptError(where + " (" + kind + "): " + e.what());
        }
        steps.push_back(Step{kind, s, static_cast<int>(i + 1)});
    }
    steps_ = std::move(steps);
    next_ = 0;
    finished_ = steps_.empty();
}

void ScriptRunner::LoadFile(const std::string& path) {
    json j;
    try {
        j = SceneFile::ReadJson(path);
    } catch (const SceneFileError& e) {
        // Rethrown as ScriptError so that callers have one exception type to handle for unreadable
        // files and bad steps alike.
        throw ScriptError("script " + path + ": " + e.problem);
    }
    Load(j);
}

Vector2 ScriptRunner::PointOf(const json& target) const {
    if (target.is_array()) return ToPoint(target);
    const std::string path = target.get<std::string>();
    // Looked up each time the step runs, so a path may name an object that earlier steps or a
    // scene load brought in.
    SceneObject* o = SceneObject::Find(path);
    if (!o) throw ScriptError("no active object " + path);
    std::optional<Vector2> p = screenPointOf ? screenPointOf(*o) : std::nullopt;
    if (!p) throw ScriptError("object " + path + " has no position on the screen");
    return *p;
}

json ScriptRunner::JoystickGesture(const json& s) const {
    Vector2 centre;
    if (s.contains("at")) {
        centre = PointOf(s["at"]);
    } else {
        SceneObject* stick = SceneObject::FindWithTag("GameController");
        if (!stick) throw ScriptError("no active object tagged GameController (or give \"at\")");
        std::optional<Vector2> p = screenPointOf ? screenPointOf(*stick) : std::nullopt;
        if (!p) throw ScriptError("the joystick has no position on the screen");
        centre = *p;
    }
    const float radius = s.value("radius", 80.f);
    const Vector2 dir(s["joystick"][0].get<float>(), s["joystick"][1].get<float>());
    const Vector2 held = centre + dir * radius;
    // The finger goes down at the centre and passes the halfway point before it reaches full
    // reach. With centre (100, 100), direction [1, 0] and radius 80 that is x = 100, 140, then
    // 180.
    json finger = json::array({{centre.x, centre.y}, {centre.x + dir.x * radius / 2, centre.y + dir.y * radius / 2}});
    for (int i = 0; i < s.value("frames", 30); ++i) finger.push_back({held.x, held.y});
    // The last position is played as Ended, so one more copy is needed for the stick to be held
    // for the full number of frames. The default of 30 gives 2 + 30 + 1 = 33 positions.
    finger.push_back({held.x, held.y});
    return json::array({finger});
}

void ScriptRunner::StartGesture(const json& fingers) {
    gesture_.clear();
    for (const json& f : fingers) {
        std::vector<Vector2> points;
        for (const json& p : f) points.push_back(ToPoint(p));
        gesture_.push_back(std::move(points));
    }
    gestureFrame_ = 0;
}

// Feeds one frame of the gesture; false when it has ended.
bool ScriptRunner::AdvanceGesture() {
    // All fingers share one frame counter, and a finger's place in the list is its touch id. With
    // 3 and 5 positions the first finger ends on the third frame while the second plays on to the
    // fifth. The sixth call finds nothing left, clears the gesture and returns false, so
    // BeforeFrame can start the next step in that same frame.
    if (gesture_.empty()) return false;
    bool any = false;
    for (std::size_t f = 0; f < gesture_.size(); ++f) {
        const auto& points = gesture_[f];
        if (gestureFrame_ >= points.size()) continue;
        any = true;
        const TouchPhase phase = gestureFrame_ == 0                   ? TouchPhase::Began
                                 : gestureFrame_ + 1 == points.size() ? TouchPhase::Ended
                                                                      : TouchPhase::Moved;
        engine_.input().QueueTouch(static_cast<int>(f), phase, points[gestureFrame_]);
    }
    ++gestureFrame_;
    if (!any) gesture_.clear();
    return any;
}

int ScriptRunner::RunStep(const Step& step) {
    const json& s = step.args;
    try {
        if (step.kind == "wait_seconds") {
            // Any value from 0 up counts as a wait in progress, so even wait_seconds 0 takes one
            // frame: BeforeFrame returns right after setting it and clears it on the next call.
            waitUntil_ = engine_.clock().time + s["wait_seconds"].get<double>();
            return 0;
        }
        if (step.kind == "tap") {
            const Vector2 p = PointOf(s["tap"]);
            engine_.input().QueueMouseMove(p);
            engine_.input().QueueMouseButton(0, true);
            // Release entries are key names, except this marker, which BeforeFrame turns into a
            // mouse button release.
            releaseKeys_.push_back("#mouse");
            return 1;
        }
        if (step.kind == "gesture") {
            StartGesture(s["gesture"]);
            return 0;
        }
        if (step.kind == "joystick") {
            StartGesture(JoystickGesture(s));
            return 0;
        }
        if (step.kind == "key") {
            engine_.input().QueueKey(KeyFromName(s["key"].get<std::string>()), true);
            releaseKeys_.push_back(s["key"].get<std::string>());
            return 1;
        }
        // Load has made sure the kind exists, so operator[] finds the entry here and does not
        // insert an empty one.
        const int r = Kinds()[step.kind].run(s, *this);
        if (r == -5) {
            stopped_ = true;
            return 0;
        }
        // Any other negative result counts as 0, which means the script goes straight on.
        return std::max(0, r);
    } catch (const ScriptError& e) {
        // Handlers can fail in two ways, with a ScriptError or with an nlohmann exception from
        // reading a value of the wrong type. Both leave as a ScriptError that names the step.
        throw ScriptError("script step " + std::to_string(step.index) + " (" + step.kind + "): " + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw ScriptError("script step " + std::to_string(step.index) + " (" + step.kind + "): " + e.what());
    }
}

bool ScriptRunner::BeforeFrame() {
    // Keys and taps let go one frame after they were pressed.
    for (const std::string& k : releaseKeys_) {
        if (k == "#mouse") engine_.input().QueueMouseButton(0, false);
        else engine_.input().QueueKey(KeyFromName(k), false);
    }
    const bool released = !releaseKeys_.empty();
    releaseKeys_.clear();
    // The release takes a frame of its own: a tap pressed in call 1 is let go in call 2, and the
    // next step starts in call 3. A second tap therefore never presses in the frame that releases
    // the first.
    if (released) return true;
    if (!gesture_.empty()) {
        if (AdvanceGesture()) return true;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    if (waitUntil_ >= 0) {
        // The small margin absorbs rounding in the summed frame times: a clock at 0.999995 counts
        // as having reached 1, where an exact test would wait one frame more.
        if (engine_.clock().time + 1e-5 < waitUntil_) return true;
        waitUntil_ = -1;
    }
    while (!stopped_ && next_ < steps_.size()) {
        // The position moves on before the step runs, so a step that throws is not tried again on
        // the next call.
        const Step& step = steps_[next_++];
        int wait = RunStep(step);
        if (!gesture_.empty()) {
            // The first position goes out in the same frame as the step that started the gesture;
            // the later ones come from the check near the top.
            AdvanceGesture();
            return true;
        }
        if (waitUntil_ >= 0) return true;
        if (wait > 0) {
            // The current frame is already one of those asked for. wait_frames 3 leaves 2 here,
            // which the next two calls use up, and the following step runs in the call after them.
            waitFrames_ = wait - 1;
            return true;
        }
    }
    // Reached when the steps have run out or a stop step was played. Releases and gestures are
    // served before this point, so a script that ends in a tap still lets the button go before
    // false is returned.
    finished_ = true;
    return false;
}

}  // namespace platform
