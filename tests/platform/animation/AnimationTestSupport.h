#pragma once
// Clips written as JSON and a component that offers them by name, as a model does.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationClipSource.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"

namespace platform::testing {

inline std::shared_ptr<AnimationClip> ClipFrom(const std::string& json) {
    std::string error;
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(json), "clip", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// A clip that holds localPosition.x at `value` for `length` seconds.
inline std::shared_ptr<AnimationClip> HoldX(const std::string& name, float value, float length, bool loop) {
    nlohmann::json j = {{"name", name}, {"length", length}, {"loop", loop},
                        {"curves", {{{"property", "localPosition.x"}, {"keys", {{0, value}, {length, value}}}}}}};
    std::string error;
    return AnimationClip::FromJson(j, name, error);
}

// A clip that moves localPosition.x from 0 to `length` (x equals the clip time).
inline std::shared_ptr<AnimationClip> RampX(const std::string& name, float length, bool loop) {
    nlohmann::json j = {{"name", name}, {"length", length}, {"loop", loop},
                        {"curves", {{{"property", "localPosition.x"}, {"keys", {{0, 0}, {length, length}}}}}}};
    std::string error;
    return AnimationClip::FromJson(j, name, error);
}

inline std::shared_ptr<AnimatorController> ControllerFrom(const std::string& json) {
    std::string error;
    auto c = AnimatorController::FromJson(nlohmann::json::parse(json), "test", error);
    EXPECT_TRUE(c) << error;
    return c;
}

struct ClipSet : Component, AnimationClipSource {
    std::vector<std::shared_ptr<AnimationClip>> list;
    const std::vector<std::shared_ptr<AnimationClip>>& clips() const override { return list; }
};

}  // namespace platform::testing
