#pragma once
// Plays an AnimatorController on the objects below it: parameters (float, int, bool, trigger),
// layers of states, transitions by their conditions and exit times, cross-fades. Advances in the
// animation stage of the frame (after routines, before LateUpdate).
//
//   anim->SetTrigger("jalan");
//   anim->CrossFadeInFixedTime("roar", 0.5f, 0);
//   if (anim->GetCurrentAnimatorStateInfo(0).IsName("roar")) ...
//
// An unknown state, parameter or layer gives one warning naming it (once per Animator and name)
// and changes nothing.
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimationMixer.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;

struct AnimatorStateInfo {
    std::string name;       // the state's name; empty when there is none
    std::string layerName;
    int shortNameHash = 0;  // Animator::StringToHash(name)
    int fullPathHash = 0;   // of "layer.name"
    float normalizedTime = 0;  // the whole part counts the loops done
    float length = 0;          // seconds of one pass of the clip
    float speed = 1;
    bool loop = false;
    std::string tag;
    // The state's name, or "Layer.State".
    bool IsName(const std::string& name) const;
    bool IsTag(const std::string& tag) const { return !tag.empty() && tag == this->tag; }
};

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 2 };

class Animator : public Component {
public:
    static void Describe(TypeInfo<Animator>& t);
    static constexpr float kUnset = -std::numeric_limits<float>::infinity();

    std::shared_ptr<AnimatorController> controller;  // "res:Animators/trex.controller"
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // Jumps to a state (layer -1: the first layer that has it). Without a time a state that is
    // already playing goes on; otherwise it starts at `normalizedTime`.
    void Play(const std::string& state, int layer = -1, float normalizedTime = kUnset);
    // Blends from the current state to `state` over a fraction of the current state's length.
    void CrossFade(const std::string& state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
    // The same over `seconds`.
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = -1, float fixedTimeOffset = 0);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name);
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    // The state being blended to; empty name when not in a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer);
    bool IsInTransition(int layer);
    // Weight of the next state in the running transition (0..1); 0 when there is none.
    float TransitionWeight(int layer);

    int layerCount();
    std::string GetLayerName(int layer);
    int GetLayerIndex(const std::string& name);
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);
    bool HasState(int layer, const std::string& state);
    // Length in seconds of a state's clip, or of a clip by its name; 0 when unknown.
    float ClipLength(const std::string& stateOrClip);
    // The clips the controller's states play (found so far).
    std::vector<std::shared_ptr<AnimationClip>> animationClips();

    // Finds the clips again (after the objects below changed).
    void Rebind();
    // Advances by `deltaTime` seconds and writes the pose (the engine calls it every frame).
    void Advance(float deltaTime);

    static int StringToHash(const std::string& name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playback {
        int state = -1;
        float time = 0;  // seconds into the state, speed applied
    };
    struct LayerRun {
        Playback current, next;
        bool inTransition = false;
        float fadeTime = 0, fadeDuration = 0;
        float weight = 1;
    };
    struct StateRun {
        std::vector<AnimationMixer::Binding> bindings;  // one per model below that has the clip
        std::shared_ptr<AnimationClip> clip;
        float length = 1;
        bool loop = false;
        bool bound = false;
        bool found = false;
    };

    bool Ready();
    void Build();
    void BindState(int layer, int state, bool retry = false);
    int LayerFor(const std::string& state, int layer, int& stateIndex);
    int ParamFor(const std::string& name, AnimatorControllerParameterType type, bool anyNumeric = false);
    bool CheckLayer(int layer);
    void WarnOnce(const std::string& text);
    AnimatorStateInfo Info(int layer, const Playback& p);
    float Normalized(int layer, const Playback& p);
    float StateSpeed(int layer, int state) const;
    void Enter(int layer, int state, float time);
    void SetEntryValues(int layer, int state);
    void StartFade(int layer, int state, float seconds, float startTime);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    bool ExitReached(const AnimatorStateTransition& t, float before, float after, bool loop) const;
    void CheckTransitions(int layer, float before, float after);
    void Sample(int layer, const Playback& p, float weight);
    std::string Who() const;

    // For scene files and events (one argument).
    void PlayByName(const std::string& state) { Play(state); }

    std::shared_ptr<AnimatorController> built_;
    std::vector<Value> values_;
    std::vector<LayerRun> layers_;
    std::vector<std::vector<StateRun>> states_;
    AnimationMixer mixer_;
    std::set<std::string> warned_;
};

}  // namespace platform
