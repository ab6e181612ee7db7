#pragma once
// The asset an Animator plays: parameters, and layers of states (a clip each, with speed and
// looping) joined by transitions with conditions, exit times and blend durations. Read from
// JSON (`Animators/<name>.controller.json`).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Asset.h"

namespace platform {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateTransition {
    int from = -1;  // state index; -1 from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;       // normalized time of the source state
    float duration = 0;       // seconds when fixedDuration, else a fraction of the source's length
    bool fixedDuration = true;
    float offset = 0;         // normalized start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

// A parameter value a state sets when it is entered.
struct AnimatorParameterSet {
    int parameter = -1;
    float f = 0;
    int i = 0;
    bool b = false;
};

struct AnimatorState {
    std::string name;
    std::string clip;  // a clip of a model below the Animator ("roar"), or "res:Animations/x.anim"
    float speed = 1;
    std::optional<bool> loop;  // unset: the clip's own wrap mode
    std::string tag;
    std::vector<AnimatorParameterSet> onEnter;  // "parameters": {"maju": 1.4, "idle": false}
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> transitions;  // in order; any-state ones first
    int FindState(const std::string& name) const;
};

class AnimatorController final : public Asset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    int FindParameter(const std::string& name) const;

    // Null with the reason (naming the layer, state or transition) in `error`.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& name, std::string& error);
    static std::shared_ptr<AnimatorController> LoadFile(const std::string& path, std::string& error);
    // Lets Resources load "Animators/<name>.controller" (the file <name>.controller.json); idempotent.
    static void RegisterLoader();
};

}  // namespace platform
