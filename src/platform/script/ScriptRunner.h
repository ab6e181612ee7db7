#pragma once
// Scripted runs: a JSON list of timed steps that drive a headless engine (waits, preferences,
// presses and touches, keys, scene loads, dumps). Engine modules add step kinds of their own.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Vector2.h"

namespace platform {

class Engine;
class SceneObject;

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptRunner {
public:
    struct Step {
        std::string kind;
        nlohmann::json args;
        int index = 0;
    };
    // Checks a step's arguments when the script is read; throws ScriptError with the problem.
    using Validator = std::function<void(const nlohmann::json& step)>;
    // Runs a step between frames; returns how many frames to wait before the next (0: none).
    using Handler = std::function<int(const nlohmann::json& step, ScriptRunner& runner)>;

    explicit ScriptRunner(Engine& engine);

    // Step kinds of other modules ("card_found", "gyro", "screenshot" ...).
    static void RegisterStep(const std::string& kind, Validator validate, Handler run);
    static std::vector<std::string> StepKinds();

    // Reads and checks the whole script; throws ScriptError naming the step.
    void Load(const nlohmann::json& script);
    void LoadFile(const std::string& path);

    // Runs steps due before the next frame. False once the script has ended or stopped.
    bool BeforeFrame();
    bool finished() const { return finished_; }
    bool stopped() const { return stopped_; }

    // Scripts of the app are checked against its content when read: scene names, the root
    // objects that tap/press/drag/release/touch name, and the cards that card_found names.
    // Engine tests build their scenes in code and leave this off.
    static bool checkContentNames;
    // Screen point of an object (UI element or collider); set by the UI layer.
    static std::function<std::optional<Vector2>(SceneObject&)> screenPointOf;
    // Where "dump_scene" without a file writes.
    std::function<void(const std::string& text)> output;

    Engine& engine() { return engine_; }
    // Resolves "/Path" or [x, y] to a screen point; throws ScriptError.
    Vector2 PointOf(const nlohmann::json& target) const;

private:
    static std::string KeyList(const nlohmann::json& step);
    void CheckNames(const std::string& kind, const nlohmann::json& step) const;
    const std::set<std::string>& ContentObjectNames() const;
    mutable std::optional<std::set<std::string>> objectNames_;

    int RunStep(const Step& step);
    nlohmann::json JoystickGesture(const nlohmann::json& step) const;
    void StartGesture(const nlohmann::json& fingers);
    bool AdvanceGesture();

    Engine& engine_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int waitFrames_ = 0;
    double waitUntil_ = -1;
    bool finished_ = false;
    bool stopped_ = false;
    // A running touch gesture: per finger, positions per frame.
    std::vector<std::vector<Vector2>> gesture_;
    std::size_t gestureFrame_ = 0;
    std::vector<std::string> releaseKeys_;
};

}  // namespace platform
