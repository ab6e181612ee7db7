/*
 * Reads an animator controller from JSON, checks it, and turns the names in it into indexes. The
 * order is fixed by those lookups: parameters come before layers, and within a layer the states
 * come before the default state and the transitions, so a transition may name a state listed
 * further down. The first mistake found throws out of the nested readers to FromJson, which drops
 * the half-built controller and gives back null with a message. Files and in-memory bytes both
 * pass through FromJson, and the loaders registered with Resources log the message when it fails.
 */
#include "platform/animation/AnimatorController.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/JsonInput.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

// 4 MiB (4 * 1048576 bytes), used as the limit for reading the file and again for parsing its
// text.
constexpr std::size_t kMaxControllerBytes = 4u << 20;
using Json = nlohmann::json;

// Carries a finished message from any reader up to FromJson, which catches it. It does not derive
// from std::exception, so a reader called outside that try block would let it slip past ordinary
// handlers.
struct Bad {
    std::string text;
};

// An optional key that is missing gives an empty string, so callers can't tell it from "".
// `required` tests presence alone: a required "" passes, and a wrong type throws even for an
// optional key.
std::string Str(const Json& j, const char* key, const std::string& where, bool required) {
    const auto it = j.find(key);
    if (it == j.end()) {
        if (required) throw Bad{where + ": no \"" + key + "\""};
        return {};
    }
    if (!it->is_string()) throw Bad{where + ": \"" + key + "\" is not a string"};
    return it->get<std::string>();
}

float Num(const Json& j, const char* key, float fallback, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    // Finiteness is tested after the conversion to float: 1e39 is a valid double but becomes
    // infinite as a float, so it is refused. An explicit null is refused too; the fallback is for
    // a missing key.
    if (!it->is_number() || !std::isfinite(it->get<float>())) throw Bad{where + ": \"" + key + "\" is not a number"};
    return it->get<float>();
}

bool Flag(const Json& j, const char* key, bool fallback, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_boolean()) throw Bad{where + ": \"" + key + "\" is not true or false"};
    return it->get<bool>();
}

// Returns a reference, either into `j` or to the shared empty array, so `j` must outlive the loop
// over it. The static array is what lets a missing key be looped over without a dangling
// reference.
const Json& List(const Json& j, const char* key, const std::string& where) {
    static const Json kEmpty = Json::array();
    const auto it = j.find(key);
    if (it == j.end()) return kEmpty;
    if (!it->is_array()) throw Bad{where + ": \"" + key + "\" is not a list"};
    return *it;
}

AnimatorControllerParameter ReadParameter(const Json& j, std::size_t i) {
    const std::string where = "parameter " + std::to_string(i);
    if (!j.is_object()) throw Bad{where + " is not an object"};
    AnimatorControllerParameter p;
    p.name = Str(j, "name", where, true);
    // From here messages use the parameter's name; until the name is read, its index is the only
    // way to point at it.
    const std::string type = Str(j, "type", "parameter \"" + p.name + "\"", true);
    const std::string pw = "parameter \"" + p.name + "\"";
    const auto def = j.find("default");
    if (type == "float") {
        p.type = AnimatorControllerParameterType::Float;
        p.defaultFloat = Num(j, "default", 0, pw);
    } else if (type == "int") {
        p.type = AnimatorControllerParameterType::Int;
        // This tests how the number is written, not its value: 1 is accepted, while 1.0 is stored
        // as a floating-point number and refused.
        if (def != j.end() && !def->is_number_integer()) throw Bad{pw + ": \"default\" is not a whole number"};
        p.defaultInt = def != j.end() ? def->get<int>() : 0;
    } else if (type == "bool") {
        p.type = AnimatorControllerParameterType::Bool;
        p.defaultBool = Flag(j, "default", false, pw);
    } else if (type == "trigger") {
        p.type = AnimatorControllerParameterType::Trigger;
    } else {
        throw Bad{pw + ": unknown type \"" + type + "\" (float, int, bool, trigger)"};
    }
    return p;
}

// Needs the complete parameter list in `c`, because the condition stores the parameter's index and
// its type decides which modes are allowed.
AnimatorCondition ReadCondition(const Json& j, const AnimatorController& c, const std::string& where) {
    if (!j.is_object()) throw Bad{where + ": a condition is not an object"};
    AnimatorCondition cond;
    const std::string param = Str(j, "param", where, true);
    cond.parameter = c.FindParameter(param);
    if (cond.parameter < 0) throw Bad{where + ": no parameter \"" + param + "\""};
    const auto type = c.parameters[static_cast<std::size_t>(cond.parameter)].type;
    const std::string mode = Str(j, "mode", where, true);
    using T = AnimatorControllerParameterType;
    using M = AnimatorConditionMode;
    if (mode == "if") cond.mode = M::If;
    else if (mode == "ifNot") cond.mode = M::IfNot;
    else if (mode == "greater") cond.mode = M::Greater;
    else if (mode == "less") cond.mode = M::Less;
    else if (mode == "equals") cond.mode = M::Equals;
    else if (mode == "notEqual") cond.mode = M::NotEqual;
    else throw Bad{where + ": unknown condition mode \"" + mode + "\""};
    const bool boolean = type == T::Bool || type == T::Trigger;
    // if and ifNot take a bool or trigger, greater and less take a float or int, and equals and
    // notEqual take an int alone. So "equals" on a float parameter is an error here, not a
    // comparison at run time.
    const bool fits = (cond.mode == M::If || cond.mode == M::IfNot) ? boolean
                      : (cond.mode == M::Greater || cond.mode == M::Less) ? (type == T::Float || type == T::Int)
                                                                          : type == T::Int;
    if (!fits) throw Bad{where + ": mode \"" + mode + "\" does not fit parameter \"" + param + "\""};
    // Needs its own test because a trigger counts as boolean above, so ifNot on a trigger has
    // already passed `fits`.
    if (cond.mode == M::IfNot && type == T::Trigger) throw Bad{where + ": a trigger cannot be tested with \"ifNot\""};
    if (!boolean) {
        // Checked before Num, which would otherwise turn a forgotten threshold into 0 without a
        // word. For bools and triggers a threshold in the file is ignored.
        if (!j.contains("threshold")) throw Bad{where + ": no \"threshold\" for parameter \"" + param + "\""};
        cond.threshold = Num(j, "threshold", 0, where);
    }
    return cond;
}

// `layer` must already hold its states, since both ends are stored as indexes into them. With
// `any` set, "from" is not read and `t.from` keeps its initial value.
AnimatorStateTransition ReadTransition(const Json& j, const AnimatorControllerLayer& layer, const AnimatorController& c,
                                       bool any, const std::string& layerWhere) {
    if (!j.is_object()) throw Bad{layerWhere + ": a transition is not an object"};
    AnimatorStateTransition t;
    const std::string from = any ? std::string() : Str(j, "from", layerWhere + ", a transition", true);
    const std::string to = Str(j, "to", layerWhere + ", a transition", true);
    const std::string where = layerWhere + ", transition " + (any ? "from any state" : "from \"" + from + "\"") + " to \"" + to + "\"";
    if (!any) {
        t.from = layer.FindState(from);
        if (t.from < 0) throw Bad{where + ": no state \"" + from + "\""};
    }
    t.to = layer.FindState(to);
    if (t.to < 0) throw Bad{where + ": no state \"" + to + "\""};
    for (const Json& cj : List(j, "conditions", where)) t.conditions.push_back(ReadCondition(cj, c, where));
    t.hasExitTime = Flag(j, "hasExitTime", false, where);
    t.exitTime = Num(j, "exitTime", 1, where);
    t.duration = Num(j, "duration", 0, where);
    t.fixedDuration = Flag(j, "fixedDuration", true, where);
    t.offset = Num(j, "offset", 0, where);
    t.canTransitionToSelf = Flag(j, "canTransitionToSelf", false, where);
    // The offset is left out of this test, so a negative one is accepted.
    if (t.duration < 0 || t.exitTime < 0) throw Bad{where + ": negative time"};
    // Without conditions or an exit time nothing would say when the transition may start. An
    // "exitTime" in the file does not count unless "hasExitTime" is true.
    if (!t.hasExitTime && t.conditions.empty()) throw Bad{where + ": neither conditions nor an exit time"};
    return t;
}

// Fills the state's list of parameter values from an object of names and values. Each entry sets
// just the field that matches the parameter's declared type; the other fields keep their defaults.
// A name the controller doesn't declare is an error.
void ReadEntryValues(const Json& j, const AnimatorController& c, AnimatorState& s, const std::string& where) {
    const auto it = j.find("parameters");
    if (it == j.end()) return;
    if (!it->is_object()) throw Bad{where + ": \"parameters\" is not an object of names and values"};
    using T = AnimatorControllerParameterType;
    // nlohmann::json keeps object keys sorted by default, so the entries follow the order of the
    // names, not the order in the file.
    for (auto p = it->begin(); p != it->end(); ++p) {
        AnimatorParameterSet set;
        set.parameter = c.FindParameter(p.key());
        if (set.parameter < 0) throw Bad{where + ": no parameter \"" + p.key() + "\""};
        const T type = c.parameters[static_cast<std::size_t>(set.parameter)].type;
        const Json& v = p.value();
        const std::string pw = where + ", parameter \"" + p.key() + "\"";
        if (type == T::Bool || type == T::Trigger) {
            if (!v.is_boolean()) throw Bad{pw + ": expected true or false"};
            set.b = v.get<bool>();
        } else if (type == T::Int) {
            if (!v.is_number_integer()) throw Bad{pw + ": expected a whole number"};
            set.i = v.get<int>();
        } else {
            if (!v.is_number() || !std::isfinite(v.get<float>())) throw Bad{pw + ": expected a number"};
            set.f = v.get<float>();
        }
        s.onEnter.push_back(set);
    }
}

AnimatorControllerLayer ReadLayer(const Json& j, std::size_t i, const AnimatorController& c) {
    if (!j.is_object()) throw Bad{"layer " + std::to_string(i) + " is not an object"};
    AnimatorControllerLayer layer;
    // An unnamed layer is named by its position: the first becomes "Base Layer", the one at index
    // 2 becomes "Layer 2".
    layer.name = j.contains("name") ? Str(j, "name", "layer " + std::to_string(i), true) : (i == 0 ? "Base Layer" : "Layer " + std::to_string(i));
    const std::string where = "layer \"" + layer.name + "\"";
    layer.defaultWeight = Num(j, "weight", 1, where);
    for (const Json& sj : List(j, "states", where)) {
        if (!sj.is_object()) throw Bad{where + ": a state is not an object"};
        AnimatorState s;
        s.name = Str(sj, "name", where + ", a state", true);
        const std::string sw = where + ", state \"" + s.name + "\"";
        if (s.name.empty()) throw Bad{where + ": a state without a name"};
        // Tested before the state is added, so it can't match itself. FindState returns the first
        // match, so a second state of the same name could not be reached by name.
        if (layer.FindState(s.name) >= 0) throw Bad{sw + " is there twice"};
        s.clip = Str(sj, "clip", sw, false);
        s.speed = Num(sj, "speed", 1, sw);
        // Read only when present, so that a state without the key keeps AnimatorState's own
        // initial value instead of being forced to false.
        if (sj.contains("loop")) s.loop = Flag(sj, "loop", false, sw);
        s.tag = Str(sj, "tag", sw, false);
        ReadEntryValues(sj, c, s, sw);
        layer.states.push_back(std::move(s));
    }
    if (layer.states.empty()) throw Bad{where + " has no states"};
    // A missing or empty "default" leaves `defaultState` at its initial value.
    const std::string def = Str(j, "default", where, false);
    if (!def.empty()) {
        layer.defaultState = layer.FindState(def);
        if (layer.defaultState < 0) throw Bad{where + ": no default state \"" + def + "\""};
    }
    // Transitions from any state go into the same list ahead of the ordinary ones, so code that
    // walks the list in order meets them first.
    for (const Json& tj : List(j, "anyState", where)) layer.transitions.push_back(ReadTransition(tj, layer, c, true, where));
    for (const Json& tj : List(j, "transitions", where)) layer.transitions.push_back(ReadTransition(tj, layer, c, false, where));
    return layer;
}

}  // namespace

// Exact, case-sensitive search; -1 when there is no such state. Transitions keep these indexes, so
// reordering `states` after loading would redirect them.
int AnimatorControllerLayer::FindState(const std::string& n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Same contract as FindState. Conditions and entry values keep the index, so the order of
// `parameters` must stay as it was read.
int AnimatorController::FindParameter(const std::string& n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// `error` is written only on failure, together with a null result; on success it keeps whatever
// the caller had in it.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& name, std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    c->SetName(name);
    try {
        if (!j.is_object()) throw Bad{"not a JSON object"};
        for (std::size_t i = 0; const Json& pj : List(j, "parameters", "the controller")) {
            auto p = ReadParameter(pj, i++);
            if (c->FindParameter(p.name) >= 0) throw Bad{"parameter \"" + p.name + "\" is there twice"};
            c->parameters.push_back(std::move(p));
        }
        const Json& layers = List(j, "layers", "the controller");
        // List gives an empty array for a missing key, so a missing "layers" and an empty one both
        // end here.
        if (layers.empty()) throw Bad{"no layers"};
        // The controller passed along is still being built: its parameters are complete, but it
        // holds just the layers before this one.
        for (std::size_t i = 0; i < layers.size(); ++i) c->layers.push_back(ReadLayer(layers[i], i, *c));
    } catch (const Bad& b) {
        error = b.text;
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& path, std::string& error) {
    std::string why;
    auto text = ReadFile(path, kMaxControllerBytes, &why);
    if (!text) {
        error = path + ": " + why;
        return nullptr;
    }
    auto j = ParseJson(*text, &why, JsonLimits{kMaxControllerBytes, 64});
    if (!j) {
        error = path + ": " + why;
        return nullptr;
    }
    std::string stem = std::filesystem::path(path).filename().string();
    // Cuts at the first dot, not the last: "trex.controller.json" gives "trex", where path::stem()
    // would leave "trex.controller".
    if (auto p = stem.find('.'); p != std::string::npos) stem.resize(p);
    auto c = FromJson(*j, stem, error);
    // FromJson doesn't know the path, so it is put in front here, as the read and parse errors
    // above already do.
    if (!c) error = path + ": " + error;
    return c;
}

// Repeated calls do nothing after the first, so the loaders are registered once.
void AnimatorController::RegisterLoader() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader(typeid(AnimatorController), {".json", ".controller.json"},
                              [](const std::string& path) -> std::shared_ptr<Asset> {
                                  std::string error;
                                  auto c = LoadFile(path, error);
                                  // LoadFile only reports through `error`; the log entry is made
                                  // here, and Resources receives the null.
                                  if (!c) Log::Error("Animator controller not loaded: " + error);
                                  return c;
                              });
    Resources::RegisterBytesLoader(typeid(AnimatorController), {".json"},
                                   [](const std::string& bytes, const std::string& name) -> std::shared_ptr<Asset> {
                                       std::string error;
                                       auto j = ParseJson(bytes, &error, JsonLimits{kMaxControllerBytes, 64});
                                       // A parse failure skips FromJson and leaves its reason in
                                       // `error`; otherwise FromJson fills it, so one log line
                                       // serves both. `name` is used whole, without the cut at the
                                       // first dot that LoadFile makes.
                                       auto c = j ? FromJson(*j, name, error) : nullptr;
                                       if (!c) Log::Error("Animator controller not loaded: " + name + ": " + error);
                                       return c;
                                   });
}

}  // namespace platform
