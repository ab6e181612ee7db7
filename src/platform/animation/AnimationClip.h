#pragma once
// A clip of keyed curves over time: each curve drives one property of an object found by its path
// below the animated object (transforms, UI rects, alpha, active state). Clips come from glTF
// models (node channels) or from clip files (`Animations/<name>.anim.json`).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Asset.h"

namespace platform {

// What happens past the end of a clip. Default leaves it to the player (clip, component).
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

enum class CurveInterpolation { Step, Linear, Cubic };

// The property a curve drives. Rotation is a quaternion (4 values); the others are vectors whose
// single components may be keyed alone.
enum class AnimatedProperty {
    LocalPosition,
    LocalRotation,
    LocalEulerAngles,
    LocalScale,
    AnchoredPosition,
    SizeDelta,
    Alpha,   // a CanvasGroup's alpha, else a Graphic's colour alpha
    Active,  // the object's active flag (above 0.5 is active), always stepped
};

struct AnimationCurve {
    std::string path;  // "Body/Head" below the animated object; empty for the object itself
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    int component = -1;  // -1: the whole value (`width` floats), else one component (width 1)
    int width = 1;       // floats per value
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<float> times;  // seconds, increasing
    // Per key `width` floats; cubic curves keep in-tangent, value, out-tangent per key (glTF).
    std::vector<float> values;

    // The value at `time` (clamped to the keys) into out[0..width).
    void Sample(float time, float* out) const;
    // Number of floats of a whole value of the property (3, 4 for rotation, 2 for UI, 1).
    static int WidthOf(AnimatedProperty property);
};

class AnimationClip final : public Asset {
public:
    float length = 0;  // seconds
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> curves;

    bool isLooping() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
    // Time within the clip for a play time under `mode` (Default uses the clip's own).
    float WrapTime(float time, WrapMode mode = WrapMode::Default) const;

    // A clip from the JSON form; null with the reason in `error`.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& name, std::string& error);
    static std::shared_ptr<AnimationClip> LoadFile(const std::string& path, std::string& error);
    // Lets Resources load "Animations/<name>.anim" (the file <name>.anim.json); idempotent.
    static void RegisterLoader();
};

}  // namespace platform
