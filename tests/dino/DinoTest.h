#pragma once
// Shared set-up of the dino tests: a fresh engine with a frame time of 1/8 s (exact in binary,
// so delays end on known frames) on a 1280 x 720 screen, a log capture, a seeded random stream
// and the class-wide state of the controls reset.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "AllTypes.h"
#include "platform/input/Input.h"
#include "platform/math/Vector2.h"
#include "support/SceneFixture.h"

namespace platform {
class SceneObject;
class RectTransform;
}  // namespace platform

namespace dino_test {

// The run's content tree (fixtures and the app's dinosaur templates).
std::filesystem::path Content();

class DinoTest : public kestrel_test::SceneFixture {
protected:
    kestrel_test::AllTypes types;
    static constexpr float kFrame = 0.125f;

    DinoTest();
    ~DinoTest() override;

    // An overlay canvas with a CanvasScaler-free pixel space (world units are screen pixels).
    platform::SceneObject* MakeCanvas(const std::string& name = "Canvas");
    // A rect under `parent` at a pixel position (pivot and anchors in the middle unless given).
    platform::RectTransform* MakeRect(const std::string& name, platform::SceneObject* parent, platform::Vector2 position,
                                      platform::Vector2 size);

    // The mouse: moves, goes down, drags, goes up, a frame each.
    void MouseDown(platform::Vector2 p);
    void MouseMove(platform::Vector2 p);
    void MouseUp(platform::Vector2 p);
};

}  // namespace dino_test
