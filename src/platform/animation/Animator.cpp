/*
 * Plays the states of an AnimatorController, layer by layer, on the objects below the component.
 * Ready builds the runtime data whenever a different controller is set, and the public calls go
 * through it before they touch that data. BindState looks up a state's clips on first need and
 * binds them to the mixer. Each Advance moves the playback times, carries on a fade or checks for
 * a transition, samples the playing states into the mixer per layer, and writes the result once at
 * the end. Playback times are in seconds; normalized times are divided by the state's length.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationClipSource.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

using ParamType = AnimatorControllerParameterType;

const char* TypeName(ParamType t) {
    switch (t) {
        case ParamType::Float: return "a float";
        case ParamType::Int: return "an int";
        case ParamType::Bool: return "a bool";
        case ParamType::Trigger: return "a trigger";
    }
    return "?";
}

}  // namespace

// Accepts the short name or the one with its layer: "run" in layer "Base" answers to "run" and
// "Base.run". An info without a state has no name and matches nothing, not even an empty string.
bool AnimatorStateInfo::IsName(const std::string& n) const {
    if (name.empty()) return false;
    return n == name || n == layerName + "." + name;
}

void Animator::Describe(TypeInfo<Animator>& t) {
    // Scene files name controllers and clips as "res:..." as soon as the type is known.
    AnimatorController::RegisterLoader();
    AnimationClip::RegisterLoader();
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateMode", &Animator::updateMode)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Play", &Animator::PlayByName)
        .Method("Rebind", &Animator::Rebind);
}

int Animator::StringToHash(const std::string& name) {
    // FNV-1a: stable across runs and builds.
    std::uint32_t h = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended, and the unsigned product
    // wraps by definition. The cast may give a negative number: "a" hashes to -468965076.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

std::string Animator::Who() const { return "Animator on " + gameObject().name(); }

// Remembers the text per animator, so a wrong name used every frame is logged once.
void Animator::WarnOnce(const std::string& text) {
    if (warned_.insert(text).second) Log::Warning(Who() + ": " + text);
}

// Builds early if a controller is already set; if not, the first call that needs one does it
// through Ready.
void Animator::Awake() { Ready(); }

void Animator::OnEnable() { AnimationSystem::Add(this); }

void Animator::OnDisable() { AnimationSystem::Remove(this); }

void Animator::OnDestroy() { AnimationSystem::Remove(this); }

// Compares the built controller with the assigned one, so swapping controllers takes effect at the
// next call and starts over with that controller's defaults.
bool Animator::Ready() {
    if (!controller) {
        // Forgetting the built controller makes a later assignment of the same one build afresh.
        built_.reset();
        return false;
    }
    if (built_ != controller) Build();
    return true;
}

// Resets everything that belongs to the old controller: slots, parameters, layers and state runs.
// The states_ table gets the same shape as the controller's layers, which the indexing elsewhere
// relies on. Clips are not looked up here but when a state is first needed.
void Animator::Build() {
    built_ = controller;
    mixer_.Clear();
    values_.assign(controller->parameters.size(), Value{});
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const auto& p = controller->parameters[i];
        values_[i].f = p.defaultFloat;
        values_[i].i = p.defaultInt;
        values_[i].b = p.defaultBool;
    }
    layers_.assign(controller->layers.size(), LayerRun{});
    states_.clear();
    for (std::size_t l = 0; l < controller->layers.size(); ++l) {
        const auto& layer = controller->layers[l];
        states_.emplace_back(layer.states.size());
        // The first layer ignores its default weight and counts fully.
        layers_[l].weight = l == 0 ? 1 : layer.defaultWeight;
        layers_[l].current.state = layer.defaultState;
        // Needs the parameter defaults filled in above, since the default state's entry values
        // overwrite them.
        SetEntryValues(static_cast<int>(l), layer.defaultState);
    }
}

// Drops the bindings so that clips and objects are looked up again, for instance after the objects
// below have changed. Parameters, current states, times and running fades are kept. Slots and
// state runs must go together, because the bindings hold slot indices.
void Animator::Rebind() {
    if (!Ready()) return;
    mixer_.Clear();
    for (auto& layer : states_)
        for (auto& s : layer) s = StateRun{};
}

// Gives a state its clip, length and looping. Without `retry`, a failed lookup is not repeated,
// which spares the per-frame callers a search of the tree each time. Once a clip is found the
// state stays bound until Rebind or Build.
void Animator::BindState(int layer, int state, bool retry) {
    StateRun& run = states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
    // A clip not found is looked for again only when its state is entered.
    if (run.bound && (run.found || !retry)) return;
    const AnimatorState& s = built_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const bool again = run.bound;
    run.bound = true;
    if (s.clip.empty()) return;
    std::vector<FoundClip> found;
    if (s.clip.rfind("res:", 0) == 0) {
        // An asset of another type fails the cast and is treated as not found. A clip loaded this
        // way has no source object, so its paths start at the animator's own object.
        auto clip = std::dynamic_pointer_cast<AnimationClip>(Resources::LoadByReference(s.clip, typeid(AnimationClip)));
        if (clip) found.push_back({clip, &gameObject()});
    } else {
        found = FindClipsBelow(gameObject(), s.clip);
    }
    if (found.empty()) {
        if (!again) WarnOnce("no clip \"" + s.clip + "\" for state \"" + s.name + "\"");
        return;
    }
    run.found = true;
    run.clip = found.front().clip;
    // One state may drive several models, each with its own clip and root; the first clip found
    // sets the length and looping for them all.
    for (const FoundClip& f : found) {
        run.bindings.push_back(mixer_.Bind(f.clip, *f.root));
        const auto& missing = run.bindings.back().missing;
        if (!missing.empty())
            WarnOnce("clip \"" + f.clip->name() + "\" animates " + std::to_string(missing.size()) + " object(s) not found below " +
                     f.root->name() + " (first \"" + missing.front() + "\")");
    }
    // A clip without length counts as one second, so that dividing by the length stays possible.
    run.length = run.clip->length > 0 ? run.clip->length : 1;
    // The state's own loop setting, if given, wins over the clip's wrap mode.
    run.loop = s.loop.value_or(run.clip->isLooping());
}

// Shared guard of the calls that take a layer index. It may build the controller, so the layers
// are ready to index once it returns true.
bool Animator::CheckLayer(int layer) {
    if (!Ready()) {
        WarnOnce("no controller");
        return false;
    }
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) {
        WarnOnce("no layer " + std::to_string(layer));
        return false;
    }
    return true;
}

// Resolves a state name to a layer and state index. A negative layer searches all layers, and the
// first one with such a state wins. On failure it warns and returns -1.
int Animator::LayerFor(const std::string& state, int layer, int& stateIndex) {
    stateIndex = -1;
    if (!Ready()) {
        WarnOnce("no controller");
        return -1;
    }
    if (layer >= 0) {
        if (!CheckLayer(layer)) return -1;
        stateIndex = built_->layers[static_cast<std::size_t>(layer)].FindState(state);
        if (stateIndex < 0) {
            WarnOnce("no state \"" + state + "\" in layer " + std::to_string(layer));
            return -1;
        }
        return layer;
    }
    for (std::size_t l = 0; l < built_->layers.size(); ++l) {
        stateIndex = built_->layers[l].FindState(state);
        if (stateIndex >= 0) return static_cast<int>(l);
    }
    WarnOnce("no state \"" + state + "\"");
    return -1;
}

// Without a state the speed is 0, so the playback time stands still.
float Animator::StateSpeed(int layer, int state) const {
    if (state < 0) return 0;
    return built_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)].speed;
}

// Binds the state first because the length is only known from its clip.
float Animator::Normalized(int layer, const Playback& p) {
    if (p.state < 0) return 0;
    BindState(layer, p.state);
    const float len = states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(p.state)].length;
    return len > 0 ? p.time / len : 0;
}

// Sets parameters when a state is entered. All three forms are copied, so the parameter's type
// need not be checked here.
void Animator::SetEntryValues(int layer, int state) {
    if (state < 0) return;
    for (const AnimatorParameterSet& set :
         built_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)].onEnter) {
        Value& v = values_[static_cast<std::size_t>(set.parameter)];
        v.f = set.f;
        v.i = set.i;
        v.b = set.b;
    }
}

// Switches at once and drops any running fade; `time` is in seconds.
void Animator::Enter(int layer, int state, float time) {
    LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    L.current = Playback{state, time};
    L.next = Playback{};
    L.inTransition = false;
    L.fadeTime = L.fadeDuration = 0;
    BindState(layer, state, true);
    SetEntryValues(layer, state);
}

// Interrupting a 0.4 s fade after 0.3 s (weight 0.75) goes on from its target; after 0.1 s (0.25)
// it goes on from its source. The other state drops out at once. A duration that is zero, negative
// or not a number enters the state directly.
void Animator::StartFade(int layer, int state, float seconds, float startTime) {
    LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    if (!(seconds > 0)) {
        Enter(layer, state, startTime);
        return;
    }
    // A fade that interrupts another goes on from whichever state weighs more.
    if (L.inTransition && L.fadeDuration > 0 && L.fadeTime / L.fadeDuration >= 0.5f) L.current = L.next;
    L.next = Playback{state, startTime};
    L.inTransition = true;
    L.fadeTime = 0;
    L.fadeDuration = seconds;
    BindState(layer, state, true);
    SetEntryValues(layer, state);
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    int index = -1;
    const int l = LayerFor(state, layer, index);
    if (l < 0) return;
    // The start time is a fraction of the state's length, so the clip must be bound first: 0.5 of
    // a 2 s clip starts at 1 s.
    BindState(l, index, true);
    const float len = states_[static_cast<std::size_t>(l)][static_cast<std::size_t>(index)].length;
    LayerRun& L = layers_[static_cast<std::size_t>(l)];
    // With no time given, asking for the state already playing leaves it running, so this may be
    // called every frame. An explicit time restarts even the same state.
    if (normalizedTime == kUnset) {
        if (L.current.state == index && !L.inTransition) return;
        normalizedTime = 0;
    }
    if (!std::isfinite(normalizedTime)) normalizedTime = 0;
    Enter(l, index, normalizedTime * len);
}

// The duration is a fraction of the current state's length, the offset a fraction of the target's.
// From a 2 s state, 0.25 fades for 0.5 s; an offset of 0.5 into a 1.2 s state starts it at 0.6 s.
// Without a current state the duration counts as seconds.
void Animator::CrossFade(const std::string& state, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int index = -1;
    const int l = LayerFor(state, layer, index);
    if (l < 0) return;
    const LayerRun& L = layers_[static_cast<std::size_t>(l)];
    float sourceLength = 1;
    if (L.current.state >= 0) {
        BindState(l, L.current.state);
        sourceLength = states_[static_cast<std::size_t>(l)][static_cast<std::size_t>(L.current.state)].length;
    }
    BindState(l, index);
    const float len = states_[static_cast<std::size_t>(l)][static_cast<std::size_t>(index)].length;
    const float offset = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0;
    StartFade(l, index, std::isfinite(normalizedDuration) ? normalizedDuration * sourceLength : 0, offset * len);
}

// Duration and offset are both in seconds, so no clip length is needed.
void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int layer, float fixedTimeOffset) {
    int index = -1;
    const int l = LayerFor(state, layer, index);
    if (l < 0) return;
    StartFade(l, index, std::isfinite(seconds) ? seconds : 0, std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0);
}

// Returns the parameter's index, or -1 with a warning if the name is unknown or the type does not
// fit. Setters then do nothing and getters return false or zero.
int Animator::ParamFor(const std::string& name, ParamType type, bool anyNumeric) {
    if (!Ready()) {
        WarnOnce("no controller");
        return -1;
    }
    const int i = built_->FindParameter(name);
    if (i < 0) {
        WarnOnce("no parameter \"" + name + "\"");
        return -1;
    }
    const ParamType have = built_->parameters[static_cast<std::size_t>(i)].type;
    const bool numeric = have == ParamType::Float || have == ParamType::Int;
    if (have != type && !(anyNumeric && numeric)) {
        WarnOnce("parameter \"" + name + "\" is " + TypeName(have) + ", not " + TypeName(type));
        return -1;
    }
    return i;
}

// Looks only at a controller that is already built and gives no warning.
bool Animator::HasParameter(const std::string& name) const { return built_ && built_->FindParameter(name) >= 0; }

// The trigger stays set until a transition that has it as a condition fires, or until it is reset.
void Animator::SetTrigger(const std::string& name) {
    if (int i = ParamFor(name, ParamType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}

void Animator::ResetTrigger(const std::string& name) {
    if (int i = ParamFor(name, ParamType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)].b = false;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (int i = ParamFor(name, ParamType::Bool); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}

bool Animator::GetBool(const std::string& name) {
    const int i = ParamFor(name, ParamType::Bool);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

void Animator::SetFloat(const std::string& name, float value) {
    // A NaN would fail both the greater and the less comparison and quietly block transitions.
    if (!std::isfinite(value)) {
        WarnOnce("parameter \"" + name + "\" cannot be set to a value that is not a number");
        return;
    }
    if (int i = ParamFor(name, ParamType::Float); i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}

float Animator::GetFloat(const std::string& name) {
    const int i = ParamFor(name, ParamType::Float);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.f;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (int i = ParamFor(name, ParamType::Int); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}

int Animator::GetInteger(const std::string& name) {
    const int i = ParamFor(name, ParamType::Int);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}

// The normalized time is not wrapped: a 2 s looping state after 5 s reports 2.5, two full loops
// and a half.
AnimatorStateInfo Animator::Info(int layer, const Playback& p) {
    AnimatorStateInfo info;
    if (p.state < 0) return info;
    const auto& L = built_->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& s = L.states[static_cast<std::size_t>(p.state)];
    BindState(layer, p.state);
    const StateRun& run = states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(p.state)];
    info.name = s.name;
    info.layerName = L.name;
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(L.name + "." + s.name);
    info.length = run.length;
    info.normalizedTime = run.length > 0 ? p.time / run.length : 0;
    // The effective speed is the state's times the animator's; the delta time is not part of it.
    info.speed = s.speed * speed;
    info.loop = run.loop;
    info.tag = s.tag;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    if (!CheckLayer(layer)) return {};
    return Info(layer, layers_[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) {
    if (!CheckLayer(layer)) return {};
    const LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    // Outside a fade there is no next state, and a default info is returned.
    return L.inTransition ? Info(layer, L.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) { return CheckLayer(layer) && layers_[static_cast<std::size_t>(layer)].inTransition; }

// The share of the next state in the fade, from 0 to 1; 0 when no fade runs.
float Animator::TransitionWeight(int layer) {
    if (!CheckLayer(layer)) return 0;
    const LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    if (!L.inTransition || !(L.fadeDuration > 0)) return 0;
    return std::clamp(L.fadeTime / L.fadeDuration, 0.f, 1.f);
}

int Animator::layerCount() { return Ready() ? static_cast<int>(layers_.size()) : 0; }

std::string Animator::GetLayerName(int layer) {
    return CheckLayer(layer) ? built_->layers[static_cast<std::size_t>(layer)].name : std::string();
}

int Animator::GetLayerIndex(const std::string& name) {
    if (!Ready()) return -1;
    for (std::size_t l = 0; l < built_->layers.size(); ++l)
        if (built_->layers[l].name == name) return static_cast<int>(l);
    WarnOnce("no layer \"" + name + "\"");
    return -1;
}

float Animator::GetLayerWeight(int layer) { return CheckLayer(layer) ? layers_[static_cast<std::size_t>(layer)].weight : 0.f; }

void Animator::SetLayerWeight(int layer, float weight) {
    // A weight that is not finite is ignored and the old one stays.
    if (!CheckLayer(layer) || !std::isfinite(weight)) return;
    // The first layer always counts fully.
    if (layer > 0) layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

// Does not warn, unlike CheckLayer, so it can be used to probe for a state.
bool Animator::HasState(int layer, const std::string& state) {
    if (!Ready() || layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return false;
    return built_->layers[static_cast<std::size_t>(layer)].FindState(state) >= 0;
}

// Tries `name` as a state first. If such a state exists but has no clip, the answer is 0 and clip
// names are not tried. The second pass binds every state it visits, which may search the tree and
// log warnings.
float Animator::ClipLength(const std::string& name) {
    if (!Ready()) return 0;
    for (std::size_t l = 0; l < built_->layers.size(); ++l) {
        const int s = built_->layers[l].FindState(name);
        if (s < 0) continue;
        BindState(static_cast<int>(l), s);
        const StateRun& run = states_[l][static_cast<std::size_t>(s)];
        return run.found ? run.clip->length : 0.f;
    }
    for (std::size_t l = 0; l < built_->layers.size(); ++l)
        for (std::size_t s = 0; s < built_->layers[l].states.size(); ++s) {
            BindState(static_cast<int>(l), static_cast<int>(s));
            const StateRun& run = states_[l][s];
            if (run.found && run.clip->name() == name) return run.clip->length;
        }
    return 0;
}

// Binds all states to learn their clips and lists each clip once, though several states may share
// it.
std::vector<std::shared_ptr<AnimationClip>> Animator::animationClips() {
    std::vector<std::shared_ptr<AnimationClip>> out;
    if (!Ready()) return out;
    for (std::size_t l = 0; l < states_.size(); ++l)
        for (std::size_t s = 0; s < states_[l].size(); ++s) {
            BindState(static_cast<int>(l), static_cast<int>(s));
            const auto& clip = states_[l][s].clip;
            if (clip && std::find(out.begin(), out.end(), clip) == out.end()) out.push_back(clip);
        }
    return out;
}

// All conditions must hold; an empty list holds, which leaves the decision to the exit time.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        const bool isInt = built_->parameters[static_cast<std::size_t>(c.parameter)].type == ParamType::Int;
        const float number = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
            case AnimatorConditionMode::Less: ok = number < c.threshold; break;
            // The threshold is stored as a float and rounded to the nearest integer before
            // comparing.
            case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::ExitReached(const AnimatorStateTransition& t, float before, float after, bool loop) const {
    if (!t.hasExitTime) return true;
    // Below 1 on a looping state: once in every loop, when the time passes the mark.
    if (loop && t.exitTime < 1) return std::floor(after - t.exitTime) > std::floor(before - t.exitTime);
    // Otherwise once passed (a state that does not loop waits at its end).
    return after >= t.exitTime && (!loop || before < t.exitTime);
}

// Takes the first transition in list order that fits, so the order is a priority. A negative
// `from` means it may start from any state.
void Animator::CheckTransitions(int layer, float before, float after) {
    LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    const auto& layerDef = built_->layers[static_cast<std::size_t>(layer)];
    const int current = L.current.state;
    const bool loop = current >= 0 && states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(current)].loop;
    for (const AnimatorStateTransition& t : layerDef.transitions) {
        if (t.from >= 0 && t.from != current) continue;
        if (t.from < 0 && t.to == current && !t.canTransitionToSelf) continue;
        if (!ExitReached(t, before, after, loop) || !ConditionsHold(t)) continue;
        // A trigger is used up by the transition it fires.
        for (const AnimatorCondition& c : t.conditions)
            if (built_->parameters[static_cast<std::size_t>(c.parameter)].type == ParamType::Trigger)
                values_[static_cast<std::size_t>(c.parameter)].b = false;
        float sourceLength = 1;
        if (current >= 0) sourceLength = states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(current)].length;
        BindState(layer, t.to);
        const float targetLength = states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(t.to)].length;
        // A fixed duration is in seconds, otherwise it is a fraction of the source state's length.
        // The offset is a fraction of the target's.
        StartFade(layer, t.to, t.fixedDuration ? t.duration : t.duration * sourceLength, t.offset * targetLength);
        return;
    }
}

// A state without a clip adds nothing, which leaves its share to earlier layers or to the objects'
// present values.
void Animator::Sample(int layer, const Playback& p, float weight) {
    if (p.state < 0 || !(weight > 0)) return;
    const StateRun& run = states_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(p.state)];
    if (!run.found) return;
    const AnimationClip& clip = *run.clip;
    float t;
    // The state may loop a clip whose own mode is not a looping one, so the mode is passed
    // explicitly; only ping-pong is kept from the clip.
    if (run.loop) t = clip.WrapTime(p.time, clip.wrapMode == WrapMode::PingPong ? WrapMode::PingPong : WrapMode::Loop);
    else t = clip.WrapTime(p.time, WrapMode::ClampForever);
    for (const auto& b : run.bindings) mixer_.Add(b, t, weight);
}

void Animator::Advance(float deltaTime) {
    if (!Ready() || !std::isfinite(deltaTime)) return;
    const float dt = deltaTime * (std::isfinite(speed) ? speed : 0.f);
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const int layer = static_cast<int>(l);
        LayerRun& L = layers_[l];
        if (L.current.state >= 0) BindState(layer, L.current.state);
        // Taken before the time moves, so that the exit check sees both ends of this step.
        const float before = Normalized(layer, L.current);
        L.current.time += dt * StateSpeed(layer, L.current.state);
        if (L.inTransition) {
            L.next.time += dt * StateSpeed(layer, L.next.state);
            // The absolute value lets a fade finish when the speed is negative; at speed 0 the
            // fade stands still with everything else.
            L.fadeTime += std::fabs(dt);
            if (L.fadeTime >= L.fadeDuration) {
                // The target takes over with the time it has already played. Its transitions are
                // checked from the next step on, as none are checked during a fade.
                L.current = L.next;
                L.next = Playback{};
                L.inTransition = false;
                L.fadeTime = L.fadeDuration = 0;
            }
        } else {
            CheckTransitions(layer, before, Normalized(layer, L.current));
        }
        mixer_.BeginLayer();
        // Computed after the transition check: a fade started in this step has weight 0, so the
        // old state still shows fully for one frame.
        const float w = L.inTransition && L.fadeDuration > 0 ? std::clamp(L.fadeTime / L.fadeDuration, 0.f, 1.f) : 0.f;
        Sample(layer, L.current, 1 - w);
        if (L.inTransition) Sample(layer, L.next, w);
        mixer_.EndLayer(l == 0 ? 1.f : L.weight);
    }
    // Written once after all layers, because writing may switch objects on or off and must not
    // disturb the loop above.
    mixer_.Apply();
}

}  // namespace platform
